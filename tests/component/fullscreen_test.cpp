// A page's fullscreen in the browser window, on the real engine: the web view takes the whole
// window, and leaving puts every control back at its design rectangle.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "forms/form1.h"
#include "gtk_pump.h"
#include "http_server.h"
#include "synthetic_input.h"
#include "test_hooks.h"
#include "toolkit/application.h"
#include "toolkit/testing.h"
#include "toolkit/units.h"
#include "web_view_fixture.h"
#include "web_view_stand_in.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::pump_until;

// A button over the page's corner asks for fullscreen; the title follows the page's state.
HttpServer::Response fullscreen_page() {
    // The button is fixed over the top left 200 by 200 pixels, so a click at (100, 100) hits it
    // before fullscreen and again after leaving. The black box is what goes fullscreen, and the
    // title tells the test which state the page believes it is in.
    HttpServer::Response r;
    r.body = R"page(<!DOCTYPE html><html><head><title>normal</title></head><body style="margin:0">
<button id="b" style="position:fixed;left:0;top:0;width:200px;height:200px"
  onclick="document.getElementById('v').requestFullscreen()">full</button>
<div id="v" style="background:#000;width:300px;height:200px;margin-top:300px"></div>
<script>
document.addEventListener('fullscreenchange', () => {
  document.title = document.fullscreenElement ? 'full' : 'normal';
});
</script></body></html>)page";
    return r;
}

// InPlace uses the web view the form creates itself; with StandIn the form gets a placeholder and
// the test joins a real browser to it afterwards.
enum class Host { InPlace, StandIn };
enum class Leave { Escape, Page, CloseWindow };

struct Case {
    const char* name;
    Host host;
    Leave leave;
};

class Fullscreen : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        server.route("/", fullscreen_page());
        // The factory has to be in place before the test body shows the form, as that is when its
        // controls are needed.
        if (GetParam().host == Host::StandIn)
            // What the browser window holds when the engine comes after it: the view joins later.
            toolkit::set_component_factory(toolkit::ControlKind::WebView, [this](const toolkit::ControlDesign& d) {
                auto made = std::make_unique<toolkit::WebViewStandIn>(d.name);
                stand_in = made.get();
                return made;
            });
    }
    void TearDown() override {
        // The form goes first, then the factory, whose lambda holds a pointer to this fixture and
        // must not outlive it. The condition that is never true simply runs the main loop for 100
        // ms, so that work queued by the closing is done before the next case.
        toolkit::DefaultInstance<lumarin::Form1>::reset_for_tests();
        toolkit::set_component_factory(toolkit::ControlKind::WebView, {});
        pump_until([] { return false; }, 100ms);
    }

    std::string title() const { return testing_support::title_of(view); }

    void click(double x, double y) { testing_support::click_in(GTK_WIDGET(view), x, y); }
    // Sent to the window and not to the view, so that it takes the way of a real key press.
    void key(guint keyval) { testing_support::press_key(GTK_WIDGET(window->gobj()), keyval); }

    void run_script(const char* script) {
        // No callback is given: the effect is seen in the title, so the callers wait for that.
        webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    bool mapped(const char* name) { return toolkit::widget_of(form(), name)->get_mapped(); }
    lumarin::Form1& form() { return lumarin::Form1::instance(); }

    HttpServer server;
    toolkit::WebViewStandIn* stand_in = nullptr;
    Gtk::Window* window = nullptr;
    // Null until the test body has found or joined the view; title(), click() and run_script() may
    // be used only after that. The window pointer is likewise set there, before key() is used.
    WebKitWebView* view = nullptr;
};

// The design is in twips, while GTK allocates in pixels.
Gdk::Rectangle design_rectangle(const toolkit::ControlDesign& d) {
    return Gdk::Rectangle(toolkit::twips_to_pixels(d.left), toolkit::twips_to_pixels(d.top),
                          toolkit::twips_to_pixels(d.width), toolkit::twips_to_pixels(d.height));
}

bool same(const Gdk::Rectangle& a, const Gdk::Rectangle& b) {
    return a.get_x() == b.get_x() && a.get_y() == b.get_y() && a.get_width() == b.get_width() &&
           a.get_height() == b.get_height();
}

