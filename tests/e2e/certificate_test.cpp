// A certificate the user accepted is trusted for that run only: the real program, a data folder
// of the test's own, an HTTPS server with a self-signed certificate of the test's own.
#include <gtest/gtest.h>

#include <filesystem>

#include "browser_session.h"
#include "test_certificate.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::BrowserSession;
using testing_support::HttpServer;

// Types the address into the address box and clicks Go; then, in the notice that stands in for
// the page, follows its third link (Continue) with the keyboard, as a person can.
void open_and_continue(BrowserSession& session, const std::string& address) {
    const auto at = [&](int x, int y) {
        // Below the menu bar, some 24 px high: Text1 is 41 px high, the web view starts at 64.
        return std::to_string(session.client().x + x) + " " + std::to_string(session.client().y + 24 + y);
    };
    session.x().sh("xdotool mousemove " + at(496 + 300, 20) + " click 1");
    session.keys("ctrl+a BackSpace");
    session.type(address);
    session.x().sh("xdotool mousemove " + at(928 + 40, 28) + " click 1");
}

TEST(Certificates, AcceptedForTheRunOnlyAndRefusedAgainInANewRun) {
    char name[] = "/tmp/lumarin-certificates-XXXXXX";
    ASSERT_TRUE(::mkdtemp(name));
    const fs::path dir = name;
    if (!g_find_program_in_path("openssl")) GTEST_SKIP() << "openssl, which makes the test certificate, is missing";
    const auto certificate = testing_support::new_test_certificate(dir, "self-signed");
    ASSERT_TRUE(certificate);
    HttpServer https;
    https.use_tls(certificate->pem);
    https.route("/page", HttpServer::Response{});
    const std::string address = https.https_url("127.0.0.1", "/page");
    const std::vector<std::string> folders{"XDG_DATA_HOME=" + (dir / "data").string(),
                                           "XDG_CACHE_HOME=" + (dir / "cache").string()};
    for (int run = 1; run <= 2; ++run) {
        BrowserSession session;
        ASSERT_TRUE(session.start(folders)) << "run " << run;
        ASSERT_TRUE(session.server().wait_for_count("/", 1, 20s));
        open_and_continue(session, address);
        // Refused: the notice's grey in place of the page, and no request got through.
        const testing_support::Point blank{session.client().x + 900, session.client().y + 24 + 64 + 500};
        ASSERT_TRUE(session.pixel_becomes(blank, "#EEEEEC", 20s)) << "run " << run << ": no notice; " << session.what_shows();
        EXPECT_EQ(https.count("/page"), run - 1) << "run " << run << ": loaded without the user's word";
        session.x().sh("xdotool mousemove " + std::to_string(blank.x) + " " + std::to_string(blank.y) + " click 1");
        session.keys("Tab Tab Tab Return");
        EXPECT_TRUE(https.wait_for_count("/page", run, 20s)) << "run " << run << ": Continue did not load the page";
        session.keys("F10 Down Down Down Return");  // File, Close
        ASSERT_EQ(session.program().wait(10s), std::optional<int>(0));
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
