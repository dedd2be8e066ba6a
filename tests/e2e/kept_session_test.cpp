// A login kept over a restart: the real program, its data folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>

#include "browser_session.h"
#include "read_text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::BrowserSession;
using testing_support::eventually;
using testing_support::HttpServer;
using testing_support::read_text;

// Two runs share one data folder and nothing else, so a cookie that the second run sends can have
// come from disk alone. The second request is checked against the exact header value, name and
// value without the attributes.
TEST(KeptSession, ACookieSetOnTheStartPageIsSentAfterARestart) {
    char name[] = "/tmp/lumarin-session-XXXXXX";
    ASSERT_TRUE(::mkdtemp(name));
    const fs::path dir = name;
    // These point the program at the test's own folders, which start out empty.
    const std::vector<std::string> folders{"XDG_DATA_HOME=" + (dir / "data").string(),
                                           "XDG_CACHE_HOME=" + (dir / "cache").string()};
    HttpServer::Response start;
    // Max-Age makes the cookie persistent; without it, it would be a session cookie, which is
    // meant to end with the browser.
    start.headers = {"Set-Cookie: login=kept-4711; Max-Age=86400; Path=/; HttpOnly"};
    const fs::path store = dir / "data" / "lumarin" / "cookies.sqlite";

    {
        BrowserSession session(start);
        ASSERT_TRUE(session.start(folders));
        ASSERT_TRUE(session.server().wait_for_count("/", 1, 20s));
        EXPECT_EQ(session.server().requests().front().header("Cookie"), "") << "a fresh data folder";
        // Written by the engine's network process once the answer is in.
        EXPECT_TRUE(eventually([&] { return read_text(store).find("kept-4711") != std::string::npos; }, 20s))
            << store << " holds no cookie";
        session.keys("F10 Down Down Down Return");  // File, Close
        // The first process must be gone before the next starts on the same folder; a failure here
        // stops the test.
        ASSERT_EQ(session.program().wait(10s), std::optional<int>(0));
    }
    {
        BrowserSession session(start);
        ASSERT_TRUE(session.start(folders));
        ASSERT_TRUE(session.server().wait_for_count("/", 1, 20s));
        EXPECT_EQ(session.server().requests().front().header("Cookie"), "login=kept-4711");
    }
    std::error_code ignored;
    // With the error code passed, a failed removal does not throw.
    fs::remove_all(dir, ignored);
}

}  // namespace