TEST_P(Fullscreen, ViewTakesTheWholeWindowThenEveryControlGoesBackToItsDesignRectangle) {
    const auto& c = GetParam();
    form().show();
    // The window is reached through one of its controls, as the top level above it.
    window = dynamic_cast<Gtk::Window*>(toolkit::widget_of(form(), "Text1")->get_toplevel());
    ASSERT_NE(window, nullptr);
    Gtk::Widget* content = window->get_child();
    Gtk::Widget* host = toolkit::widget_of(form(), "WebBrowser1");
    if (c.host == Host::StandIn) {
        ASSERT_NE(stand_in, nullptr);
        auto browser = std::make_unique<toolkit::WebBrowser>("about:blank");
        // Taken before the move below, after which browser is empty.
        view = browser->view();
        stand_in->join(std::move(browser));
    } else {
        view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(host->gobj())));  // in the frame for bars
    }
    GtkWidget* web = GTK_WIDGET(view);
    // Remembered so that leaving fullscreen can be checked to put the view back into this very
    // container.
    GtkWidget* parent = gtk_widget_get_parent(web);
    ASSERT_NE(parent, nullptr);
    // The form's own start page first, so that the page of this test is the only load left.
    pump_until([&] { return !webkit_web_view_is_loading(view); }, 20s);
    webkit_web_view_load_uri(view, server.url("/").c_str());
    ASSERT_TRUE(pump_until([&] { return title() == "normal" && gtk_widget_get_mapped(web); }, 20s))
        << title() << " " << testing_support::uri_of(view) << " mapped "
        << gtk_widget_get_mapped(web) << " loading " << webkit_web_view_is_loading(view) << " requests "
        << server.count("/");
    // The rectangles come from the design and not from the current layout, so a control that was
    // misplaced from the start would be caught too. Controls without a widget are left out.
    std::vector<std::pair<Gtk::Widget*, Gdk::Rectangle>> designed;
    for (const auto& d : form().design().controls)
        if (auto* widget = toolkit::widget_of(form(), d.name)) designed.emplace_back(widget, design_rectangle(d));

    click(100, 100);  // the page's own button: fullscreen wants the user's gesture
    ASSERT_TRUE(pump_until([&] { return title() == "full"; }, 20s)) << title();
    // The page's title and the widget's size change separately, since GTK allocates in a later
    // turn of the main loop. So the size is waited for on its own.
    ASSERT_TRUE(pump_until([&] {
        const auto whole = window->get_allocation();
        GtkAllocation a;
        gtk_widget_get_allocation(web, &a);
        return a.x == 0 && a.y == 0 && a.width == whole.get_width() && a.height == whole.get_height();
    }));
    // The view now sits directly under the window, outside the content that holds the menu bar and
    // the controls.
    EXPECT_EQ(gtk_widget_get_parent(web), GTK_WIDGET(window->gobj()));
    EXPECT_FALSE(content->get_mapped()) << "the menu bar and every control make way";
    for (const char* name : {"Command1", "Command5", "Text1", "Label1"}) EXPECT_FALSE(mapped(name)) << name;
    EXPECT_TRUE(gtk_widget_is_focus(web)) << "keys go to the page";

    std::optional<std::chrono::steady_clock::time_point> escaped;
    switch (c.leave) {
        case Leave::Escape:
            key(GDK_KEY_Escape);
            // The pause before the second click is counted from here: if the checks in between
            // take 300 ms, 900 of the 1200 ms remain.
            escaped = std::chrono::steady_clock::now();
            break;
        case Leave::Page: run_script("document.exitFullscreen()"); break;
        case Leave::CloseWindow:
            // The window goes while the page is fullscreen: everything goes with it.
            toolkit::DefaultInstance<lumarin::Form1>::reset_for_tests();
            // Half a second of main loop lets whatever the closing set off run while the test is
            // still watching. The window, the view and the widgets collected above are gone by
            // now, so the case ends here and none of the checks below may touch them.
            pump_until([] { return false; }, 500ms);
            return;
    }
    ASSERT_TRUE(pump_until([&] { return title() == "normal"; }, 20s)) << title();
    // The same object as before fullscreen, not one built anew.
    EXPECT_EQ(window->get_child(), content);
    EXPECT_EQ(gtk_widget_get_parent(web), parent) << "back where it was";
    // Where it was: at the design rectangle, or filling the page area that lies there.
    const auto expected = c.host == Host::InPlace ? Gdk::Rectangle(0, 64, 1017, 665) : Gdk::Rectangle(0, 0, 1017, 665);
    GtkAllocation a;
    // Sizes settle over several turns of the main loop, so all the controls and the view must be
    // right at one moment. As an EXPECT it lets the test go on after a failure, and the loop below
    // then names the controls that are off.
    EXPECT_TRUE(pump_until([&] {
        for (auto& [widget, rect] : designed)
            if (!widget->get_mapped() || !same(widget->get_allocation(), rect)) return false;
        gtk_widget_get_allocation(web, &a);
        return gtk_widget_get_mapped(web) && same(Gdk::Rectangle(&a), expected);
    })) << "the web view at " << a.x << "," << a.y << " " << a.width << "x" << a.height;
    for (auto& [widget, rect] : designed) {
        const auto now = widget->get_allocation();
        EXPECT_TRUE(same(now, rect)) << widget->get_name() << " at " << now.get_x() << "," << now.get_y() << " "
                                     << now.get_width() << "x" << now.get_height();
    }
    // The menu bar is expected as the first child of the window's content.
    auto* bar = dynamic_cast<Gtk::Container*>(content)->get_children().front();
    EXPECT_TRUE(bar->get_mapped()) << "the menu bar is back";
    // GTK drops the focus from a widget that is taken out of its parent, so it has to be given
    // back after the move.
    EXPECT_TRUE(gtk_widget_is_focus(web));

    // And once more: what was kept aside is let go only when it is back, every time. Sent out with
    // Esc, the page may come back only on a click more than a second later.
    if (escaped)
        pump_until([] { return false; }, std::chrono::duration_cast<std::chrono::milliseconds>(
                                             *escaped + 1200ms - std::chrono::steady_clock::now()));
    click(100, 100);
    ASSERT_TRUE(pump_until([&] { return title() == "full"; }, 20s)) << title();
    run_script("document.exitFullscreen()");
    // The title shows the page's state and the parent the window's, so the round trip is over when
    // both are back.
    ASSERT_TRUE(pump_until([&] { return title() == "normal" && gtk_widget_get_parent(web) == parent; }, 20s));
}

// Each way of leaving is paired with each host, so a new way needs two more cases. The name
// becomes the end of the test's name, as in BrowserWindow/Fullscreen, and googletest accepts only
// unique names made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    BrowserWindow, Fullscreen,
    ::testing::Values(Case{"InPlaceLeftWithEscape", Host::InPlace, Leave::Escape},
                      Case{"InPlaceLeftByThePage", Host::InPlace, Leave::Page},
                      Case{"InPlaceWindowClosed", Host::InPlace, Leave::CloseWindow},
                      Case{"JoinedLeftWithEscape", Host::StandIn, Leave::Escape},
                      Case{"JoinedLeftByThePage", Host::StandIn, Leave::Page},
                      Case{"JoinedWindowClosed", Host::StandIn, Leave::CloseWindow}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
