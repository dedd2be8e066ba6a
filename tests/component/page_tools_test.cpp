// The web view's own tools on the real engine, against a loopback server: its keys wherever the
// focus is, find in page, zoom by site, the load progress line, printing; in the browser window
// and in a window that a page opened.
#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "gtk_pump.h"
#include "http_server.h"
#include "new_windows.h"
#include "page_print.h"
#include "test_hooks.h"
#include "page_tools.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::press_key;
using testing_support::pump_for;
using testing_support::pump_until;
using testing_support::script_result;
using testing_support::shown_message_box;
using testing_support::titled_page;
using testing_support::uri_of;
using testing_support::view_of;
namespace fs = std::filesystem;

// In CSS pixels, so it shrinks as the page is zoomed in. The leading zero turns an empty script
// result into 0 where stoi would throw, and changes no number: "0640" is still 640.
int inner_width(WebKitWebView* view) { return std::stoi("0" + script_result(view, "String(innerWidth)")); }

// The print dialog on the screen, or null.
GtkPrintUnixDialog* print_dialog() {
    // If several are visible the last in GTK's list wins. The list is freed, the dialogs stay
    // GTK's.
    GtkPrintUnixDialog* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
        if (GTK_IS_PRINT_UNIX_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            found = GTK_PRINT_UNIX_DIALOG(l->data);
    g_list_free(all);
    return found;
}

// Depth first, the widget itself included. The first tree view found in the print dialog is taken
// for its list of printers.
GtkTreeView* tree_view_in(GtkWidget* widget) {
    if (GTK_IS_TREE_VIEW(widget)) return GTK_TREE_VIEW(widget);
    GtkTreeView* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* l = children; l && !found; l = l->next) found = tree_view_in(GTK_WIDGET(l->data));
        g_list_free(children);
    }
    return found;
}

// Picks printing to a file in the dialog's list of printers, as the user clicks it; false while
// the list does not hold it yet.
bool pick_print_to_file(GtkPrintUnixDialog* dialog) {
    GtkTreeView* list = tree_view_in(GTK_WIDGET(dialog));
    GtkTreeModel* model = list ? gtk_tree_view_get_model(list) : nullptr;
    // No list or no model counts as not ready yet; the caller pumps and tries again.
    if (!model) return false;
    GtkTreeIter row;
    for (bool more = gtk_tree_model_get_iter_first(model, &row); more; more = gtk_tree_model_iter_next(model, &row)) {
        // The layout of the dialog's model is GTK's own affair, so the printer is looked for by
        // type in each column that can hold an object, not by a column number.
        for (int column = 0; column < gtk_tree_model_get_n_columns(model); ++column) {
            if (!g_type_is_a(gtk_tree_model_get_column_type(model, column), G_TYPE_OBJECT)) continue;
            GObject* object = nullptr;
            // Adds a reference to the object it hands out, which is dropped below once the
            // printer's name and kind have been read. The -1 ends the list of columns.
            gtk_tree_model_get(model, &row, column, &object, -1);
            // Being virtual is not enough, as other printers may be too, so the name must match as
            // well. It is the English one, so the test needs GTK's texts untranslated.
            const bool file = object && GTK_IS_PRINTER(object) && gtk_printer_is_virtual(GTK_PRINTER(object)) &&
                              g_strcmp0(gtk_printer_get_name(GTK_PRINTER(object)), "Print to File") == 0;
            if (object) g_object_unref(object);
            if (file) {
                // Selecting the row changes the selection as a click would, so the dialog takes up
                // the printer and its options.
                gtk_tree_selection_select_iter(gtk_tree_view_get_selection(list), &row);
                return true;
            }
        }
    }
    return false;
}

// The view under an address box, as in the browser window.
GtkWidget* under_an_address_box(GtkWidget* view) {
    // The entry has to be packed first: address() takes the first child of this box for the
    // address box.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), gtk_entry_new(), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
    return box;
}

