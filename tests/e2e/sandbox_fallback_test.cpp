// Where bubblewrap cannot run, the program still starts, loads pages unconfined, and says so once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "http_server.h"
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

// Why bubblewrap cannot be hidden from one program here, or "" when it can.
std::string cannot_hide_bubblewrap() {
    if (::geteuid() != 0) return "hiding bubblewrap in a mount namespace of its own takes root";
    // Where / is no mount point (a chroot), its propagation cannot be made private.
    if (FILE* p = ::popen("/usr/bin/unshare --mount --propagation private /bin/true 2>&1", "r")) {
        std::string said;
        char buf[512];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) said.append(buf, n);
        if (::pclose(p) != 0) return "no private mount namespace here: " + said.substr(0, said.find('\n'));
    }
    return "";
}

TEST(SandboxFallback, ProgramStartsLoadsThePageAndSaysOnceThatPagesRunUnconfined) {
    // Where bubblewrap cannot run in any case, the program meets that as it is.
    const bool hide = toolkit::probe_sandbox().usable;
    if (hide)
        if (const auto why = cannot_hide_bubblewrap(); !why.empty()) GTEST_SKIP() << why;
    char dir[] = "/tmp/lumarin-fallback-XXXXXX";
    ASSERT_TRUE(::mkdtemp(dir));
    const auto log = fs::path(dir) / "stderr";
    const std::string start = "exec \"$0\" 2>\"$1\"";
    // Only this program sees /bin/false in place of bubblewrap.
    const std::string command = hide ? "mount --bind /bin/false /usr/bin/bwrap && " + start : start;
    std::vector<std::string> argv{"/bin/sh", "-c", command, LUMARIN_E2E_PROGRAM, log.string()};
    if (hide) argv.insert(argv.begin(), {"/usr/bin/unshare", "--mount", "--propagation", "private"});

    XSession x;
    HttpServer server(LUMARIN_TEST_PORT);
    Process program(argv, {"DISPLAY=" + x.display()});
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
