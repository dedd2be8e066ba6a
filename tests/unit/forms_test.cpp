// The start-up and loading procedures of both windows against recording fakes.
#include <gtest/gtest.h>

#include "fake_components.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms_fixture.h"
#include "gtk_pump.h"
#include "menu_walk.h"
#include "runtime.h"
#include "settings/settings.h"
#include "test_hooks.h"
#include "toolkit/application.h"

namespace {

using testing_support::FakeComponents;
using toolkit::ControlKind;

class Forms : public testing_support::FormsFixture {};

// Reading the caption of a form not yet loaded loads it first, so the one call in the middle of
// this test sets off the whole start: the load navigates, then writes the title, and the read
// returns the finished title.
TEST_F(Forms, BrowserWindowLoadsOnFirstPropertyUseNavigatesThenSetsTitle) {
    auto& form = lumarin::Form1::instance();
    EXPECT_FALSE(form.loaded()) << "creating does not load";
    EXPECT_TRUE(web.calls.empty());

    std::vector<std::string> seen;
    // Called in the middle of the load, when Navigate2 reaches the fake, so it catches the title
    // as it is at that moment. The title is taken from the GTK window, since a property of the
    // form is what starts a load.
    web.answer = [&](const testing_support::Call&) {
        seen.push_back(toolkit::window_of(form)->get_title());
        return toolkit::Value{};
    };
    EXPECT_EQ(form.caption(), "Tavrin Ondrel");
    ASSERT_EQ(web.calls.size(), 1u);
    EXPECT_EQ(web.calls[0].id, toolkit::web_view::Navigate2);
    EXPECT_EQ(web.calls[0].kind, toolkit::CallKind::Method);
    ASSERT_EQ(web.calls[0].args.size(), 1u);
    EXPECT_EQ(std::get<std::string>(web.calls[0].args[0]), lumarin::StartPageAddress)
        << "sent exactly as stored, no scheme added";
    EXPECT_EQ(seen, std::vector<std::string>{"Lumarin0.1--Tavrin "}) << "navigate first, title second";

    // Loaded once: further use neither reloads nor navigates again.
    form.show();
    // A property write loads a form just as a read does, so it is tried after show to see that a
    // loaded form stays as it is.
    form.set_back_color(0);
    EXPECT_EQ(web.calls.size(), 1u);
    EXPECT_EQ(form.control("Text1").text(), "http://www");
    EXPECT_EQ(form.caption(), "Tavrin Ondrel") << "loading the box's text is no change";
    EXPECT_TRUE(failures.empty());
}

TEST_F(Forms, RefusedStartPageKeepsDesignTitleAndGoesToDefaultHandling) {
    // Set before show, because the load that navigates runs inside it.
    web.fail_ids = {toolkit::web_view::Navigate2};
    auto& form = lumarin::Form1::instance();
    form.show();
    EXPECT_EQ(form.caption(), "Lumarin0.1--Tavrin ");
    ASSERT_EQ(failures.size(), 1u);
    // rfind with position 0 finds the text at the very start or not at all, so this asks whether
    // the entry begins with the procedure's name.
    EXPECT_EQ(failures[0].rfind("Form_Load: ", 0), 0u) << failures[0];
    EXPECT_TRUE(toolkit::window_of(form)->get_visible()) << "the program goes on";
}

TEST_F(Forms, SplashStartsAloneWithItsDesign) {
    auto& splash = lumarin::Form2::instance();
    splash.show();
    EXPECT_EQ(splash.caption(), "Go to Lumarin--Mouse Move to  Picture ");
    // Asked through exists, because instance() would create the very form whose absence is
    // checked.
    EXPECT_FALSE((toolkit::DefaultInstance<lumarin::Form1>::exists()));
    EXPECT_TRUE(web.calls.empty()) << "no page before the hand-off";
    EXPECT_TRUE(splash.control("Image1").visible());
    EXPECT_EQ(splash.control("Label1").text(), "Go To Lumarin Mouse Move To Picture ");
}

TEST_F(Forms, SplashPointerRouting) {
    auto& splash = lumarin::Form2::instance();
    splash.show();
    const std::string title = splash.caption();

    // Over the banner: nothing at all.
    toolkit::route_pointer(splash, false, 100, 30);
    EXPECT_EQ(splash.caption(), title);
    // Over the right strip (x 600..605) and the bottom strip (y 480..482): the e-mail title.
    toolkit::route_pointer(splash, false, 603, 200);
    EXPECT_EQ(splash.caption(), lumarin::ContactEmailAddress);
    // The title is put back before each move or press; otherwise the address left by the first
    // strip would let the second pass without its procedure running.
    splash.set_caption(title);
    toolkit::route_pointer(splash, false, 300, 481);
    EXPECT_EQ(splash.caption(), lumarin::ContactEmailAddress);
    // Presses do nothing anywhere.
    splash.set_caption(title);
    // The second press is over the picture, where a move would hand off to the browser window. A
    // press there must leave that window uncreated.
    toolkit::route_pointer(splash, true, 603, 200);
    toolkit::route_pointer(splash, true, 300, 300);
    EXPECT_EQ(splash.caption(), title);
    EXPECT_FALSE((toolkit::DefaultInstance<lumarin::Form1>::exists()));
}

TEST_F(Forms, HandOffHidesPictureThenSplashThenShowsBrowserOnce) {
    auto& splash = lumarin::Form2::instance();
    splash.show();
    // At the moment the browser window loads, the picture and the splash are already hidden.
    bool splash_hidden_first = false, picture_hidden_first = false;
    // The order can be seen only from inside the browser window's load: once the hand-off is over,
    // picture and splash are hidden whichever went first. The fake's answer runs during that load
    // and notes both.
    web.answer = [&](const testing_support::Call&) {
        splash_hidden_first = !toolkit::window_of(splash)->get_visible();
        picture_hidden_first = !splash.control("Image1").visible();
        return toolkit::Value{};
    };
    // Fifty moves at x 300 to 304, so that successive events differ in position. The first makes
    // the hand-off; the other 49 still arrive at a hidden splash and must not navigate again.
    for (int i = 0; i < 50; ++i) toolkit::route_pointer(splash, false, 300 + i % 5, 300);

    // Must come before instance(), which would create the browser window if the hand-off had not.
    ASSERT_TRUE((toolkit::DefaultInstance<lumarin::Form1>::exists()));
    auto& browser = lumarin::Form1::instance();
    EXPECT_TRUE(picture_hidden_first);
    EXPECT_TRUE(splash_hidden_first);
    EXPECT_EQ(web.calls.size(), 1u) << "one hand-off however many events arrive";
    EXPECT_TRUE(toolkit::window_of(browser)->get_visible());
    EXPECT_EQ(browser.caption(), "Tavrin Ondrel");
    EXPECT_TRUE(splash.loaded()) << "hiding does not unload";
    EXPECT_FALSE(splash.control("Image1").visible());
    EXPECT_TRUE(failures.empty());
}

TEST_F(Forms, BrowserWindowDesign) {
    auto& form = lumarin::Form1::instance();
    form.show();
    // Allocations mean nothing until the widgets are mapped. The further 100 ms lets the layout
    // come to rest before it is measured.
    testing_support::pump_until([&] { return toolkit::widget_of(form, "Command1")->get_mapped(); });
    testing_support::pump_for(std::chrono::milliseconds(100));

    struct Place {
        const char* name;
        int x, y, width, height;
        const char* tooltip;
    };
    // Pixels. Neighbouring buttons overlap by one: Command1 covers x 0 to 64 and Command2 starts
    // at 64. Label1 starts at 480, under the right end of Command8, which reaches 488.
    const Place places[] = {
        {"Command1", 0, 0, 65, 73, "Back"},        {"Command2", 64, 0, 65, 73, "Forward"},
        {"Command3", 128, 0, 73, 73, "Stop"},      {"Command4", 200, 0, 73, 73, "Refresh"},
        {"Command6", 272, 0, 73, 73, "Youtube"},   {"Command7", 344, 0, 73, 73, "FaceBook"},
        {"Command8", 416, 0, 73, 73, "Home"},      {"Text1", 496, 0, 425, 41, "Type Url And Go!"},
        {"Command5", 928, 0, 81, 57, "Go!"},       {"Label1", 480, 40, 465, 25, ""},
    };
    for (const auto& p : places) {
        auto* widget = toolkit::widget_of(form, p.name);
        ASSERT_NE(widget, nullptr) << p.name;
        const auto a = widget->get_allocation();
        EXPECT_EQ(a.get_x(), p.x) << p.name;
        EXPECT_EQ(a.get_y(), p.y) << p.name;
        EXPECT_EQ(a.get_width(), p.width) << p.name;
        EXPECT_EQ(a.get_height(), p.height) << p.name;
        EXPECT_EQ(widget->get_tooltip_text(), p.tooltip) << p.name;
        // Text1 and Label1 are no buttons; the cast gives null for them and skips the checks.
        if (auto* button = dynamic_cast<Gtk::Button*>(widget)) {
            EXPECT_EQ(button->get_label(), "") << p.name << " shows no text";
            EXPECT_FALSE(button->has_default()) << p.name;
        }
    }
    EXPECT_EQ(toolkit::window_of(form)->get_focus(), toolkit::widget_of(form, "Command1")) << "focus starts on Command1";
    EXPECT_FALSE(toolkit::widget_of(form, "Label1")->get_can_focus());

    // Tab order, and the menu bar with its exact captions.
    auto* window = toolkit::window_of(form);
    // The window holds a box and the surface is its second child. The casts are asserted or used
    // at once, so another nesting of the containers ends the test here.
    auto* box = dynamic_cast<Gtk::Box*>(window->get_child());
    ASSERT_NE(box, nullptr);
    auto children = box->get_children();
    auto* surface = dynamic_cast<Gtk::Container*>(children.at(1));
    ASSERT_TRUE(surface->has_focus_chain());
    const auto chain = surface->get_focus_chain();
    std::vector<std::string> order;
    // The chain holds widgets, not names, so each is matched by its address against the design's
    // controls. The order is not the one on the screen: Command5, at the right end, comes before
    // Text1.
    for (auto* w : chain)
        for (const auto& c : form.design().controls)
            if (toolkit::widget_of(form, c.name) == w) order.push_back(c.name);
    EXPECT_EQ(order, (std::vector<std::string>{"Command1", "Command2", "Command3", "Command4", "Command5",
                                               "Text1", "Command6", "Command7", "Command8"}))
        << "then the web view, which the fake leaves out";
    // The focus is recorded with the containers leading to it, or the first Tab starts the walk
    // over on Command1.
    EXPECT_EQ(window->get_focus_child(), box);
    EXPECT_EQ(box->get_focus_child(), surface);
    EXPECT_EQ(surface->get_focus_child(), toolkit::widget_of(form, "Command1"));

    std::vector<std::string> captions;
    // Each menu becomes one line, its label, a colon and its items, such as "File: Open Save
    // close", so one comparison covers captions, grouping and order.
    for (const auto& menu : testing_support::walk_menus(*window)) {
        std::string caption = menu.menu->get_label() + ":";
        for (auto* item : menu.items) caption += " " + item->get_label();
        captions.push_back(caption);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"File: Open Save close", "Edit: Font Color form Back color",
                                                  "Tavrin Info: Cell # Email"}));

    // Restored (no window manager maximizes here), the client area is 4680 x 3090 twips.
    EXPECT_EQ(surface->get_allocated_width(), 312);
    EXPECT_EQ(surface->get_allocated_height(), 206);
}

}  // namespace