class PageTools : public testing_support::WebViewFixture {
protected:
    PageTools() : WebViewFixture({.width = 640, .height = 480, .around = under_an_address_box}) {
        for (const char* name : {"a", "b", "home"}) server.route("/" + std::string(name), titled_page(name));
        // Counts the ends of loads, failed and stopped ones included, since the engine reports
        // those as finished too. This is why loaded() checks the address as well as the count.
        g_signal_connect(view(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, int* finished) {
                             if (event == WEBKIT_LOAD_FINISHED) ++*finished;
                         }),
                         &finished);
    }
    // A dialog left by a failed test would be found by the next. Each turn destroys one and looks
    // again, until none is visible.
    void TearDown() override {
        while (GtkPrintUnixDialog* dialog = print_dialog()) gtk_widget_destroy(GTK_WIDGET(dialog));
        while (GtkMessageDialog* box = shown_message_box()) gtk_widget_destroy(GTK_WIDGET(box));
    }

    toolkit::PageTools::Parts parts() const { return browser.tools()->parts(); }
    GtkWidget* address() const {
        // The window holds the box made by under_an_address_box, whose first child is the entry.
        GList* above = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(window()))));
        GtkWidget* entry = GTK_WIDGET(above->data);
        g_list_free(above);
        return entry;
    }
    // Loads a page and waits until it has loaded.
    bool loaded(const std::string& path) {
        // Taken before the load starts. Without it, loading the page that is already shown would
        // pass at once on the old page's address.
        const int before = finished;
        load(path);
        return pump_until([&] {
            return finished > before && uri_of(view()) == server.url(path) && !webkit_web_view_is_loading(view());
        }, 20s);
    }
    // For navigation that did not start with loaded(), such as history, keys or links. It counts
    // no loads, so it returns true at once if the address is already shown and nothing is loading.
    // Without a view given it looks at the browser window's.
    bool shows_address(const std::string& url, WebKitWebView* v = nullptr) {
        v = v ? v : view();
        return pump_until([&] { return !webkit_web_view_is_loading(v) && uri_of(v) == url; }, 20s);
    }

    int finished = 0;  // loads of the browser's view
};

// Where the focus is when a key is pressed. The keys must work from both places, except Esc, which
// stops a load only from the page.
enum class Focus { Page, AddressBox };

