// Windows that pages open (target="_blank", window.open, the context menu), on the real engine
// against a loopback server.
#include <gtest/gtest.h>

#include <algorithm>

#include "gtk_pump.h"
#include "http_server.h"
#include "synthetic_input.h"
#include "web_view_fixture.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::pump_for;
using testing_support::pump_until;

HttpServer::Response page(const std::string& title, const std::string& body) {
    HttpServer::Response r;
    r.body = "<!DOCTYPE html><html><head><title>" + title +
             "</title><style>html,body{margin:0;height:100%}</style></head><body>" + body + "</body></html>";
    return r;
}

// The whole page is the place to click.
const std::string kCover = "style=\"display:block;position:fixed;inset:0\"";

// A click as the user makes it: the engine counts events from the windowing system as a gesture,
// never a script's.
void click(WebKitWebView* view, guint button = 1, double x = 40, double y = 40) {
    GtkWidget* widget = GTK_WIDGET(view);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
        event->button.send_event = TRUE;
        event->button.time = GDK_CURRENT_TIME;
        event->button.x = x;
        event->button.y = y;
        event->button.button = button;
        gdk_event_set_device(event, pointer);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
}

// The web view a window holds, in its frame for bars over the page, or null.
WebKitWebView* view_of(GtkWindow* window) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    while (child && GTK_IS_BIN(child) && !WEBKIT_IS_WEB_VIEW(child)) child = gtk_bin_get_child(GTK_BIN(child));
    return child && WEBKIT_IS_WEB_VIEW(child) ? WEBKIT_WEB_VIEW(child) : nullptr;
}

// The program's top-level windows that hold a web view, but the one given.
std::vector<GtkWindow*> web_windows_but(GtkWindow* own) {
    std::vector<GtkWindow*> found;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        auto* window = GTK_WINDOW(l->data);
        if (window != own && view_of(window)) found.push_back(window);
    }
    g_list_free(all);
    return found;
}

std::string title_of(GtkWindow* window) {
    const char* t = gtk_window_get_title(window);
    return t ? t : "";
}

class NewWindows : public ::testing::Test {
protected:
    void SetUp() override {
        GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
        gdk_pixbuf_fill(icon, 0x3366ccff);
        window.set_icon(Glib::wrap(icon));
        window.set_title("browser");
        window.set_default_size(400, 300);
        window.add(*Glib::wrap(browser.widget()));
        window.show_all();
    }
    void TearDown() override {
        for (GtkWindow* w : web_windows_but(window.gobj())) gtk_widget_destroy(GTK_WIDGET(w));
    }

    WebKitWebView* view() const { return browser.view(); }
    bool shows(WebKitWebView* v, const std::string& path, const std::string& title) {
        return pump_until(
            [&] {
                return !webkit_web_view_is_loading(v) && testing_support::uri_of(v) == server.url(path) &&
                       testing_support::title_of(v) == title;
            },
            20s);
    }
    // The engine waits on this main loop (for a window that a page opens, say): pump while the
    // requests come.
    bool requested(const std::string& path, int n) {
        return pump_until([&] { return server.count(path) >= n; }, 20s);
    }
    void load(const std::string& path) { webkit_web_view_load_uri(view(), server.url(path).c_str()); }

    // The one new window, once it is on the screen.
    GtkWindow* new_window(GtkWindow* besides) {
        GtkWindow* found = nullptr;
        pump_until(
            [&] {
                auto all = web_windows_but(window.gobj());
                all.erase(std::remove(all.begin(), all.end(), besides), all.end());
                found = all.size() == 1 && gtk_widget_get_mapped(GTK_WIDGET(all.front())) ? all.front() : nullptr;
                return found != nullptr;
            },
            20s);
        return found;
    }

    HttpServer server;
    toolkit::WebBrowser browser{server.address() + "/home"};
    Gtk::Window window;
};

