// The web view before its first frame, seen on the screen.
#include <gtest/gtest.h>
#include <signal.h>

#include "browser_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BrowserSession;
using testing_support::eventually;
using testing_support::HttpServer;
using testing_support::Point;

const char* kDesignYellow = "#FFFF80";
const char* kWhite = "#FFFFFF";

// A start page that is asked for and never answered.
HttpServer::Response never_answered() {
    HttpServer::Response r;
    r.delay = 120s;
    return r;
}

struct Case {
    const char* name;
    bool engine_ready_first;  // the view is made in place, not joined into what stood in for it
    bool web_process_held;    // stopped: the view gets no frame of any page
};

class FirstPaint : public ::testing::TestWithParam<Case> {};

TEST_P(FirstPaint, WebViewIsWhiteUntilItsFirstFrame) {
    const auto& c = GetParam();
    BrowserSession session(never_answered());
    ASSERT_TRUE(session.launch());
    std::vector<pid_t> held;
    if (c.engine_ready_first) {
        // The engine starts a web process once it is ready and no view waits.
        ASSERT_TRUE(eventually([&] { return !testing_support::web_processes(session.program().pid()).empty(); }, 20s));
        if (c.web_process_held)
            for (pid_t pid : held = testing_support::web_processes(session.program().pid())) ::kill(pid, SIGSTOP);
    }
    const bool handed_off = session.hand_off();
    const auto resume = [&] {
        for (pid_t pid : held) ::kill(pid, SIGCONT);
    };
    if (!handed_off) resume();
    ASSERT_TRUE(handed_off);
    if (!c.web_process_held) EXPECT_TRUE(session.server().wait_for_count("/", 1, 20s)) << "the start page is asked for";
    const auto o = session.client();
    const int surface_top = session.first_row(o.x + 1200, o.y, kDesignYellow);
    // The web view's rectangle is (0, 64) 1017 x 665 on the surface: near its corners, and its
    // middle; the top ones clear of the load progress line along its top edge.
    const Point inside[] = {{o.x + 2, surface_top + 70},    {o.x + 1014, surface_top + 70},
                            {o.x + 500, surface_top + 400}, {o.x + 2, surface_top + 726},
                            {o.x + 1014, surface_top + 726}};
    EXPECT_GT(surface_top, o.y) << "no bare surface right of the layout";
    for (const auto& p : inside) EXPECT_EQ(session.pixel(p), kWhite) << p.x << "," << p.y;
    EXPECT_TRUE(session.pixel_stays(inside[2], kWhite, 2s)) << session.pixel(inside[2]);
    if (!c.web_process_held) EXPECT_EQ(session.server().count("/"), 1) << "still on its way";
    resume();
}

INSTANTIATE_TEST_SUITE_P(Views, FirstPaint,
                         ::testing::Values(Case{"JoinedWhenTheEngineIsReady", false, false},
                                           Case{"MadeInPlace", true, false},
                                           Case{"MadeInPlaceWithItsWebProcessHeld", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