// Runs a table of keys, each from a freshly loaded page, then two cases that do not fit it: Esc
// where it must do nothing, and the mouse's buttons.
TEST_F(PageTools, KeysDoWhatTheirButtonsDoWhereverTheFocusIs) {
    // The delay outlasts every wait in this test, so a load of this page ends only when it is
    // stopped.
    server.route("/slow", [] {
        auto r = titled_page("slow");
        r.delay = 60s;
        return r;
    }());
    // Tells the two kinds of reload apart: one that goes past the cache sends "no-cache" here.
    // Before any request it gives "-".
    const auto pragma = [&] {
        const auto all = server.requests();
        return all.empty() ? std::string("-") : all.back().header("Pragma");
    };
    struct Case {
        const char* what;
        guint key;
        unsigned modifiers;
        Focus focus;
        std::function<void()> before;  // the view shows /a unless this does otherwise
        std::function<bool()> effect;  // waited for
    };
    // Set anew for each case just before its key. The lambdas hold them by reference and so see
    // the current values.
    int a_before = 0, finished_before = 0;
    std::string start;  // each case's own address of page a
    // past_cache is captured by value because the parameter is gone by the time the returned
    // function runs. The count must be exactly one higher, so a key that reloaded twice would
    // fail.
    const auto reloaded = [&](bool past_cache) {
        return [&, past_cache] {
            return server.count("/a") == a_before + 1 && finished > finished_before &&
                   shows_address(server.url(start)) && (pragma() == "no-cache") == past_cache;
        };
    };
    // The address of a goes into the query, as in "/b?/a?4", so b has an address of its own for
    // each case too.
    const auto back_from_b = [&] { ASSERT_TRUE(loaded("/b?" + start)); };
    // Loads b and goes back, which leaves b ahead in the history for Alt+Right to reach.
    const auto forward_from_a = [&] {
        back_from_b();
        webkit_web_view_go_back(view());
        ASSERT_TRUE(shows_address(server.url(start)));
    };
    // Waits for the request only, since the page itself will not come while the case runs.
    const auto still_loading = [&] {
        load("/slow");
        ASSERT_TRUE(pump_until([&] { return server.count("/slow") > 0; }, 20s));
    };
    // Compared exactly: the zoom has to land on the very value of a step, with no error piling up.
    const auto at = [&](double level) { return [&, level] { return webkit_web_view_get_zoom_level(view()) == level; }; };
    // The key values are those that a keyboard gives with the modifiers held, so Shift makes it R
    // and not r. Plus and = both have to zoom in, because on many layouts they share a key and
    // differ only by Shift.
    const Case cases[] = {
        {"F5 in the page reloads", GDK_KEY_F5, 0, Focus::Page, {}, reloaded(false)},
        {"Ctrl+R in the address box reloads", GDK_KEY_r, GDK_CONTROL_MASK, Focus::AddressBox, {}, reloaded(false)},
        {"Shift+F5 reloads past the cache", GDK_KEY_F5, GDK_SHIFT_MASK, Focus::Page, {}, reloaded(true)},
        {"Ctrl+Shift+R in the address box reloads past the cache", GDK_KEY_R, GDK_CONTROL_MASK | GDK_SHIFT_MASK,
         Focus::AddressBox, {}, reloaded(true)},
        {"Alt+Left in the address box goes back", GDK_KEY_Left, GDK_MOD1_MASK, Focus::AddressBox, back_from_b,
         [&] { return shows_address(server.url(start)); }},
        {"Alt+Right in the page goes forward", GDK_KEY_Right, GDK_MOD1_MASK, Focus::Page, forward_from_a,
         [&] { return shows_address(server.url("/b?" + start)); }},
        {"Alt+Home goes to the web view's home page", GDK_KEY_Home, GDK_MOD1_MASK, Focus::AddressBox, {},
         [&] { return shows_address(server.url("/home")); }},
        {"Esc in the page stops a page that keeps loading", GDK_KEY_Escape, 0, Focus::Page, still_loading,
         [&] { return !webkit_web_view_is_loading(view()); }},
        {"Ctrl+plus zooms in", GDK_KEY_plus, GDK_CONTROL_MASK | GDK_SHIFT_MASK, Focus::Page, {}, at(1.1)},
        {"Ctrl+= zooms in", GDK_KEY_equal, GDK_CONTROL_MASK, Focus::AddressBox, {}, at(1.1)},
        {"the keypad's plus zooms in", GDK_KEY_KP_Add, GDK_CONTROL_MASK, Focus::Page, {}, at(1.1)},
        {"Ctrl+minus zooms out", GDK_KEY_minus, GDK_CONTROL_MASK, Focus::AddressBox, {}, at(0.9)},
        {"Ctrl+F opens the find bar", GDK_KEY_f, GDK_CONTROL_MASK, Focus::AddressBox, {},
         [&] { return gtk_widget_get_visible(parts().find_bar) && gtk_widget_is_focus(GTK_WIDGET(parts().find_entry)); }},
        {"Ctrl+P brings up the print dialog", GDK_KEY_p, GDK_CONTROL_MASK, Focus::Page, {},
         [&] { return print_dialog() != nullptr; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // From "/a?0" to "/a?13", one for each case, so no case can pass on an address that an
        // earlier one left behind.
        start = "/a?" + std::to_string(n++);
        ASSERT_TRUE(loaded(start));
        if (c.before) c.before();
        // An ASSERT inside a lambda leaves only the lambda, so its failure has to be passed on
        // here.
        if (HasFatalFailure()) return;
        // Counted after the case's own preparation, whose loads must not be taken for the effect
        // of the key.
        a_before = server.count("/a");
        finished_before = finished;
        if (c.focus == Focus::Page)
            gtk_widget_grab_focus(GTK_WIDGET(view()));
        else
            gtk_widget_grab_focus(address());
        press(c.key, c.modifiers);
        EXPECT_TRUE(pump_until(c.effect, 20s)) << "requests of /a: " << server.count("/a") - a_before
                                               << ", the last with Pragma: " << pragma();
        // Undone for the next case.
        if (gtk_widget_get_visible(parts().find_bar)) browser.tools()->close_find();
        // Left open, the dialog would still be there for the cases after it.
        if (GtkPrintUnixDialog* dialog = print_dialog()) gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        // Zoom is kept by site and every case uses the same one. Without this a second zoom in
        // would go from 1.1 to 1.2 and miss the 1.1 expected.
        browser.tools()->zoom_reset();
    }

    // Esc elsewhere is not the page's, and with nothing loading the page has it.
    load("/slow");
    // More than one, because the Esc case above has already asked for this page once.
    ASSERT_TRUE(pump_until([&] { return server.count("/slow") > 1; }, 20s));
    gtk_widget_grab_focus(address());
    press(GDK_KEY_Escape);
    pump_for(300ms);
    EXPECT_TRUE(webkit_web_view_is_loading(view())) << "Esc in the address box stopped the page";
    webkit_web_view_stop_loading(view());
    // The mouse's back and forward buttons over the page.
    start = "/a?buttons";
    ASSERT_TRUE(loaded(start));
    // Leaves the history at a and then b. The buttons run in this order for that reason: 8 goes
    // back to a, and only then is there a page ahead for 9.
    back_from_b();
    for (auto [button, path] : {std::pair{8u, start}, std::pair{9u, "/b?" + start}}) {
        GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
        // The event needs a reference of its own, since gdk_event_free drops one.
        event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(view()))));
        event->button.button = button;
        event->button.x = event->button.y = 20;
        // An event made by hand has no device, while handlers may ask which pointer it came from.
        gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_main_do_event(event);
        gdk_event_free(event);
        EXPECT_TRUE(shows_address(server.url(path))) << "button " << button;
    }
}

