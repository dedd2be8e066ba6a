// The real program under its own X display, driven as a person would with the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "http_server.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::Process;
using testing_support::XSession;

const char* kSplashTitle = "Go to Lumarin--Mouse Move to  Picture ";

TEST(StartUp, SplashThenHandOffToTheBrowserWindowWithOneStartPageRequest) {
    XSession x;
    HttpServer server(LUMARIN_TEST_PORT);
    Process program({LUMARIN_E2E_PROGRAM}, {"DISPLAY=" + x.display()});

    const auto splash = x.wait_window("^Go to Lumarin", 20s);
    ASSERT_TRUE(splash) << "the splash window shows";
    EXPECT_EQ(x.window_name(*splash), kSplashTitle);
    const auto geometry = x.sh("xdotool getwindowgeometry " + *splash);
    EXPECT_NE(geometry.find("Position: 249,143"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 606x483"), std::string::npos) << geometry;
    EXPECT_FALSE(x.wait_window("^Tavrin Ondrel$", 300ms)) << "no browser window before the hand-off";
    EXPECT_TRUE(server.requests().empty()) << "no page before the hand-off";

    // The right strip: the e-mail title, and still no browser window.
    x.glide_to(249 + 603, 143 + 200);
    EXPECT_TRUE(testing_support::eventually(
        [&] { return x.window_name(*splash) == "tavrin.ondrel@example.com"; }, 5s));
    EXPECT_FALSE(x.wait_window("^Tavrin Ondrel$", 300ms));

    // Over the banner: nothing.
    x.glide_to(249 + 300, 143 + 40);
    EXPECT_FALSE(x.wait_window("^Tavrin Ondrel$", 300ms));

    // Onto the picture: the browser window, and the start page requested exactly once.
    x.glide_to(249 + 300, 143 + 300);
    const auto browser = x.wait_window("^Tavrin Ondrel$", 20s);
    ASSERT_TRUE(browser);
    EXPECT_TRUE(server.wait_for_count("/", 1, 20s));
    for (int i = 0; i < 20; ++i) x.glide_to(249 + 200 + i, 143 + 300);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(server.count("/"), 1);
    // With no window manager the browser window sits at 0,0: its menu bar keeps its own colours,
    // the window's light yellow does not spill over it.
    const auto corner = x.pixel(2, 2);
    ASSERT_TRUE(corner) << "the screen can be read";
    EXPECT_NE(*corner, "#FFFF80");
    // Every visible window, the browser window among them: a listing that fails fails the test.
    const auto shown = x.sh_if_ok("xdotool search --onlyvisible --name '' 2>/dev/null");
    ASSERT_TRUE(shown) << "xdotool lists the windows on the screen";
    std::istringstream ids(*shown);
    std::vector<std::string> names;
    for (std::string id; ids >> id;) names.push_back(x.window_name(id));
    EXPECT_NE(std::find(names.begin(), names.end(), "Tavrin Ondrel"), names.end());
    EXPECT_EQ(std::find_if(names.begin(), names.end(),
                           [](const std::string& name) { return name.rfind("Go to Lumarin", 0) == 0; }),
              names.end())
        << "the splash window is gone from the screen";
    EXPECT_TRUE(program.running());
}

// Where no display can be opened, the program says which in one line and ends with status 1.
TEST(StartUp, WithoutADisplayOneLineSaysWhyAndTheStatusIsOne) {
    const struct {
        const char* environment;
        std::string said;
    } cases[] = {
        {"-u DISPLAY -u WAYLAND_DISPLAY", "lumarin: no display: DISPLAY is not set"},
        {"-u WAYLAND_DISPLAY DISPLAY=", "lumarin: no display: DISPLAY is not set"},
        {"-u WAYLAND_DISPLAY DISPLAY=:65001", "lumarin: cannot open display ':65001'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        EXPECT_EQ(testing_support::command_output(std::string("env ") + c.environment +
                                                  " " LUMARIN_E2E_PROGRAM " 2>&1; echo \"status $?\""),
                  c.said + "\nstatus 1\n");
    }
}

}  // namespace

namespace {

bool hand_off(XSession& x) {
    if (!x.wait_window("^Go to Lumarin", 20s)) return false;
    x.glide_to(249 + 300, 143 + 300);
    return x.wait_window("^Tavrin Ondrel$", 20s).has_value();
}

// The window's _NET_WM_STATE as xprop prints it, or nullopt if it cannot be read.
std::optional<std::string> wm_state(XSession& x, const std::string& window) {
    auto state = x.sh_if_ok("xprop -id " + window + " _NET_WM_STATE");
    if (!state || state->rfind("_NET_WM_STATE", 0) != 0) return std::nullopt;
    return state;
}

TEST(Lifecycle, ClosingTheSplashWindowBeforeTheHandOffEndsTheProgram) {
    XSession x(true);
    Process program({LUMARIN_E2E_PROGRAM}, {"DISPLAY=" + x.display()});
    const auto splash = x.wait_window("^Go to Lumarin", 20s);
    ASSERT_TRUE(splash);
    const auto state = wm_state(x, *splash);
    ASSERT_TRUE(state) << "the splash window's state can be read";
    EXPECT_EQ(state->find("MAXIMIZED"), std::string::npos) << *state;
    x.sh("xdotool windowactivate --sync " + *splash + " key --clearmodifiers alt+F4");
    EXPECT_EQ(program.wait(10s), std::optional<int>(0));
}

TEST(Lifecycle, BrowserWindowOpensMaximizedAndClosingItEndsTheProgram) {
    XSession x(true);
    HttpServer server(LUMARIN_TEST_PORT);
    Process program({LUMARIN_E2E_PROGRAM}, {"DISPLAY=" + x.display()});
    ASSERT_TRUE(hand_off(x));
    const auto browser = x.wait_window("^Tavrin Ondrel$", 5s);
    ASSERT_TRUE(browser);
    EXPECT_TRUE(testing_support::eventually(
        [&] {
            const auto state = wm_state(x, *browser).value_or("");
            return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
                   state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
        },
        10s))
        << wm_state(x, *browser).value_or("(cannot be read)");
    // The hidden splash window does not keep the program alive.
    x.sh("xdotool windowactivate --sync " + *browser + " key --clearmodifiers alt+F4");
    EXPECT_EQ(program.wait(10s), std::optional<int>(0));
}

}  // namespace
