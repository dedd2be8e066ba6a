#pragma once

// The real program on its own X display with a window manager, handed off to its browser window
// (maximized, so the bare surface shows right of and below the layout), driven with xdotool.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "http_server.h"
#include "processes.h"
#include "x_session.h"

namespace testing_support {

using namespace std::chrono_literals;

struct Point {
    int x = 0;
    int y = 0;
};

class BrowserSession {
public:
    explicit BrowserSession(HttpServer::Response start_page = {}) : x_(true), server_(LUMARIN_TEST_PORT) {
        server_.route("/", std::move(start_page));
    }

    // Starts the program and moves onto the splash picture; false if the browser window does not
    // come up maximized. `environment` adds to or replaces the program's environment; with a
    // path, the program's standard error goes into that file.
    bool start(const std::vector<std::string>& environment = {}, const std::string& stderr_path = "") {
        return launch(environment, stderr_path) && hand_off();
    }

    // Starts the program; false if its splash window does not come up.
    bool launch(const std::vector<std::string>& environment = {}, const std::string& stderr_path = "") {
        std::vector<std::string> env{"DISPLAY=" + x_.display()};
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<std::string> argv{LUMARIN_E2E_PROGRAM};
        if (!stderr_path.empty()) argv = {"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", LUMARIN_E2E_PROGRAM, stderr_path};
        program_.emplace(argv, env);
        if (x_.wait_window("^Go to Lumarin", 20s)) return true;
        return failed("no splash window 20 s after the start");
    }

    // Moves onto the splash picture; false if the browser window does not come up maximized.
    bool hand_off() {
        // The splash picture's middle; its client area sits at (249, 143).
        x_.glide_to(249 + 300, 143 + 300);
        const auto browser = x_.wait_window("^Tavrin Ondrel$", 20s);
        if (!browser) return failed("no browser window 20 s after the pointer moved onto the splash");
        window_ = *browser;
        if (!eventually([&] { return client_size().x >= 1200; }, 10s))
            return failed("the browser window is not maximized 10 s after it showed");
        client_ = client_origin();
        activate(window_);
        return true;
    }

    XSession& x() { return x_; }
    HttpServer& server() { return server_; }
    Process& program() { return *program_; }
    const std::string& window() const { return window_; }
    Point client() const { return client_; }

    // Key names as xdotool takes them, typed to whichever window has the focus, one by one.
    void keys(const std::string& names) const { x_.sh("xdotool key --delay 80 " + names); }
    void type(const std::string& text) const { x_.sh("xdotool type --delay 40 '" + text + "'"); }
    void activate(const std::string& window) const { x_.sh("xdotool windowactivate --sync " + window + " 2>/dev/null"); }

    // The browser window's title; and the same, or nullopt where it cannot be read.
    std::string title() const { return x_.window_name(window_); }
    std::optional<std::string> title_if_ok() const { return x_.window_name_if_ok(window_); }

    // "#RRGGBB" of the screen pixel at p.
    std::string pixel(Point p) const { return x_.pixel(p.x, p.y).value_or(""); }
    bool pixel_becomes(Point p, const std::string& rgb, std::chrono::milliseconds timeout = 10s) const {
        return eventually([&] { return pixel(p) == rgb; }, timeout);
    }
    // The pixel keeps its colour for a while: for things that must not happen.
    bool pixel_stays(Point p, const std::string& rgb, std::chrono::milliseconds duration = 1500ms) const {
        const auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until)
            if (pixel(p) != rgb) return false;
        return pixel(p) == rgb;
    }

    // The first row at or below y in column x whose pixel is rgb, looking down at most `rows`; -1 if none.
    int first_row(int x, int y, const std::string& rgb, int rows = 120) const {
        std::istringstream out(x_.sh("import -window root -crop 1x" + std::to_string(rows) + "+" + std::to_string(x) +
                                     "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null"));
        for (std::string line; std::getline(out, line);) {
            int col = 0, row = 0;
            if (std::sscanf(line.c_str(), "%d,%d:", &col, &row) != 2) continue;
            if (line.find(rgb) != std::string::npos) return y + row;
        }
        return -1;
    }

    // Waits until no visible window has a title matching the expression.
    bool window_gone(const std::string& title_regex, std::chrono::milliseconds timeout = 10s) const {
        return eventually([&] { return !x_.wait_window(title_regex, 0ms); }, timeout);
    }

    // Processes of the program's process group that are still alive: the program and its engine.
    std::vector<pid_t> live_processes() const {
        if (!program_) return {};
        return live_group_members(program_->pid());
    }

    // For a failure: what the screen shows, kept as a picture in the test's working folder (named
    // after the test), and the windows' titles.
    std::string what_shows() const {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        static int shot = 0;
        const std::string name = std::string(test ? test->test_suite_name() : "test") + "." +
                                 (test ? test->name() : "") + "-" + std::to_string(++shot) + ".png";
        const auto path = std::filesystem::absolute(name).string();
        x_.screenshot(path);
        std::string shown = "the screen is in " + (std::filesystem::exists(path) ? path : "no picture (import failed)");
        shown += "; browser window titled \"" + title() + "\"";
        return shown;
    }

private:
    // Says which step failed, and what the screen held then.
    bool failed(const std::string& step) {
        std::ostringstream what;
        what << "browser session on " << x_.display() << ": " << step << "; program ";
        if (!program_)
            what << "not started";
        else if (const auto status = program_->wait(0ms))
            what << "ended with status " << *status;
        else
            what << "running";
        if (const std::string server = x_.server_check(); !server.empty()) {
            ADD_FAILURE() << what.str() << "; X server: " << server;
            return false;
        }
        what << "; visible windows:";
        std::istringstream ids(x_.sh("xdotool search --onlyvisible --name '' 2>/dev/null"));
        for (std::string id; ids >> id;) {
            const auto geometry = x_.sh("xwininfo -id " + id + " 2>/dev/null");
            what << " [" << x_.window_name(id) << " " << field(geometry, "Width:") << "x" << field(geometry, "Height:")
                 << "]";
        }
        what << "; X server: its own";
        what << "; window manager: " << (x_.sh_status("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window") == 0
                                             ? "running"
                                             : "none");
        what << "; " << what_shows();
        ADD_FAILURE() << what.str();
        return false;
    }

    Point client_size() const {
        const auto geometry = x_.sh("xwininfo -id " + window_ + " 2>/dev/null");
        return {field(geometry, "Width:"), field(geometry, "Height:")};
    }
    Point client_origin() const {
        const auto geometry = x_.sh("xwininfo -id " + window_ + " 2>/dev/null");
        return {field(geometry, "Absolute upper-left X:"), field(geometry, "Absolute upper-left Y:")};
    }
    static int field(const std::string& text, const std::string& name) {
        const auto at = text.find(name);
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size());
    }

    XSession x_;
    HttpServer server_;
    std::optional<Process> program_;
    std::string window_;
    Point client_;
};

}  // namespace testing_support
