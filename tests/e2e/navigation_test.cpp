// The real program's address box and buttons, typed into and clicked as a person would.
#include <gtest/gtest.h>

#include <sstream>

#include "http_server.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::eventually;
using testing_support::HttpServer;
using testing_support::Process;
using testing_support::XSession;

struct Point {
    int x = 0, y = 0;
};

// The client area's corner on the screen (xdotool's own geometry is off under a window manager).
Point client_origin(const XSession& x, const std::string& window) {
    Point p;
    std::istringstream info(x.sh("xwininfo -id " + window));
    for (std::string line; std::getline(info, line);) {
        if (const auto at = line.find("Absolute upper-left X:"); at != std::string::npos) p.x = std::stoi(line.substr(at + 22));
        if (const auto at = line.find("Absolute upper-left Y:"); at != std::string::npos) p.y = std::stoi(line.substr(at + 22));
    }
    return p;
}

// How far below the client area's top the window surface begins: the first row, right of every
// control, in the design's background colour.
std::optional<int> menu_bar_height(const XSession& x, Point origin) {
    std::istringstream pixels(x.sh("import -window root -crop 1x120+" + std::to_string(origin.x + 1100) + "+" +
                                   std::to_string(origin.y) + " txt:- 2>/dev/null"));
    for (std::string line; std::getline(pixels, line);) {
        // "0,25: (65535,65535,32896)  #FFFFFFFF8080  srgb(255,255,128)"
        if (line.find("srgb(255,255,128)") == std::string::npos) continue;
        const auto comma = line.find(','), colon = line.find(':');
        if (comma == std::string::npos || colon == std::string::npos) continue;
        return std::stoi(line.substr(comma + 1, colon - comma - 1));
    }
    return std::nullopt;
}

TEST(Navigation, TypedAddressGoesOutOnGoWhileTheTitleFollowsTheBox) {
    XSession x(true);  // a window manager maximizes the browser window: room for every control
    HttpServer server(LUMARIN_TEST_PORT);
    const std::string port = std::to_string(LUMARIN_TEST_PORT);
    Process program({LUMARIN_E2E_PROGRAM}, {"DISPLAY=" + x.display()});

    ASSERT_TRUE(x.wait_window("^Go to Lumarin", 20s));
    x.glide_to(249 + 300, 143 + 300);
    const auto browser = x.wait_window("^Tavrin Ondrel$", 20s);
    ASSERT_TRUE(browser);
    ASSERT_TRUE(server.wait_for_count("/", 1, 20s));
    ASSERT_TRUE(eventually([&] { return x.sh("xwininfo -id " + *browser).find("Width: 1280") != std::string::npos; }, 10s))
        << "maximized";

    const Point origin = client_origin(x, *browser);
    std::optional<int> menu;
    ASSERT_TRUE(eventually([&] { return (menu = menu_bar_height(x, origin)).has_value(); }, 10s));
    // Surface pixels of the design: Text1 at (496,0) 425x41, Command5 at (928,0) 81x57, the
    // quick links and home at (272|344|416,0) 73x73, refresh at (200,0).
    const auto at = [&](int sx, int sy) {
        return std::to_string(origin.x + sx) + " " + std::to_string(origin.y + *menu + sy);
    };
    const auto title = [&] { return x.window_name(*browser); };

    // Into the box, everything selected and deleted: an empty title.
    x.sh("xdotool mousemove " + at(496 + 300, 20) + " click 1");
    x.sh("xdotool key ctrl+a BackSpace");
    EXPECT_TRUE(eventually([&] { return x.window_name_if_ok(*browser) == ""; }, 10s)) << title();

    // Typed in two goes: the title follows each.
    x.sh("xdotool type --delay 20 '127.0.0.1'");
    EXPECT_TRUE(eventually([&] { return title() == "127.0.0.1"; }, 10s)) << title();
    x.sh("xdotool type --delay 20 ':" + port + "/typed'");
    const std::string typed = "127.0.0.1:" + port + "/typed";
    EXPECT_TRUE(eventually([&] { return title() == typed; }, 10s)) << title();

    // Enter navigates nowhere.
    x.sh("xdotool key Return");
    EXPECT_FALSE(server.wait_for_count("/typed", 1, 1500ms)) << "Enter sent the address";

    // The go button sends it; the title keeps the typed text whatever the page.
    x.sh("xdotool mousemove " + at(928 + 40, 28) + " click 1");
    EXPECT_TRUE(server.wait_for_count("/typed", 1, 20s));

    // The quick links and home, then refresh of the home page.
    for (const auto& [left, path] : std::vector<std::pair<int, std::string>>{{272, "/video"}, {344, "/social"}, {416, "/home"}}) {
        x.sh("xdotool mousemove " + at(left + 36, 36) + " click 1");
        EXPECT_TRUE(server.wait_for_count(path, 1, 20s)) << path;
    }
    x.sh("xdotool mousemove " + at(200 + 36, 36) + " click 1");
    EXPECT_TRUE(server.wait_for_count("/home", 2, 20s)) << "refresh";

    EXPECT_EQ(title(), typed) << "no button touches the title";
    EXPECT_EQ(server.count("/typed"), 1);
    EXPECT_EQ(server.count("/"), 1) << "home is not the start page";
    EXPECT_TRUE(program.running());
}

}  // namespace