TEST_F(NewWindows, PagesOpenWindowsOnlyWhenTheUserAsks) {
    // The page each case opens, and what it does there.
    server.route("/popup", page("Pop-up", "<script>window.opener && window.opener.postMessage('hello', '*')</script>"));
    server.route("/closing", page("Closing", "<script>setTimeout(() => window.close(), 300)</script>"));
    const std::string listen = "<script>window.onmessage = e => fetch('/message-' + e.data)</script>";
    struct Case {
        const char* what;
        std::string body;     // of the opener page
        std::string opens;    // the path its new window loads; "" for none
        std::string title;    // of the new window
        int width, height;    // of the new window; 0: the opener window's, -1: the screen's
        bool message = false; // the new window reached its opener
        bool closes = false;  // it closes itself
        bool clicked = true;
    };
    const Case cases[] = {
        // Such a link gives the new page no opener unless rel=opener asks for one.
        {"a target=_blank link, clicked", "<a href=\"/popup\" target=\"_blank\" " + kCover + ">go</a>",
         "/popup", "Pop-up", 0, 0},
        {"a target=_blank link with rel=opener, clicked",
         "<a href=\"/popup\" target=\"_blank\" rel=\"opener\" " + kCover + ">go</a>" + listen, "/popup", "Pop-up",
         0, 0, true},
        {"window.open from a click, with a size",
         "<div onclick=\"fetch('/opened-' + !!window.open('/popup', 'p', 'width=320,height=240'))\" " + kCover +
             ">go</div>" + listen,
         "/popup", "Pop-up", 320, 240, true},
        {"window.open five times from one click: one window",
         "<div onclick=\"for (let i = 0; i < 5; ++i) window.open('/popup', 'p' + i)\" " + kCover + ">go</div>",
         "/popup", "Pop-up", 0, 0},
        {"window.open from a click, no size",
         "<div onclick=\"window.open('/popup')\" " + kCover + ">go</div>", "/popup", "Pop-up", 0, 0},
        {"window.open from a click, a size beyond the screen",
         "<div onclick=\"window.open('/popup', 'p', 'width=90000,height=90000')\" " + kCover + ">go</div>", "/popup",
         "Pop-up", -1, -1},
        {"window.open without a click",
         "<script>onload = () => fetch('/ran-' + !!window.open('/popup', 'p', 'width=320,height=240'))</script>",
         "", "", 0, 0, false, false, false},
        {"a target=_blank link clicked by a script",
         "<a id=a href=\"/popup\" target=\"_blank\">go</a><script>onload = () => { a.click(); fetch('/ran-false') }"
         "</script>",
         "", "", 0, 0, false, false, false},
        {"window.close() in the new window", "<a href=\"/closing\" target=\"_blank\" " + kCover + ">go</a>",
         "/closing", "Closing", 0, 0, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string opener = "/opener-" + std::to_string(n++);
        server.route(opener, page("Opener", c.body));
        const int popups_before = server.count(c.opens.empty() ? "/popup" : c.opens);
        const int messages_before = server.count("/message-hello");
        const int refused_before = server.count("/opened-false"), ran_before = server.count("/ran-false");
        load(opener);
        ASSERT_TRUE(shows(view(), opener, "Opener"));
        if (c.clicked) click(view());

        if (c.opens.empty()) {
            EXPECT_TRUE(requested("/ran-false", ran_before + 1)) << "the page ran its script";
            pump_for(1s);
            EXPECT_TRUE(web_windows_but(window.gobj()).empty());
            EXPECT_EQ(server.count("/popup"), popups_before) << "a refused window requests nothing";
            EXPECT_EQ(server.count("/ran-true"), 0);
            continue;
        }
        GtkWindow* popup = new_window(nullptr);
        ASSERT_TRUE(popup) << "no new window";
        EXPECT_TRUE(requested(c.opens, popups_before + 1));
        // A window of its own: top-level, not transient, the opener's icon, the page's title.
        EXPECT_EQ(gtk_window_get_window_type(popup), GTK_WINDOW_TOPLEVEL);
        EXPECT_EQ(gtk_window_get_transient_for(popup), nullptr);
        EXPECT_EQ(gtk_window_get_icon(popup), gtk_window_get_icon(window.gobj()));
        if (c.closes) {
            EXPECT_TRUE(pump_until([&] { return web_windows_but(window.gobj()).empty(); }, 20s))
                << "window.close() closes the window";
        } else {
            EXPECT_TRUE(shows(view_of(popup), c.opens, c.title));
            EXPECT_TRUE(pump_until([&] { return title_of(popup) == c.title; }, 10s)) << title_of(popup);
            int width = 0, height = 0, opener_width = 0, opener_height = 0;
            gtk_window_get_size(window.gobj(), &opener_width, &opener_height);
            GdkRectangle screen;
            gdk_monitor_get_workarea(gdk_display_get_primary_monitor(gdk_display_get_default()), &screen);
            const int want_width = c.width == 0 ? opener_width : c.width < 0 ? screen.width : c.width;
            const int want_height = c.height == 0 ? opener_height : c.height < 0 ? screen.height : c.height;
            EXPECT_TRUE(pump_until([&] {
                gtk_window_get_size(popup, &width, &height);
                return width == want_width && height == want_height;
            }, 10s)) << width << "x" << height;
            if (c.message) {
                EXPECT_TRUE(requested("/message-hello", messages_before + 1)) << "the opener got it";
            }
            gtk_widget_destroy(GTK_WIDGET(popup));
        }
        EXPECT_EQ(server.count("/opened-false"), refused_before);
        // The browser window is none of its business.
        EXPECT_EQ(window.get_title(), "browser");
        EXPECT_EQ(testing_support::uri_of(view()), server.url(opener));
        EXPECT_TRUE(web_windows_but(window.gobj()).empty());
    }
}

TEST_F(NewWindows, APopUpOpensItsOwnAndTheContextMenuOpensLinksInNewWindows) {
    server.route("/popup", page("Pop-up", "<a href=\"/second\" target=\"_blank\" " + kCover + ">on</a>"));
    server.route("/second", page("Second", "second"));
    server.route("/opener", page("Opener", "<a href=\"/popup\" " + kCover + ">go</a>"));
    load("/opener");
    ASSERT_TRUE(shows(view(), "/opener", "Opener"));

    // The context menu's command on the link, picked in the menu on the screen as the user does.
    // The engine counts no gesture for it.
    int position = -1;
    g_signal_connect(view(), "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                                             WebKitHitTestResult*, int* at) -> gboolean {
        int i = 0;
        for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next, ++i)
            if (webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(l->data)) ==
                WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW)
                *at = i;
        return FALSE;
    }), &position);
    click(view(), 3);
    GtkWidget* item = nullptr;
    ASSERT_TRUE(pump_until([&] {
        GList* all = gtk_window_list_toplevels();
        for (GList* w = all; w && !item; w = w->next) {
            GtkWidget* menu = gtk_bin_get_child(GTK_BIN(w->data));
            if (!menu || !GTK_IS_MENU(menu) || !gtk_widget_get_mapped(menu) || position < 0) continue;
            GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
            if (auto* nth = g_list_nth_data(children, position); nth && GTK_IS_MENU_ITEM(nth)) item = GTK_WIDGET(nth);
            g_list_free(children);
        }
        g_list_free(all);
        return item != nullptr;
    }, 20s)) << "no context menu with Open Link in New Window";
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(item)), "Open Link in New _Window");
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(gtk_widget_get_parent(item)), item, TRUE);
    GtkWindow* popup = new_window(nullptr);
    ASSERT_TRUE(popup) << "Open Link in New Window opened none";
    ASSERT_TRUE(shows(view_of(popup), "/popup", "Pop-up"));
    EXPECT_TRUE(shows(view(), "/opener", "Opener")) << "the browser window stays where it was";
    click(view_of(popup));
    GtkWindow* second = new_window(popup);
    ASSERT_TRUE(second) << "the pop-up's own link opened no window";
    EXPECT_TRUE(shows(view_of(second), "/second", "Second"));
    EXPECT_EQ(title_of(second), "Second");
    EXPECT_EQ(gtk_window_get_icon(second), gtk_window_get_icon(window.gobj()));
    EXPECT_EQ(gtk_window_get_transient_for(second), nullptr);
}

}  // namespace

