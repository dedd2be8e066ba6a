// The real program under a Wayland compositor (Weston, headless): natively, and on the X11 path
// through its Xwayland. Weston has no seat here, so the tests look and do not touch: the splash
// window, and the web process that the engine starts while the splash shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "processes.h"
#include "read_text.h"
#include "sandbox.h"
#include "weston_session.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::eventually;
using testing_support::Process;
using testing_support::read_text;
using testing_support::WestonSession;
using testing_support::web_processes;
using testing_support::XSession;

const std::string kSplashTitle = "Go to Lumarin--Mouse Move to  Picture ";

// The scene graph's line for a mapped surface with this title, or "".
std::string view_line(const std::string& scene, const std::string& title) {
    std::istringstream lines(scene);
    for (std::string line; std::getline(lines, line);)
        if (line.find("top-level window '" + title + "'") != std::string::npos) return line;
    return "";
}

std::vector<pid_t> wait_for_web_processes(pid_t program) {
    std::vector<pid_t> found;
    eventually([&] { return !(found = web_processes(program)).empty(); }, 30s);
    return found;
}

// What a web process could reach an X server through: DISPLAY, the sockets' folder in its own
// view of the files, and X connections among its network namespace's sockets.
struct XReach {
    bool display = false, socket_folder = false, connection = false;
};

XReach x_reach(pid_t pid) {
    const auto proc = fs::path("/proc") / std::to_string(pid);
    XReach reach;
    std::istringstream env(read_text(proc / "environ"));
    for (std::string entry; std::getline(env, entry, '\0');)
        if (entry.rfind("DISPLAY=", 0) == 0) reach.display = true;
    std::error_code ec;
    reach.socket_folder = fs::exists(proc / "root/tmp/.X11-unix", ec);
    reach.connection = read_text(proc / "net/unix").find("/.X11-unix/") != std::string::npos;
    return reach;
}

// The program as a client of this compositor alone: no X display to fall back on.
std::vector<std::string> wayland_only(const WestonSession& weston) {
    auto env = weston.client_env();
    env.insert(env.end(), {"DISPLAY", "GDK_BACKEND"});
    return env;
}

TEST(Wayland, WithoutAnXDisplayTheSplashMapsNatively) {
    WestonSession weston;
    Process program({LUMARIN_E2E_PROGRAM}, wayland_only(weston));

    // Mapped as the program's own Wayland window, named by its application id.
    std::string view;
    EXPECT_TRUE(eventually([&] { return !(view = view_line(weston.scene_graph(), kSplashTitle)).empty(); }, 30s))
        << weston.scene_graph();
    EXPECT_NE(view.find("role xdg_toplevel, PID " + std::to_string(program.pid()) + ","), std::string::npos) << view;
    EXPECT_NE(view.find("' of lumarin"), std::string::npos) << view;
    EXPECT_TRUE(program.running());
}

TEST(Wayland, OnWaylandTheSandboxedWebProcessCannotReachAnyXServer) {
    // Without the engine's sandbox the web process shares the program's view of everything.
    if (const auto sandbox = toolkit::probe_sandbox(); !sandbox.usable) GTEST_SKIP() << sandbox.reason;
    WestonSession weston;
    Process program({LUMARIN_E2E_PROGRAM}, wayland_only(weston));

    const auto processes = wait_for_web_processes(program.pid());
    ASSERT_FALSE(processes.empty()) << "the engine starts its web process while the splash shows";
    for (const pid_t pid : processes) {
        const auto reach = x_reach(pid);
        EXPECT_FALSE(reach.display) << pid;
        EXPECT_FALSE(reach.socket_folder) << pid;
        EXPECT_FALSE(reach.connection) << pid;
    }
    EXPECT_TRUE(program.running());
}

TEST(Wayland, ThroughXwaylandTheX11PathAsksForTheSplashsDesignedPlace) {
    WestonSession weston(true);
    auto env = weston.client_env();
    env.insert(env.end(), {"DISPLAY=" + weston.x_display(), "GDK_BACKEND=x11"});
    Process program({LUMARIN_E2E_PROGRAM}, env);
    const auto x = XSession::on_display(weston.x_display());

    const auto splash = x.wait_window("^Go to Lumarin", 30s);
    ASSERT_TRUE(splash) << "the splash is an X window on Xwayland's display";
    EXPECT_EQ(x.window_name(*splash), kSplashTitle);
    const auto geometry = x.sh("xdotool getwindowgeometry " + *splash);
    EXPECT_NE(geometry.find("Geometry: 606x483"), std::string::npos) << geometry;
    const auto hints = x.sh("xprop -id " + *splash + " WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("window gravity: Static"), std::string::npos) << "placed by its client area: " << hints;
    // Weston's window manager places X windows itself (it honours no position a client asks
    // for once the window exists), so what is checked is that the program asks for its place.
    const auto request = "XCB_CONFIGURE_REQUEST (window " + *splash + ") 249,143 @ 606x483";
    EXPECT_TRUE(eventually([&] { return weston.window_manager_log().find(request) != std::string::npos; }, 10s))
        << weston.window_manager_log();
    std::string view;
    ASSERT_TRUE(eventually([&] { return !(view = view_line(weston.scene_graph(), kSplashTitle)).empty(); }, 30s))
        << "Weston shows the splash: " << weston.scene_graph();
    EXPECT_EQ(view.find("PID " + std::to_string(program.pid()) + ","), std::string::npos)
        << "shown by Xwayland, not as a Wayland client of its own: " << view;

    // README's security section warns of this: on X11 the web process is handed the X socket.
    const auto processes = wait_for_web_processes(program.pid());
    ASSERT_FALSE(processes.empty());
    for (const pid_t pid : processes) {
        const auto reach = x_reach(pid);
        EXPECT_TRUE(reach.display && reach.socket_folder) << pid;
    }
    EXPECT_TRUE(program.running());
}

}  // namespace
