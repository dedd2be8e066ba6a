// Where bubblewrap cannot run, or does not answer, the program still starts, loads pages
// unconfined, and says so once.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "http_server.h"
#include "processes.h"
#include "read_text.h"
#include "sandbox.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::Process;
using testing_support::XSession;
using testing_support::read_text;

// One start of the program with `helper` in bubblewrap's place (none: bubblewrap as it is); the
// browser window, the start page, and the one line that says why pages run unconfined.
void starts_unconfined(const fs::path& dir, const std::string& helper, const std::string& notice) {
    const auto log = dir / "stderr";
    const std::string start = "exec \"$0\" 2>\"$1\"";
    const std::string command = helper.empty() ? start : "mount --bind \"$2\" /usr/bin/bwrap && " + start;
    std::vector<std::string> argv{"/bin/sh", "-c", command, LUMARIN_E2E_PROGRAM, log.string(), helper};
    if (!helper.empty()) argv.insert(argv.begin(), {"/usr/bin/unshare", "--mount", "--propagation", "private"});

    XSession x;
    HttpServer server(LUMARIN_TEST_PORT);
    Process program(argv, {"DISPLAY=" + x.display()});
    const auto splash = x.wait_window("^Go to Lumarin", 20s);
    ASSERT_TRUE(splash);
    x.glide_to(249 + 300, 143 + 300);
    // Far sooner than a helper that sleeps would answer: nothing waits for it.
    ASSERT_TRUE(x.wait_window("^Tavrin Ondrel$", 20s));
    EXPECT_TRUE(server.wait_for_count("/", 1, 20s)) << "pages load without the sandbox";

    const auto said = read_text(log);
    std::istringstream lines(said);
    int notices = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find("sandbox") != std::string::npos) {
            ++notices;
            EXPECT_EQ(line.rfind(notice, 0), 0u) << line;
            EXPECT_NE(line.find("web pages run without the engine's sandbox"), std::string::npos) << line;
        }
    EXPECT_EQ(notices, 1) << said;
    EXPECT_TRUE(program.running());
}

TEST(SandboxFallback, ProgramStartsLoadsThePageAndSaysOnceThatPagesRunUnconfined) {
    char pattern[] = "/tmp/lumarin-fallback-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const fs::path dir = pattern;
    // Where bubblewrap cannot run in any case, the program meets that as it is.
    if (!toolkit::probe_sandbox().usable) {
        starts_unconfined(dir, "", "lumarin: bubblewrap");
    } else if (const auto why = testing_support::cannot_make_private_mounts(); !why.empty()) {
        GTEST_SKIP() << why;
    } else {
        {
            SCOPED_TRACE("bubblewrap fails");
            starts_unconfined(dir, "/bin/false", "lumarin: bubblewrap cannot create namespaces here");
        }
        SCOPED_TRACE("bubblewrap sleeps");
        const auto sleeper = dir / "sleeping-bwrap";
        std::ofstream(sleeper) << "#!/bin/sh\necho $$ > " << (dir / "pid").string() << "\nexec sleep 60\n";
        fs::permissions(sleeper, fs::perms::owner_all);
        starts_unconfined(dir, sleeper.string(), "lumarin: bubblewrap did not answer within 2 s");
        const pid_t helper = std::stoi(read_text(dir / "pid"));
        EXPECT_TRUE(testing_support::eventually([&] { return ::kill(helper, 0) != 0; }, 5s))
            << "the helper that did not answer was ended";
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