// Walks the find bar through its life: opened by key, matches counted and stepped through, a text
// not found, closed by Esc, opened again, and closed by a new page.
TEST_F(PageTools, FindsInThePageAsTheUserTypes) {
    // Far below the first screen.
    server.route("/tall", titled_page("tall", "<div style=\"height:5000px\">top</div><p>zebra and ZEBRA and Zebra</p>"));
    ASSERT_TRUE(loaded("/tall"));
    gtk_widget_grab_focus(GTK_WIDGET(view()));
    press(GDK_KEY_f, GDK_CONTROL_MASK);
    // Checked without pumping: the bar must be open and focused as soon as the key is handled, or
    // the first letters typed would go elsewhere.
    ASSERT_TRUE(gtk_widget_get_visible(parts().find_bar));
    ASSERT_TRUE(gtk_widget_is_focus(GTK_WIDGET(parts().find_entry)));
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(parts().find_bar)), "Find in page");
    const auto status = [&] { return std::string(gtk_label_get_text(parts().find_status)); };

    // Setting the text raises the same change signal as typing. The search runs in the engine, so
    // its result has to be waited for.
    gtk_entry_set_text(parts().find_entry, "zebra");
    EXPECT_TRUE(pump_until([&] { return status() == "1 of 3"; }, 20s)) << status();
    // The matches lie below a block 5000 pixels high and the window is 480 high, so a match in
    // view means a scroll position well past 4000.
    EXPECT_TRUE(pump_until([&] { return std::stoi("0" + script_result(view(), "String(scrollY)")) > 4000; }, 20s))
        << "the match is scrolled into view";
    // Forward and back through them, around the ends, by the keys and by Enter.
    press(GDK_KEY_F3);
    EXPECT_EQ(status(), "2 of 3");
    // From 2 to 3, and then Enter goes around the end to 1.
    press(GDK_KEY_g, GDK_CONTROL_MASK);
    press(GDK_KEY_Return);
    EXPECT_EQ(status(), "1 of 3");
    press(GDK_KEY_Return, GDK_SHIFT_MASK);
    EXPECT_EQ(status(), "3 of 3");
    // From 3 to 2, and then Shift+F3 to 1. The status is read without a wait here, as it must
    // follow each step at once.
    press(GDK_KEY_G, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    press(GDK_KEY_F3, GDK_SHIFT_MASK);
    EXPECT_EQ(status(), "1 of 3");

    // The highlight shows in the page while found, and goes with the bar: what the screen shows.
    const auto snapshot = [&] {
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(view()));
        GtkAllocation a{};
        gtk_widget_get_allocation(GTK_WIDGET(view()), &a);
        std::string pixels;
        if (GdkPixbuf* shot = gdk_pixbuf_get_from_window(w, a.x, a.y, a.width, a.height)) {
            // Copied, because the pixels go with the picture when it is released. The string stays
            // empty if no picture could be taken.
            pixels.assign(reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(shot)), gdk_pixbuf_get_byte_length(shot));
            g_object_unref(shot);
        }
        return pixels;
    };
    // Gives the scrolling and the highlight time to be painted before the picture that the later
    // one is compared with.
    pump_for(500ms);
    const std::string found = snapshot();

    gtk_entry_set_text(parts().find_entry, "zebras");
    EXPECT_TRUE(pump_until([&] { return status() == "not found"; }, 20s)) << status();
    // The style class by which GTK themes mark an entry as wrong.
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(GTK_WIDGET(parts().find_entry)), "error"));

    gtk_entry_set_text(parts().find_entry, "zebra");
    EXPECT_TRUE(pump_until([&] { return status() == "1 of 3"; }, 20s)) << status();
    press(GDK_KEY_Escape);
    EXPECT_FALSE(gtk_widget_get_visible(parts().find_bar)) << "Esc closes it";
    EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(view()))) << "the page has the focus back";
    std::string closed;
    // An empty picture would also differ from the first, so it does not count as proof that the
    // highlight is gone.
    EXPECT_TRUE(pump_until([&] { return !(closed = snapshot()).empty() && closed != found; }, 20s))
        << "the highlight stayed";

    // Open again: the last text, searched anew; a new page closes the bar.
    press(GDK_KEY_f, GDK_CONTROL_MASK);
    EXPECT_TRUE(pump_until([&] { return status() == "1 of 3"; }, 20s)) << status();
    ASSERT_TRUE(loaded("/a"));
    EXPECT_FALSE(gtk_widget_get_visible(parts().find_bar));
}