// A view whose home page is words, searched for as the browser window's design asks.
class NewWindowsOfASearchingView : public NewWindows {
protected:
    void SetUp() override {
        NewWindows::SetUp();
        searching_window.set_default_size(400, 300);
        searching_window.add(*Glib::wrap(searching.widget()));
        searching_window.show_all();
    }
    toolkit::WebBrowser searching{toolkit::WebViewSetup{"home words", server.url("/search?q=%s"), 400, 300}};
    Gtk::Window searching_window;
};

TEST_F(NewWindowsOfASearchingView, AWindowAPageOpenedGoesHomeAndHandlesAHungPageAsItsOpener) {
    // The pop-up's page asks the server over and over whether to loop, with no call of the user's.
    server.route("/spins", page("Spins", R"(spins<script>
setInterval(() => {
    const r = new XMLHttpRequest();
    r.open('GET', '/spin', false);
    r.send();
    if (r.responseText === 'forever') for (;;) {}
}, 200);
</script>)"));
    HttpServer::Response no;
    no.content_type = "text/plain";
    no.body = "no";
    server.route("/spin", no);
    server.route("/opener", page("Opener", "<a href=\"/spins\" target=\"_blank\" " + kCover + ">go</a>"));
    server.route("/search", page("Found", "found"));
    webkit_web_view_load_uri(searching.view(), server.url("/opener").c_str());
    ASSERT_TRUE(shows(searching.view(), "/opener", "Opener"));
    click(searching.view());
    GtkWindow* popup = new_window(searching_window.gobj());
    ASSERT_NE(popup, nullptr);
    WebKitWebView* inside = view_of(popup);
    ASSERT_TRUE(shows(inside, "/spins", "Spins"));
    ASSERT_NE(toolkit::PageView::of(inside), nullptr) << "a view of ours, given what every view is given";

    // Hung: the user's reload ends its process and loads the page in a new one.
    HttpServer::Response forever = no;
    forever.body = "forever";
    const int asked = server.count("/spin");
    server.route("/spin", forever);
    ASSERT_TRUE(pump_until([&] { return server.count("/spin") > asked; }, 20s));
    server.route("/spin", no);
    const int loads = server.count("/spins");
    testing_support::press_key(GTK_WIDGET(popup), GDK_KEY_F5);
    EXPECT_TRUE(requested("/spins", loads + 1)) << "the hung page was loaded again";
    EXPECT_TRUE(shows(inside, "/spins", "Spins"));

    // Home, with Alt: the words of its home page searched for, as in its opener's window.
    testing_support::press_key(GTK_WIDGET(popup), GDK_KEY_Home, GDK_MOD1_MASK);
    ASSERT_TRUE(requested("/search", 1));
    const auto searched = server.requests();
    const auto it = std::find_if(searched.begin(), searched.end(), [](const auto& r) { return r.path == "/search"; });
    EXPECT_NE(it->head.find("GET /search?q=home+words "), std::string::npos) << it->head;
}
