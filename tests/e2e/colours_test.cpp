// The colour command and the bare surface's pointer procedures in the real browser window, seen
// on the screen.
#include <gtest/gtest.h>

#include "browser_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BrowserSession;
using testing_support::Point;

const char* kDesignYellow = "#FFFF80";  // 0x0080FFFF
const char* kRed = "#FF0000";
const char* kBlack = "#000000";

class Colours : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.start());
        // The surface starts below the menu bar: the first row of the design background at the far right.
        surface_top = session.first_row(session.client().x + 1200, session.client().y, kDesignYellow);
        ASSERT_GT(surface_top, session.client().y) << "no bare surface right of the layout";
        park();
    }

    // Surface pixels to screen pixels.
    Point at(int x, int y) const { return {session.client().x + x, surface_top + y}; }

    // The pointer rests over the web view, away from where dialogs and menus open.
    void park() { session.x().glide_to(at(200, 500).x, at(200, 500).y); }

    // Edit, "form Back color", then the picker's own editor: its colour entry takes the value,
    // and Select confirms it. `meanwhile` runs while the picker is up.
    void choose_background(const std::string& hex, const std::function<void()>& meanwhile = {}) {
        session.keys("F10 Right Down Down Return");
        const auto picker = session.x().wait_window("^Color$", 20s);
        ASSERT_TRUE(picker) << "the colour picker opens";
        session.activate(*picker);
        session.keys("shift+F10 Return");  // Customize the focused swatch
        session.keys("Tab");               // into the colour entry, its text selected
        session.type(hex);
        session.keys("Return");
        if (meanwhile) meanwhile();
        session.keys("alt+s");
        ASSERT_TRUE(session.window_gone("^Color$")) << "Select confirms the picker";
    }

    BrowserSession session;
    int surface_top = 0;
};

TEST_F(Colours, ChosenBackgroundShowsOnTheBareSurfaceUntilThePointerMovesOrPressesThere) {
    const Point right = at(1150, 400), below = at(500, 850);
    EXPECT_EQ(session.pixel(right), kDesignYellow);
    EXPECT_EQ(session.pixel(below), kDesignYellow);

    choose_background(kRed);
    EXPECT_TRUE(session.pixel_becomes(right, kRed)) << session.pixel(right) << "; " << session.what_shows();
    EXPECT_EQ(session.pixel(below), kRed);

    // Over the web view, every button, the address box, the label and the menu bar: it stays.
    const Point over_controls[] = {
        at(300, 300), at(900, 700), at(30, 30),  at(95, 30),  at(165, 30), at(235, 30),
        at(310, 30),  at(380, 30),  at(450, 30), at(965, 25), at(700, 20), at(600, 52),
        at(800, 52),  at(40, -12),  at(600, -12),
    };
    for (const auto& p : over_controls) session.x().glide_to(p.x, p.y);
    // Presses over the label, the address box, the web view and the stop button: the same.
    for (const auto& p : {at(520, 55), at(700, 20), at(300, 300), at(165, 30)}) {
        session.x().glide_to(p.x, p.y);
        session.x().sh("xdotool click 1");
    }
    park();
    EXPECT_TRUE(session.pixel_stays(right, kRed)) << "turned " << session.pixel(right);

    // Onto the bare surface: black at once.
    session.x().glide_to(at(1100, 300).x, at(1100, 300).y);
    EXPECT_TRUE(session.pixel_becomes(right, kBlack)) << session.pixel(right) << "; " << session.what_shows();
    EXPECT_EQ(session.pixel(below), kBlack);
    park();

    // The pointer goes to the bare surface while the picker holds the window: nothing runs
    // then, so red shows; a press there without moving turns it black.
    const Point rest = at(1150, 700);
    choose_background(kRed, [&] { session.x().glide_to(rest.x, rest.y); });
    EXPECT_TRUE(session.pixel_becomes(right, kRed)) << session.pixel(right) << "; " << session.what_shows();
    EXPECT_TRUE(session.pixel_stays(right, kRed, 500ms));
    session.x().sh("xdotool click 1");
    EXPECT_TRUE(session.pixel_becomes(right, kBlack)) << session.pixel(right) << "; " << session.what_shows();
    EXPECT_TRUE(session.program().running());
}

}  // namespace
