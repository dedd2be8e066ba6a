// Storms of user input against the real program: nothing is lost, doubled or stuck.
#include <gtest/gtest.h>

#include <sstream>

#include "fake_input.h"
#include "http_server.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::eventually;
using testing_support::FakeInput;
using testing_support::HttpServer;
using testing_support::Process;
using testing_support::XSession;

struct Point {
    int x, y;
};

// The client area's top-left corner on the screen (the window manager's frame aside).
Point client_origin(const XSession& x, const std::string& window) {
    std::istringstream info(x.sh("xwininfo -id " + window));
    Point origin{-1, -1};
    for (std::string line; std::getline(info, line);) {
        if (const auto at = line.find("Absolute upper-left X:"); at != std::string::npos) origin.x = std::stoi(line.substr(at + 22));
        if (const auto at = line.find("Absolute upper-left Y:"); at != std::string::npos) origin.y = std::stoi(line.substr(at + 22));
    }
    return origin;
}

// The program's windows on screen, by title (tooltips, which have none, left out).
std::vector<std::string> visible_windows(const XSession& x, const Process& program) {
    std::vector<std::string> titles;
    std::istringstream ids(x.sh("xdotool search --onlyvisible --pid " + std::to_string(program.pid()) + " 2>/dev/null"));
    for (std::string id; ids >> id;)
        if (auto name = x.window_name(id); !name.empty()) titles.push_back(name);
    return titles;
}

// Types text with xdotool (keys through XTest, in order after everything sent before).
void type(const XSession& x, const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    x.sh("xdotool type --delay 4 -- " + quoted + "'");
}

class Storm : public ::testing::Test {
protected:
    // Starts the program, hands over from the splash window and returns the browser window.
    std::string open_browser(FakeInput* storm = nullptr) {
        const auto splash = x.wait_window("^Go to Lumarin", 20s);
        if (!splash) throw std::runtime_error("no splash window");
        const auto origin = client_origin(x, *splash);
        if (storm) {
            // Over the picture, below the banner, never twice at the same place in a row.
            for (int i = 0; i < 10000; ++i) storm->move(origin.x + 50 + i % 500, origin.y + 100 + (i / 500) * 15);
            storm->sync();
        } else {
            x.glide_to(origin.x + 300, origin.y + 300);
        }
        const auto browser = x.wait_window("^Tavrin Ondrel$", 20s);
        if (!browser) throw std::runtime_error("no browser window");
        // No window manager (one would replay each click to the program later than the keys
        // that follow it), so the window is not maximized: sized to the screen instead.
        x.sh("xdotool windowsize " + *browser + " 1280 1000");
        eventually([&] { return x.sh("xwininfo -id " + *browser).find("Width: 1280") != std::string::npos; }, 10s);
        return *browser;
    }

    // Replaces the address box's text by typing, and waits until the title shows it. The first
    // click after the window grew may come before the program has laid out the new area: such a
    // click and the keys after it go nowhere, and are sent again.
    bool retype_box(FakeInput& input, const std::string& window, Point box, const std::string& text) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            input.click(box.x, box.y);
            input.sync();
            x.sh("xdotool key ctrl+a");
            type(x, text);
            if (eventually([&] { return x.window_name(window) == text; }, 5s)) return true;
        }
        return false;
    }

    XSession x;
    HttpServer server{LUMARIN_TEST_PORT};
    Process program{{LUMARIN_E2E_PROGRAM}, {"DISPLAY=" + x.display()}};
};

TEST_F(Storm, TenThousandMotionsOverTheSplashOpenOneBrowserWindowWithOneStartPageRequest) {
    FakeInput input(x.display());
    const auto browser = open_browser(&input);
    ASSERT_TRUE(server.wait_for_count("/", 1, 20s));

    // Once a click and keys sent after the storm have arrived, the storm has been handled too.
    const auto origin = client_origin(x, browser);
    EXPECT_TRUE(retype_box(input, browser, {origin.x + 700, origin.y + 25 + 20}, "after the storm"))
        << x.window_name(browser);

    EXPECT_EQ(visible_windows(x, program), std::vector<std::string>{"after the storm"})
        << "one browser window, no splash, no error box";
    EXPECT_EQ(server.count("/"), 1) << "the start page was asked for once";
    EXPECT_TRUE(program.running());
}

TEST_F(Storm, ClicksOnEveryButtonAndKeysWhileASlowPageLoadsLeaveTheProgramResponsive) {
    HttpServer::Response slow;
    slow.delay = 5s;
    server.set_default(slow);
    const auto browser = open_browser();
    ASSERT_TRUE(server.wait_for_count("/", 1, 20s)) << "the slow start page is loading";
    const auto origin = client_origin(x, browser);

    // Centres of the controls in the client area; the menu bar is about 25 pixels high and every
    // target is large enough for that to be off by a good margin.
    const int menu = 25;
    const Point buttons[] = {{32, 36}, {96, 36}, {164, 36}, {236, 36}, {968, 28}, {308, 36}, {380, 36}, {452, 36}};
    const Point box{708, 20};
    FakeInput input(x.display());
    auto click = [&](Point p) { input.click(origin.x + p.x, origin.y + menu + p.y); };

    // The box first holds a loopback address, so that every go click stays on this machine.
    const std::string start = "127.0.0.1:" + std::to_string(LUMARIN_TEST_PORT) + "/storm/";
    ASSERT_TRUE(retype_box(input, browser, {origin.x + box.x, origin.y + menu + box.y}, start)) << x.window_name(browser);

    // 500 clicks over all eight buttons, and 200 keys typed into the box in between: eight
    // rounds of clicks, each followed by a few keys at the end of the box's text.
    std::string text = start;
    std::string rest = "<b>x</b>&amp;";  // no blank: an address, not words to search for
    while (text.size() + rest.size() < 200) rest += static_cast<char>('a' + rest.size() % 26);
    int clicks = 0;
    for (int round = 0; round < 8; ++round) {
        for (; clicks < (round + 1) * 500 / 8; ++clicks) click(buttons[clicks % 8]);
        // Each time elsewhere in the box, which would take clicks at one spot as a double click.
        click({box.x - 160 + round * 40, box.y});
        input.sync();
        x.sh("xdotool key End");
        const auto part = rest.substr(round * rest.size() / 8, (round + 1) * rest.size() / 8 - round * rest.size() / 8);
        type(x, part);
        text += part;
    }
    ASSERT_EQ(clicks, 500);
    ASSERT_EQ(text.size(), 200u);
    EXPECT_TRUE(eventually([&] { return x.window_name(browser) == text; }, 30s))
        << "the title is the box's text: " << x.window_name(browser);

    // Still responsive: the go button sends the box's whole text to the server.
    const auto before_go = std::chrono::steady_clock::now();
    click(buttons[4]);
    input.sync();
    const std::string tail = text.substr(text.size() - 20);
    EXPECT_TRUE(server.wait_for(
        [&](const std::vector<HttpServer::Request>& requests) {
            for (const auto& r : requests)
                if (r.arrival >= before_go && r.path.size() >= tail.size() && r.path.ends_with(tail)) return true;
            return false;
        },
        30s))
        << "the go button's address reached the server";

    // Typed markup is text: the title shows it as typed.
    EXPECT_TRUE(retype_box(input, browser, {origin.x + box.x, origin.y + menu + box.y}, "<b>x</b> &amp;"))
        << x.window_name(browser);
    EXPECT_EQ(visible_windows(x, program), std::vector<std::string>{"<b>x</b> &amp;"}) << "no error box";
    EXPECT_TRUE(program.running());
}

}  // namespace
