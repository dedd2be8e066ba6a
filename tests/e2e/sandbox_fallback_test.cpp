// Where bubblewrap cannot run, the program still starts, loads pages unconfined, and says so once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "http_server.h"
#include "read_text.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::Process;
using testing_support::XSession;
using testing_support::read_text;

TEST(SandboxFallback, ProgramStartsLoadsThePageAndSaysOnceThatPagesRunUnconfined) {
    if (::geteuid() != 0) GTEST_SKIP() << "hiding bubblewrap in a mount namespace of its own takes root";
    char dir[] = "/tmp/lumarin-fallback-XXXXXX";
    ASSERT_TRUE(::mkdtemp(dir));
    const auto log = fs::path(dir) / "stderr";

    XSession x;
    HttpServer server(LUMARIN_TEST_PORT);
    // Only this program sees /bin/false in place of bubblewrap.
    Process program({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                     "mount --bind /bin/false /usr/bin/bwrap && exec \"$0\" 2>\"$1\"", LUMARIN_E2E_PROGRAM,
                     log.string()},
                    {"DISPLAY=" + x.display()});
    const auto splash = x.wait_window("^Go to Lumarin", 20s);
    ASSERT_TRUE(splash);
    x.glide_to(249 + 300, 143 + 300);
    ASSERT_TRUE(x.wait_window("^Tavrin Ondrel$", 20s));
    EXPECT_TRUE(server.wait_for_count("/", 1, 20s)) << "pages load without the sandbox";

    const auto said = read_text(log);
    std::istringstream lines(said);
    int notices = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find("sandbox") != std::string::npos) {
            ++notices;
            EXPECT_EQ(line.rfind("lumarin: bubblewrap cannot create namespaces here", 0), 0u) << line;
            EXPECT_NE(line.find("web pages run without the engine's sandbox"), std::string::npos) << line;
        }
    EXPECT_EQ(notices, 1) << said;
    EXPECT_TRUE(program.running());
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
