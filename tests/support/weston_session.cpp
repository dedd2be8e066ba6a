#include "weston_session.h"

#include <stdlib.h>

#include <stdexcept>

#include "read_text.h"

namespace testing_support {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

WestonSession::WestonSession(bool xwayland) {
    char dir[] = "/tmp/lumarin-weston-XXXXXX";  // mode 0700, as a runtime folder must be
    if (!::mkdtemp(dir)) throw std::runtime_error("mkdtemp");
    runtime_dir_ = dir;
    const auto log = runtime_dir_ / "weston.log";
    std::vector<std::string> argv{"/usr/bin/weston", "--backend=headless-backend.so", "--socket=wayland-0",
                                  "--width=1280", "--height=1024", "--idle-time=0", "--debug",
                                  "--log=" + log.string()};
    if (xwayland) argv.push_back("--xwayland");
    weston_.emplace(argv, std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime_dir_.string(), "WAYLAND_DISPLAY",
                                                   "WAYLAND_SOCKET", "DISPLAY"});
    if (!eventually([&] { return fs::exists(runtime_dir_ / "wayland-0"); }, 20s))
        throw std::runtime_error("Weston did not start: " + read_text(log));
    if (!xwayland) return;

    const std::string listening = "xserver listening on display ";
    std::string said;
    if (!eventually([&] { return (said = read_text(log)).find(listening) != std::string::npos; }, 20s))
        throw std::runtime_error("Weston started no Xwayland: " + said);
    const auto at = said.find(listening) + listening.size();
    x_display_ = said.substr(at, said.find_first_of(" \n", at) - at);

    // The window manager's stream shows only what happens once it is read; the scene graph, asked
    // for after it on the same connection, answers at once and so says when reading has begun.
    const auto wm_log = runtime_dir_ / "window-manager.log";
    wm_log_.emplace(std::vector<std::string>{"/usr/bin/weston-debug", "-o", wm_log.string(), "xwm-wm-x11",
                                             "scene-graph"},
                    client_env());
    if (!eventually([&] { return read_text(wm_log).find("Weston scene graph") != std::string::npos; }, 20s))
        throw std::runtime_error("Weston's debug streams do not answer");
}

WestonSession::~WestonSession() {
    wm_log_.reset();
    // A compositor that ends on its own removes its X display's lock and socket.
    if (weston_) weston_->terminate(5s);
    std::error_code ignored;
    fs::remove_all(runtime_dir_, ignored);
}

std::vector<std::string> WestonSession::client_env() const {
    return {"XDG_RUNTIME_DIR=" + runtime_dir_.string(), "WAYLAND_DISPLAY=wayland-0"};
}

std::string WestonSession::scene_graph() const {
    return command_output("XDG_RUNTIME_DIR='" + runtime_dir_.string() +
                          "' WAYLAND_DISPLAY=wayland-0 timeout 10 /usr/bin/weston-debug scene-graph 2>&1");
}

std::string WestonSession::window_manager_log() const { return read_text(runtime_dir_ / "window-manager.log"); }

}  // namespace testing_support
