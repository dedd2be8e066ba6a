// A page's fullscreen in the real program under a window manager, seen on the screen.
#include <gtest/gtest.h>

#include "browser_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BrowserSession;
using testing_support::HttpServer;
using testing_support::Point;

const char* kDesignYellow = "#FFFF80";
const char* kGreen = "#00FF00";
const char* kRed = "#FF0000";

// Green, with a button at its corner that makes a red block fullscreen.
HttpServer::Response page() {
    // The red block starts as 100x100 at (0, 400) in the page, clear of every point sampled below,
    // so red at those points can only come from fullscreen.
    HttpServer::Response r;
    r.body = R"page(<!DOCTYPE html><html><head><title>page</title></head>
<body style="margin:0;background:#00ff00">
<button style="position:fixed;left:0;top:0;width:300px;height:300px"
  onclick="document.getElementById('v').requestFullscreen()">full</button>
<div id="v" style="background:#ff0000;width:100px;height:100px;margin-top:400px"></div>
</body></html>)page";
    return r;
}

TEST(Fullscreen, PageFillsTheScreenThenEscapePutsTheWindowBack) {
    BrowserSession session(page());
    ASSERT_TRUE(session.start());
    const auto o = session.client();
    // Column 1200 lies right of the 1017 pixel wide web view, so the first yellow row there marks
    // where the surface starts, below the menu bar.
    const int surface_top = session.first_row(o.x + 1200, o.y, kDesignYellow);
    ASSERT_GT(surface_top, o.y) << "no bare surface right of the layout";
    // in_view falls at (600, 436) in the page, on plain green; bare is outside the view, so it
    // turns red only when the page outgrows its rectangle.
    const Point in_view{o.x + 600, surface_top + 500}, bare{o.x + 1200, surface_top + 400},
        button{o.x + 30, surface_top + 30}, corner{1279, 1023}, top{0, 0};
    ASSERT_TRUE(session.pixel_becomes(in_view, kGreen, 20s)) << session.pixel(in_view) << "; " << session.what_shows();

    // The view begins 64 rows down the surface, so adding 150 each way hits the middle of the
    // 300x300 button.
    session.x().glide_to(o.x + 150, surface_top + 64 + 150);  // the page's button
    session.x().sh("xdotool click 1");
    EXPECT_TRUE(session.pixel_becomes(corner, kRed, 20s)) << session.pixel(corner) << "; " << session.what_shows();
    EXPECT_TRUE(session.pixel_becomes(top, kRed)) << "over the frame and the menu bar: " << session.pixel(top) << "; " << session.what_shows();
    EXPECT_EQ(session.pixel(bare), kRed);

    session.keys("Escape");
    // Yellow has to return here first: green in the view alone would not show that the page had
    // shrunk back.
    EXPECT_TRUE(session.pixel_becomes(bare, kDesignYellow, 20s)) << session.pixel(bare) << "; " << session.what_shows();
    EXPECT_TRUE(session.pixel_becomes(in_view, kGreen)) << session.pixel(in_view) << "; " << session.what_shows();
    EXPECT_NE(session.pixel(button), kGreen) << "the back button is back";
    EXPECT_TRUE(session.program().running());
}

}  // namespace
