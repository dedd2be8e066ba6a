// A window that a page opens, in the real program under a window manager: it is no form.
#include <gtest/gtest.h>

#include "browser_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BrowserSession;
using testing_support::HttpServer;

// Title and body go into the markup unescaped, so callers can pass tags in the body.
HttpServer::Response page(const std::string& title, const std::string& body) {
    HttpServer::Response r;
    r.body = "<!DOCTYPE html><html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
    return r;
}

TEST(NewWindows, ClosingOneEndsNothingAndClosingTheBrowserWindowEndsTheProgramWithIt) {
    // The link is fixed to all four edges of the viewport, so a click anywhere in the page hits
    // it. The fetch of /ready on load tells the test when the page can be clicked.
    BrowserSession session(page("Start", "<a href=\"/popup\" target=\"_blank\" style=\"position:fixed;inset:0\">"
                                         "open</a><script>onload = () => fetch('/ready')</script>"));
    session.server().route("/popup", page("Pop-up window", "pop-up"));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(session.server().wait_for_count("/ready", 1, 20s));
    // Into the web view (64 pixels below the menu bar, 1017 x 665), where the link covers the page.
    const std::string over_page =
        std::to_string(session.client().x + 500) + " " + std::to_string(session.client().y + 400);

    session.x().sh("xdotool mousemove " + over_page + " click 1");
    auto popup = session.x().wait_window("^Pop-up window$", 20s);
    ASSERT_TRUE(popup) << "the link opened no window";
    EXPECT_NE(*popup, session.window());
    EXPECT_EQ(session.title(), "Tavrin Ondrel") << "the browser window's title is its own";
    // Errors are merged into the text and the output is cut at 4000 bytes, so two windows are
    // compared by that first part. The check for a 16 x 16 icon comes first, because two equal
    // error messages would compare equal too.
    const auto icon = [&](const std::string& window) {
        return session.x().sh("xprop -id " + window + " _NET_WM_ICON 2>&1 | head -c 4000");
    };
    EXPECT_NE(icon(session.window()).find("Icon (16 x 16)"), std::string::npos);
    EXPECT_EQ(icon(*popup), icon(session.window())) << "the program's icon";
    // The sync option waits until the pop-up is active, so that alt+F4 reaches it and not the
    // browser window.
    session.x().sh("xdotool windowactivate --sync " + *popup + " key --clearmodifiers alt+F4");
    EXPECT_TRUE(session.window_gone("^Pop-up window$"));
    // An empty result means the program was still running after the whole second.
    EXPECT_EQ(session.program().wait(1s), std::nullopt) << "closing a pop-up ends nothing";
    EXPECT_TRUE(session.x().wait_window("^Tavrin Ondrel$", 0ms));

    // Again, and now the browser window closes while the pop-up is open.
    session.activate(session.window());
    session.x().sh("xdotool mousemove " + over_page + " click 1");
    popup = session.x().wait_window("^Pop-up window$", 20s);
    ASSERT_TRUE(popup) << "the link opened no second window";
    // The count runs over the whole test: one request from the first pop-up, one from this one.
    EXPECT_EQ(session.server().count("/popup"), 2);
    session.x().sh("xdotool windowactivate --sync " + session.window() + " key --clearmodifiers alt+F4");
    EXPECT_EQ(session.program().wait(10s), std::optional<int>(0));
    EXPECT_TRUE(session.window_gone("^Pop-up window$"));
}

}  // namespace
