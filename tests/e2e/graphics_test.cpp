// Drawing with GL in a page, also where the machine has no graphics device (the engine draws on
// its CPU path there).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BrowserSession;
using testing_support::HttpServer;
using testing_support::Point;

const char* kDesignYellow = "#FFFF80";
const char* kGreen = "#00FF00";

// A canvas over the whole view, cleared to green through WebGL; a page without WebGL shows red.
HttpServer::Response webgl_page() {
    HttpServer::Response r;
    r.body = R"(<!DOCTYPE html><html><head><title>gl</title></head>
<body style="margin:0;background:#f00">
<canvas id="c" style="position:fixed;left:0;top:0;width:100%;height:100%"></canvas>
<script>
const gl = document.getElementById("c").getContext("webgl");
if (gl) { gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); }
</script></body></html>)";
    return r;
}

class Graphics : public ::testing::Test {
protected:
    // Starts the program on the WebGL page and waits for the view to show it.
    void show_webgl_page() {
        ASSERT_TRUE(session.start());
        ASSERT_TRUE(session.server().wait_for_count("/", 1, 20s)) << "the start page is asked for";
        const auto o = session.client();
        const int surface_top = session.first_row(o.x + 1200, o.y, kDesignYellow);
        ASSERT_GT(surface_top, o.y) << "no bare surface right of the layout";
        // The middle of the web view, (0, 64) 1017 x 665 on the surface.
        const Point middle{o.x + 500, surface_top + 400};
        ASSERT_TRUE(session.pixel_becomes(middle, kGreen, 20s)) << session.pixel(middle) << "; " << session.what_shows();
    }

    BrowserSession session{webgl_page()};
};

TEST_F(Graphics, AWebGlCanvasDraws) { show_webgl_page(); }

}  // namespace
