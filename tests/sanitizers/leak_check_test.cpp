// The leak check of the sanitizer build runs when a program of ours ends: it reports a leak that
// was planted, and the real program, used and closed, ends without one.
#include <gtest/gtest.h>

#include <filesystem>

#include "browser_session.h"
#include "read_text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::BrowserSession;
using testing_support::read_text;

class TempFile {
public:
    TempFile() {
        char name[] = "/tmp/lumarin-leaks-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        path = name;
    }
    ~TempFile() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    fs::path path;
};

TEST(LeakCheck, APlantedLeakIsReportedAtTheEnd) {
    TempFile log;
    testing_support::Process program({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", LUMARIN_PLANTED_LEAK, log.path.string()},
                                     {});
    const auto status = program.wait(60s);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    const auto said = read_text(log.path);
    EXPECT_NE(said.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << said;
    EXPECT_NE(said.find("plant_leak"), std::string::npos) << said;
}

TEST(LeakCheck, TheProgramUsedAndClosedEndsWithoutALeak) {
    TempFile log;
    BrowserSession session;
    ASSERT_TRUE(session.start({}, log.path.string()));
    ASSERT_TRUE(session.server().wait_for_count("/", 1, 30s));
    session.keys("F10 Down Return");  // the open dialog, cancelled
    const auto dialog = session.x().wait_window("^Open$", 30s);
    ASSERT_TRUE(dialog);
    session.activate(*dialog);
    session.keys("Escape");
    ASSERT_TRUE(session.window_gone("^Open$"));
    session.keys("F10 Down Down Down Return");  // close
    EXPECT_EQ(session.program().wait(60s), std::optional<int>(0));
    const auto said = read_text(log.path);
    EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
}

}  // namespace
