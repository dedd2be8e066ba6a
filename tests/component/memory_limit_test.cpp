// A page that takes memory without end has its web process ended, and the view says so, while
// the program goes on. Small limits for this test program: a hog is ended near 300-800 MiB, and a
// guard of the test's own ends any web process of it above 1 GiB, whatever the component does.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "processes.h"
#include "toolkit/dispatch.h"
#include "web_memory.h"
#include "web_view_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::pump_until;
namespace ids = toolkit::web_view;

// Before anything prepares the engine, whichever test runs first.
const bool small_limits = [] {
    toolkit::tunables().web_memory_limits = {{.limit_mib = 256, .ceiling_mib = 768, .poll_seconds = 1}};
    return true;
}();

constexpr std::uint64_t kGuardBytes = 1024ull * 1024 * 1024;

// Every 20 ms, SIGKILLs any web process below this test program whose resident size passes the
// guard; remembers that it had to.
class Guard {
public:
    Guard() : thread_([this] { run(); }) {}
    ~Guard() {
        stop_ = true;
        thread_.join();
    }
    bool fired() const { return fired_; }

private:
    static std::vector<pid_t> descendants(pid_t pid) {
        std::vector<pid_t> found;
        std::error_code error;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
            std::ifstream in(task.path() / "children");
            for (pid_t child; in >> child;) {
                found.push_back(child);
                for (pid_t below : descendants(child)) found.push_back(below);
            }
        }
        return found;
    }
    void run() {
        const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        while (!stop_) {
            for (pid_t pid : descendants(::getpid())) {
                std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
                std::uint64_t size = 0, resident = 0;
                if (statm >> size >> resident && resident * page > kGuardBytes) {
                    ::kill(pid, SIGKILL);
                    fired_ = true;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    std::atomic<bool> stop_{false}, fired_{false};
    std::thread thread_;
};

HttpServer::Response script_page(const std::string& script) {
    return testing_support::titled_page("hog", "<script>" + script + "</script>");
}

class MemoryLimit : public testing_support::WebViewFixture {};

TEST_F(MemoryLimit, AHogIsEndedWithTheNoticeAndTheNextNavigationWorks) {
    ASSERT_TRUE(small_limits);
    ASSERT_EQ(toolkit::web_memory_limits().limit_mib, 256u);
    server.route("/after", testing_support::titled_page("after"));
    // 8 MiB every 100 ms: the engine's own measurement, once a second, finds it above its limit
    // long before the watch's ceiling, even on a busy machine.
    server.route("/steps", script_page("let keep = []; (function step() { keep.push(new Uint8Array(8 << 20).fill(1)); "
                                       "setTimeout(step, 100); })();"));
    // Never gives the engine's measurement a turn: only the component's watch can end it.
    server.route("/loop", script_page("let keep = []; for (;;) keep.push(new Uint8Array(1 << 20).fill(1));"));

    Guard guard;
    std::vector<WebKitWebProcessTerminationReason> reasons;
    g_signal_connect(browser.view(), "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
                         static_cast<decltype(reasons)*>(data)->push_back(reason);
                     }),
                     &reasons);
    const struct {
        const char* path;
        WebKitWebProcessTerminationReason ended_as;
    } cases[] = {
        {"/steps", WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT},  // by the engine
        {"/loop", WEBKIT_WEB_PROCESS_CRASHED},                 // by the component's watch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        reasons.clear();
        call(ids::Navigate, {server.address() + c.path});
        ASSERT_TRUE(pump_until([&] { return !reasons.empty() && title() == "Page stopped"; }, 60s)) << title();
        EXPECT_EQ(reasons, std::vector{c.ended_as});
        EXPECT_NE(page_text().find("This page used too much memory"), std::string::npos) << page_text();
        call(ids::Navigate, {server.address() + "/after"});
        EXPECT_TRUE(pump_until([&] { return title() == "after"; }, 20s)) << title();
    }
    // A crash right after the watch ended a process is told as a crash.
    reasons.clear();
    const auto processes = testing_support::web_processes(::getpid());
    ASSERT_FALSE(processes.empty());
    for (pid_t pid : processes) ::kill(pid, SIGKILL);
    ASSERT_TRUE(pump_until([&] { return !reasons.empty() && title() == "Page stopped"; }, 60s)) << title();
    EXPECT_EQ(reasons, std::vector{WEBKIT_WEB_PROCESS_CRASHED});
    EXPECT_NE(page_text().find("This page stopped unexpectedly"), std::string::npos) << page_text();
    EXPECT_FALSE(guard.fired()) << "a web process passed 1 GiB";
}

}  // namespace