TEST_F(PageTools, ZoomsEachSiteForTheRun) {
    ASSERT_TRUE(loaded("/a"));
    // The width at 100 %, against which the zoomed page is measured.
    const int width = inner_width(view());
    ASSERT_GT(width, 0);
    gtk_widget_grab_focus(GTK_WIDGET(view()));
    press(GDK_KEY_plus, GDK_CONTROL_MASK);
    press(GDK_KEY_plus, GDK_CONTROL_MASK);
    // Two steps, 1.0 to 1.1 to 1.2. The level is set within the key press, while the page is laid
    // out anew later, which is why the width below is waited for.
    EXPECT_EQ(webkit_web_view_get_zoom_level(view()), 1.2);
    // At a width of 640 the page should see 640 / 1.2, about 533. The margin of 2 allows for
    // rounding.
    EXPECT_TRUE(pump_until([&] { return std::abs(inner_width(view()) - width / 1.2) <= 2; }, 20s))
        << inner_width(view()) << " of " << width;
    // Shown, and read out as it shows.
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(parts().zoom_level)));
    EXPECT_STREQ(gtk_label_get_text(parts().zoom_level), "120 %");
    // The role and the name let a screen reader announce the level, which never takes the focus.
    AtkObject* shown = gtk_widget_get_accessible(GTK_WIDGET(parts().zoom_level));
    EXPECT_EQ(atk_object_get_role(shown), ATK_ROLE_NOTIFICATION);
    EXPECT_STREQ(atk_object_get_name(shown), "120 %");
    EXPECT_TRUE(pump_until([&] { return !gtk_widget_get_visible(GTK_WIDGET(parts().zoom_level)); }, 20s))
        << "it goes after a while";

    // Another host (the same server by another name) keeps its own level, and each its own.
    const std::string other = "http://localhost:" + std::to_string(server.port()) + "/b";
    // Loaded by its full address, since loaded() works only with paths under the server's own.
    webkit_web_view_load_uri(view(), other.c_str());
    ASSERT_TRUE(shows_address(other));
    EXPECT_EQ(webkit_web_view_get_zoom_level(view()), 1.0);
    EXPECT_TRUE(pump_until([&] { return inner_width(view()) == width; }, 20s));
    // Ctrl and the wheel, over the page.
    GdkEvent* wheel = gdk_event_new(GDK_SCROLL);
    wheel->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(view()))));
    // One notch down zooms out by one step, here from the 1.0 that this host starts with to 0.9.
    wheel->scroll.direction = GDK_SCROLL_DOWN;
    wheel->scroll.state = GDK_CONTROL_MASK;
    gdk_event_set_device(wheel, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(wheel);
    gdk_event_free(wheel);
    EXPECT_EQ(webkit_web_view_get_zoom_level(view()), 0.9);
    ASSERT_TRUE(loaded("/a"));
    // The first host's level comes back with its page, untouched by the wheel over the other.
    EXPECT_EQ(webkit_web_view_get_zoom_level(view()), 1.2);
    press(GDK_KEY_0, GDK_CONTROL_MASK);
    EXPECT_TRUE(pump_until([&] { return inner_width(view()) == width; }, 20s)) << "back to 100 %";
    EXPECT_STREQ(gtk_label_get_text(parts().zoom_level), "100 %");
    webkit_web_view_load_uri(view(), other.c_str());
    ASSERT_TRUE(shows_address(other));
    // Ctrl+0 was pressed on the first host, so this one must still be at its 0.9.
    EXPECT_EQ(webkit_web_view_get_zoom_level(view()), 0.9);
    // No further than the last step either way.
    for (int i = 0; i < 20; ++i) press(GDK_KEY_minus, GDK_CONTROL_MASK);
    // Twenty presses are far more than it takes to get down here from 0.9, so the surplus ones
    // must have changed nothing.
    EXPECT_EQ(webkit_web_view_get_zoom_level(view()), 0.3);
    // Levels outlive the page and the view for as long as the process runs, so the lowest one must
    // not be left to later tests.
    press(GDK_KEY_0, GDK_CONTROL_MASK);
}

