#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "x_session.h"

namespace testing_support {

// A private Weston compositor on its headless backend for one test, with a runtime folder and
// socket of its own, and optionally its Xwayland. It has no seat: nothing can be typed or
// pointed at, only looked at, through its debug streams.
class WestonSession {
public:
    explicit WestonSession(bool xwayland = false);
    ~WestonSession();

    // What a program needs to be this compositor's client, as Process overrides.
    std::vector<std::string> client_env() const;
    // Xwayland's X display (":N"), once the compositor has made it.
    const std::string& x_display() const { return x_display_; }
    // The compositor's scene graph: every mapped surface, with its client's PID and its title.
    std::string scene_graph() const;
    // What Weston's X window manager has seen of X clients since the start (with Xwayland).
    std::string window_manager_log() const;

private:
    std::filesystem::path runtime_dir_;
    std::optional<Process> weston_;
    std::optional<Process> wm_log_;
    std::string x_display_;
};

}  // namespace testing_support
