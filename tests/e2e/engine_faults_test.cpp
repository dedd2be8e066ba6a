// The engine's processes killed under the real program: it stays up, the view says what happened
// where a page was lost, and the next go shows the page asked for.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <vector>

#include "browser_session.h"
#include "processes.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BrowserSession;
using testing_support::HttpServer;
using testing_support::Point;

const char* kDesignYellow = "#FFFF80";
const char* kTarget = "#00FF00";  // the page gone to afterwards
const char* kNotice = "#EEEEEC";  // the component's notice of a stopped page

HttpServer::Response coloured(const std::string& colour) {
    HttpServer::Response r;
    r.body = "<!DOCTYPE html><html><head><title>target</title></head><body style=\"background:" + colour +
             "\">target</body></html>";
    return r;
}

// One run of the real program, handed off to its browser window.
class ProgramRun {
public:
    ProgramRun() {
        HttpServer::Response slow = coloured("#0000FF");
        slow.delay = 15s;
        session.server().route("/slow", slow);
        session.server().route("/target", coloured(kTarget));
    }
    bool start() {
        if (!session.start() || !session.server().wait_for_count("/", 1, 20s)) return false;
        surface_top = session.first_row(session.client().x + 1200, session.client().y, kDesignYellow);
        if (surface_top <= session.client().y) return false;
        page_shown();
        return true;
    }

    // A page has shown: the web processes there now have loaded it, or another before it. One the
    // engine starts later may still be launching, and one killed then takes the program down.
    void page_shown() { loaded = testing_support::web_processes(session.program().pid()); }

    Point at(int x, int y) const { return {session.client().x + x, surface_top + y}; }
    Point in_view() const { return at(500, 400); }

    // Types the address into the box and presses go.
    void go(const std::string& path) {
        const Point box = at(496 + 300, 20), button = at(928 + 40, 28);
        session.x().sh("xdotool mousemove " + std::to_string(box.x) + " " + std::to_string(box.y) + " click 1");
        session.keys("ctrl+a BackSpace");
        session.type("127.0.0.1:" + std::to_string(LUMARIN_TEST_PORT) + path);
        session.x().sh("xdotool mousemove " + std::to_string(button.x) + " " + std::to_string(button.y) + " click 1");
    }

    // Kills every engine process of that program under ours, of the web processes those that have
    // loaded a page; false if there was none.
    bool kill_all(const std::string& program) {
        auto victims = testing_support::engine_processes(session.program().pid(), program);
        if (program == "WebKitWebProcess")
            std::erase_if(victims, [&](pid_t pid) { return std::find(loaded.begin(), loaded.end(), pid) == loaded.end(); });
        for (pid_t pid : victims) ::kill(pid, SIGKILL);
        return !victims.empty();
    }

    BrowserSession session;
    int surface_top = 0;
    std::vector<pid_t> loaded;
};

TEST(EngineFaults, TheProgramStaysUpAndTheNextGoShowsThePageAskedFor) {
    enum class Moment { Idle, MidLoad, OpenDialogUp };
    const struct {
        const char* what;
        const char* victim;
        Moment moment;
        int times;
        bool notice;  // a page was lost: the component's notice stands in for it
    } faults[] = {
        {"network process, idle", "WebKitNetworkProcess", Moment::Idle, 1, false},
        {"network process, mid-load", "WebKitNetworkProcess", Moment::MidLoad, 1, true},
        {"web process, once", "WebKitWebProcess", Moment::Idle, 1, true},
        {"web process, twice", "WebKitWebProcess", Moment::Idle, 2, true},
        {"web process, with the Open dialog up", "WebKitWebProcess", Moment::OpenDialogUp, 1, true},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        ProgramRun run;
        ASSERT_TRUE(run.start());
        auto& session = run.session;
        for (int round = 1; round <= fault.times; ++round) {
            SCOPED_TRACE("kill " + std::to_string(round));
            std::optional<std::string> dialog;
            if (fault.moment == Moment::MidLoad) {
                const int before = session.server().count("/slow");
                run.go("/slow");
                ASSERT_TRUE(session.server().wait_for_count("/slow", before + 1, 20s));
            } else if (fault.moment == Moment::OpenDialogUp) {
                session.keys("F10 Down Return");
                ASSERT_TRUE(dialog = session.x().wait_window("^Open$", 20s));
            }
            ASSERT_TRUE(run.kill_all(fault.victim));
            if (dialog) {  // it covers the view
                session.activate(*dialog);
                session.keys("Escape");
                ASSERT_TRUE(session.window_gone("^Open$"));
            }
            if (fault.notice) {
                EXPECT_TRUE(session.pixel_becomes(run.in_view(), kNotice, 20s)) << session.pixel(run.in_view()) << "; " << session.what_shows();
            }
            const int before = session.server().count("/target");
            run.go("/target");
            EXPECT_TRUE(session.server().wait_for_count("/target", before + 1, 20s));
            EXPECT_TRUE(session.pixel_becomes(run.in_view(), kTarget, 20s)) << session.pixel(run.in_view()) << "; " << session.what_shows();
            run.page_shown();
            EXPECT_TRUE(session.program().running());
        }
    }
}

}  // namespace