TEST_F(PageTools, AProgressLineFollowsASlowLoad) {
    server.route("/slow", [] {
        auto r = titled_page("slow");
        // Long enough to catch the line while it shows, and well within the waits.
        r.delay = 1500ms;
        return r;
    }());
    GtkWidget* line = GTK_WIDGET(parts().progress);
    load("/slow");
    EXPECT_TRUE(pump_until([&] { return gtk_widget_get_visible(line); }, 20s));
    EXPECT_TRUE(webkit_web_view_is_loading(view()));
    ASSERT_TRUE(shows_address(server.url("/slow")));
    // Not waited for: the line must already be hidden when the load is over.
    EXPECT_FALSE(gtk_widget_get_visible(line)) << "gone once the page has loaded";
    // Along the top edge, over the page, which keeps its place.
    int x = -1, y = -1;
    // Measured from the web view's widget, so y is 0 only at its top edge. The -1 they start from
    // cannot pass for a result.
    ASSERT_TRUE(gtk_widget_translate_coordinates(line, browser.widget(), 0, 0, &x, &y));
    EXPECT_EQ(y, 0);
    EXPECT_LE(gtk_widget_get_allocated_height(line), 6);
    EXPECT_EQ(gtk_widget_get_allocated_width(line), gtk_widget_get_allocated_width(browser.widget()));
}

// Prints to a file and reads it back, then prints again with the folder gone, where the failure
// has to be told.
TEST_F(PageTools, PrintsToAPdfNamedAfterThePage) {
    if (g_autofree gchar* reader = g_find_program_in_path("pdftotext"); !reader)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // mkdtemp writes the name it made over the six X's, so this must be an array that can be
    // changed.
    char folder_template[] = "/tmp/lumarin-print-XXXXXX";
    const fs::path folder = ::mkdtemp(folder_template);
    toolkit::set_print_folder(folder);
    server.route("/words", titled_page("Quarterly / report", "<p>Marmalade weather tomorrow</p>"));
    ASSERT_TRUE(loaded("/words"));
    // The title can arrive apart from the end of the load, and the file's name is made from it, so
    // printing waits for it.
    ASSERT_TRUE(pump_until([&] { return g_strcmp0(webkit_web_view_get_title(view()), "Quarterly / report") == 0; }, 20s));
    gtk_widget_grab_focus(GTK_WIDGET(view()));
    press(GDK_KEY_p, GDK_CONTROL_MASK);
    ASSERT_TRUE(pump_until([] { return print_dialog() != nullptr; }, 20s));
    GtkPrintUnixDialog* dialog = print_dialog();
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), window());
    // Modal, unlike the dialog that a page's script asks for: the user called this one up.
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    // A second Ctrl+P brings up no second dialog.
    press(GDK_KEY_p, GDK_CONTROL_MASK);
    pump_for(200ms);
    // The same dialog as before, not a new one in its place.
    EXPECT_EQ(print_dialog(), dialog);

    // The user picks printing to a file: the file is named after the page.
    ASSERT_TRUE(pump_until([&] { return pick_print_to_file(dialog); }, 20s)) << "no printing to a file offered";
    // The slash of the title cannot stand in a file name; it goes, along with the doubled space it
    // would leave.
    const fs::path pdf = folder / "Quarterly report.pdf";
    // The dialog keeps its target as a URI, in which the space of the name is written as %20, so
    // the path is converted before the two are compared.
    gchar* expected = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    std::string offered;
    EXPECT_TRUE(pump_until([&] {
        // Each call makes a new settings object, which is released below. The string belongs to it
        // and is copied first.
        GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
        const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
        offered = uri ? uri : "";
        g_object_unref(settings);
        return offered == expected;
    }, 20s)) << offered;
    g_free(expected);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    EXPECT_TRUE(pump_until([] { return print_dialog() == nullptr; }, 10s));
    std::string text;
    EXPECT_TRUE(pump_until([&] {
        // The file can exist before it is complete. pdftotext fails on such a file, which counts
        // as no text yet, and the wait goes on.
        text = fs::exists(pdf) ? testing_support::command_output_if_ok("pdftotext '" + pdf.string() + "' - 2>/dev/null")
                                     .value_or("")
                               : "";
        return text.find("Marmalade weather tomorrow") != std::string::npos;
    }, 60s)) << text;

    // Printing where no file can be (the folder printed to last is gone): told in a box.
    fs::remove_all(folder);
    press(GDK_KEY_p, GDK_CONTROL_MASK);
    ASSERT_TRUE(pump_until([] { return print_dialog() != nullptr; }, 20s));
    dialog = print_dialog();
    // The printer list fills in after the dialog shows, so the printer remembered from the last
    // print is selected only after a while. OK before that would not print to a file.
    ASSERT_TRUE(pump_until([&] {
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
        return printer && gtk_printer_is_virtual(printer);
    }, 20s)) << "the printer picked last is not picked again";
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    EXPECT_TRUE(pump_until([] { return shown_message_box() != nullptr; }, 30s)) << "a failed print says nothing";
    if (GtkMessageDialog* box = shown_message_box()) {
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(box)), window());
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    }
    EXPECT_TRUE(pump_until([] { return shown_message_box() == nullptr; }, 10s));
}

