// Windows that pages open (target="_blank", window.open, the context menu), on the real engine
// against a loopback server.
#include <gtest/gtest.h>

#include <algorithm>

#include "gtk_pump.h"
#include "http_server.h"
#include "new_windows.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::pump_for;
using testing_support::pump_until;
using testing_support::click_in;
using testing_support::filling_page;
using testing_support::kCover;
using testing_support::title_of;
using testing_support::view_of;
using testing_support::web_windows_but;

// The browser window, with an icon and a title of its own.
class NewWindows : public testing_support::NewWindowsFixture {
protected:
    explicit NewWindows(const testing_support::ViewSetup& setup = {}) : NewWindowsFixture(setup) {
        GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
        gdk_pixbuf_fill(icon, 0x3366ccff);
        gtk_window_set_icon(window(), icon);
        g_object_unref(icon);
        gtk_window_set_title(window(), "browser");
    }

    // The engine waits on this main loop (for a window that a page opens, say): pump while the
    // requests come.
    bool requested(const std::string& path, int n) {
        return pump_until([&] { return server.count(path) >= n; }, 20s);
    }
};

TEST_F(NewWindows, PagesOpenWindowsOnlyWhenTheUserAsks) {
    // The page each case opens, and what it does there.
    server.route("/popup", filling_page("Pop-up", "<script>window.opener && window.opener.postMessage('hello', '*')</script>"));
    server.route("/closing", filling_page("Closing", "<script>setTimeout(() => window.close(), 300)</script>"));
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
        server.route(opener, filling_page("Opener", c.body));
        const int popups_before = server.count(c.opens.empty() ? "/popup" : c.opens);
        const int messages_before = server.count("/message-hello");
        const int refused_before = server.count("/opened-false"), ran_before = server.count("/ran-false");
        load(opener);
        ASSERT_TRUE(shows(view(), opener, "Opener"));
        if (c.clicked) click(40, 40);

        if (c.opens.empty()) {
            EXPECT_TRUE(requested("/ran-false", ran_before + 1)) << "the page ran its script";
            pump_for(1s);
            EXPECT_TRUE(web_windows_but(window()).empty());
            EXPECT_EQ(server.count("/popup"), popups_before) << "a refused window requests nothing";
            EXPECT_EQ(server.count("/ran-true"), 0);
            continue;
        }
        GtkWindow* popup = new_window();
        ASSERT_TRUE(popup) << "no new window";
        EXPECT_TRUE(requested(c.opens, popups_before + 1));
        // A window of its own: top-level, not transient, the opener's icon, the page's title.
        EXPECT_EQ(gtk_window_get_window_type(popup), GTK_WINDOW_TOPLEVEL);
        EXPECT_EQ(gtk_window_get_transient_for(popup), nullptr);
        EXPECT_EQ(gtk_window_get_icon(popup), gtk_window_get_icon(window()));
        if (c.closes) {
            EXPECT_TRUE(pump_until([&] { return web_windows_but(window()).empty(); }, 20s))
                << "window.close() closes the window";
        } else {
            EXPECT_TRUE(shows(view_of(popup), c.opens, c.title));
            EXPECT_TRUE(pump_until([&] { return title_of(popup) == c.title; }, 10s)) << title_of(popup);
            int width = 0, height = 0, opener_width = 0, opener_height = 0;
            gtk_window_get_size(window(), &opener_width, &opener_height);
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
        EXPECT_EQ(title_of(window()), "browser");
        EXPECT_EQ(testing_support::uri_of(view()), server.url(opener));
        EXPECT_TRUE(web_windows_but(window()).empty());
    }
}

TEST_F(NewWindows, APopUpOpensItsOwnAndTheContextMenuOpensLinksInNewWindows) {
    server.route("/popup", filling_page("Pop-up", "<a href=\"/second\" target=\"_blank\" " + kCover + ">on</a>"));
    server.route("/second", filling_page("Second", "second"));
    server.route("/opener", filling_page("Opener", "<a href=\"/popup\" " + kCover + ">go</a>"));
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
    click(40, 40, 3);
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
    GtkWindow* popup = new_window();
    ASSERT_TRUE(popup) << "Open Link in New Window opened none";
    ASSERT_TRUE(shows(view_of(popup), "/popup", "Pop-up"));
    EXPECT_TRUE(shows(view(), "/opener", "Opener")) << "the browser window stays where it was";
    click_in(GTK_WIDGET(view_of(popup)), 40, 40);
    GtkWindow* second = new_window(popup);
    ASSERT_TRUE(second) << "the pop-up's own link opened no window";
    EXPECT_TRUE(shows(view_of(second), "/second", "Second"));
    EXPECT_EQ(title_of(second), "Second");
    EXPECT_EQ(gtk_window_get_icon(second), gtk_window_get_icon(window()));
    EXPECT_EQ(gtk_window_get_transient_for(second), nullptr);
}

}  // namespace

// A view whose home page is words, searched for as the browser window's design asks.
class NewWindowsOfASearchingView : public NewWindows {
protected:
    NewWindowsOfASearchingView()
        : NewWindows({.home = "home words", .search = "/search?q=%s", .designed_width = 400, .designed_height = 300}) {}
};

TEST_F(NewWindowsOfASearchingView, AWindowAPageOpenedGoesHomeAndHandlesAHungPageAsItsOpener) {
    // The pop-up's page asks the server over and over whether to loop, with no call of the user's.
    server.route("/spins", filling_page("Spins", R"(spins<script>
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
    server.route("/opener", filling_page("Opener", "<a href=\"/spins\" target=\"_blank\" " + kCover + ">go</a>"));
    server.route("/search", filling_page("Found", "found"));
    load("/opener");
    ASSERT_TRUE(shows(view(), "/opener", "Opener"));
    click(40, 40);
    GtkWindow* popup = new_window();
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
