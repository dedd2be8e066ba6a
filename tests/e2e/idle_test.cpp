// With a page loaded and no input, the program sleeps: its main thread wakes seldom.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "browser_session.h"
#include "read_text.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BrowserSession;
using testing_support::HttpServer;

// Voluntary and involuntary context switches of one thread so far.
long switches(pid_t pid, pid_t thread) {
    std::istringstream status(testing_support::read_text("/proc/" + std::to_string(pid) + "/task/" +
                                                         std::to_string(thread) + "/status"));
    long total = 0;
    for (std::string line; std::getline(status, line);)
        if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
    return total;
}

TEST(Idle, WithAPageLoadedTheMainThreadWakesLessThanTwiceASecond) {
    HttpServer::Response page;
    page.body =
        "<!DOCTYPE html><html><head><title>still</title></head>"
        "<body style=\"margin:0\"><div style=\"width:400px;height:300px;background:#2040c0\"></div></body></html>";
    BrowserSession session(page);
    ASSERT_TRUE(session.start());
    const auto o = session.client();
    // The web view sits at (0, 64) on the surface, which starts below the menu bar.
    const int surface_top = session.first_row(o.x + 1200, o.y, "#FFFF80");
    ASSERT_GT(surface_top, o.y) << "no bare surface right of the layout";
    ASSERT_TRUE(session.pixel_becomes({o.x + 100, surface_top + 64 + 100}, "#2040C0", 30s)) << "the page never showed; " << session.what_shows();

    const pid_t pid = session.program().pid();
    constexpr auto window = 15s;
    const long before = switches(pid, pid);
    std::this_thread::sleep_for(window);
    const long woken = switches(pid, pid) - before;
    ASSERT_TRUE(session.program().running());
    // A timer four times a second would give 60.
    EXPECT_LT(woken, 30) << woken << " wake-ups in " << window.count() << " s";
}

}  // namespace