// A window opened by a page has tools of its own, separate from the browser window's, and shares
// with it only what belongs to the site: the zoom level.
TEST_F(PageTools, AWindowThatAPageOpensHasTheKeysToo) {
    server.route("/opener",
                 titled_page("opener", "<a href=\"/a\" target=\"_blank\" " + testing_support::kCover + ">go</a>"));
    ASSERT_TRUE(loaded("/opener"));
    // Lands on the link, whose target asks for a new window. The click matters, as a page may not
    // open windows without a user's gesture.
    click(40, 40);
    GtkWindow* popup = testing_support::new_window(window());
    ASSERT_TRUE(popup) << "no new window";
    WebKitWebView* inside = view_of(popup);
    ASSERT_TRUE(shows_address(server.url("/a"), inside));
    toolkit::PageTools* tools = toolkit::PageView::of(inside)->tools();
    ASSERT_NE(tools, nullptr);
    const int a_before = server.count("/a");
    // Sent to the new window by name, as the fixture's own press() is for the browser window.
    press_key(GTK_WIDGET(popup), GDK_KEY_F5);
    EXPECT_TRUE(pump_until([&] { return server.count("/a") == a_before + 1; }, 20s)) << "F5 reloads";
    ASSERT_TRUE(shows_address(server.url("/a"), inside));
    press_key(GTK_WIDGET(popup), GDK_KEY_equal, GDK_CONTROL_MASK);
    // One step from 1.0, so this also shows that the new window started at the site's level.
    EXPECT_EQ(webkit_web_view_get_zoom_level(inside), 1.1);
    EXPECT_EQ(webkit_web_view_get_zoom_level(view()), 1.1) << "every page of the site takes it";
    press_key(GTK_WIDGET(popup), GDK_KEY_f, GDK_CONTROL_MASK);
    EXPECT_TRUE(gtk_widget_get_visible(tools->parts().find_bar));
    EXPECT_FALSE(gtk_widget_get_visible(parts().find_bar)) << "the browser window's stays closed";
    press_key(GTK_WIDGET(popup), GDK_KEY_Home, GDK_MOD1_MASK);
    EXPECT_TRUE(shows_address(server.url("/home"), inside)) << "Alt+Home: the web view's home page";
    // While the window and its tools still exist: the level belongs to the site and would carry
    // over into later tests.
    tools->zoom_reset();
    gtk_widget_destroy(GTK_WIDGET(popup));
}

}  // namespace
