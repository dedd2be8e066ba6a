#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A child process with its own environment; killed with its process group when dropped.
class Process {
public:
    // Each override is NAME=value, or a bare NAME that the child does not get at all.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env_overrides);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Exit status (or 128 + signal), or nullopt if still running after the timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    void kill();
    // Asks the process group to end (SIGTERM), so that it can clean up; kills it after the timeout.
    void terminate(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A private X display (Xvfb), optionally with a window manager, for one test. Its display is
// one that its own Xvfb took and answers on, or the session is not made.
class XSession {
public:
    explicit XSession(bool window_manager = false, const std::string& screen = "1280x1024x24");
    // An X display that something else runs, such as a compositor's Xwayland.
    static XSession on_display(const std::string& display);
    ~XSession();

    const std::string& display() const { return display_; }
    // Why the display is no longer this session's own (its Xvfb ended, or another process
    // answers on its sockets); empty while it is, and for a display that something else runs.
    std::string server_check() const;
    // Throws with that reason: every command on the display checks first.
    void check_server() const;
    // Runs a shell command on this display; returns its standard output.
    std::string sh(const std::string& command) const;
    // Its standard output if it ended with status 0, else nullopt.
    std::optional<std::string> sh_if_ok(const std::string& command) const;
    // "#RRGGBB" of the screen pixel at (x, y), or nullopt if the screen cannot be read.
    std::optional<std::string> pixel(int x, int y) const;
    int sh_status(const std::string& command) const;
    // The first window whose title matches the regular expression, waiting up to the timeout.
    std::optional<std::string> wait_window(const std::string& title_regex,
                                           std::chrono::milliseconds timeout) const;
    // A window's title; empty also where it cannot be read.
    std::string window_name(const std::string& window) const;
    // A window's title, or nullopt where it cannot be read (no such window, no xdotool): what a
    // check for an empty title reads.
    std::optional<std::string> window_name_if_ok(const std::string& window) const;
    // Moves the pointer in a short glide of a few steps ending at (x, y), in screen pixels.
    void glide_to(int x, int y) const;
    std::string screenshot(const std::string& path) const;
    // The pid of its Xvfb; -1 for a display that something else runs.
    pid_t server_pid() const { return xvfb_ ? xvfb_->pid() : -1; }

private:
    struct Attach {};
    XSession(Attach, const std::string& display) : display_(display) {}
    // Display numbers the sessions claim from on: clear of a desktop's own servers.
    static constexpr int kFirstDisplay = 20;
    std::unique_ptr<Process> xvfb_;
    std::optional<Process> wm_;
    std::string display_;
    int number_ = -1;  // the display number whose lock file is ours
};

// Why the X display (":N") is not served by the process `server` on both of its sockets; empty
// when it is.
std::string display_served_by(const std::string& display, pid_t server);

// Runs a shell command and returns its standard output.
std::string command_output(const std::string& command);
// Its standard output if it ended with status 0, else nullopt.
std::optional<std::string> command_output_if_ok(const std::string& command);

// Polls pred every 20 ms until it holds or the timeout passes.
bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

}  // namespace testing_support
