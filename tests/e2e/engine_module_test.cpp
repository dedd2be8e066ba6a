// Without its web engine module the program still brings up the browser window: the web view
// refuses the start page, which the default handling reports, and the design title stays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "http_server.h"
#include "processes.h"
#include "read_text.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::Process;
using testing_support::XSession;
using testing_support::read_text;

TEST(EngineModule, MissingModuleStillBringsUpTheBrowserWindow) {
    if (const auto why = testing_support::cannot_make_private_mounts(); !why.empty()) GTEST_SKIP() << why;
    char pattern[] = "/tmp/lumarin-nomodule-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const fs::path dir = pattern;
    XSession x(true);
    HttpServer server(LUMARIN_TEST_PORT);
    // A copy of the program runs while an empty folder hides the one that holds the module.
    Process program({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                     "cp \"$0\" \"$1/lumarin\" && mount -t tmpfs none \"$2\" && exec \"$1/lumarin\" 2>\"$1/stderr\"",
                     LUMARIN_E2E_PROGRAM, dir.string(), fs::path(LUMARIN_WEB_ENGINE_MODULE).parent_path().string()},
                    {"DISPLAY=" + x.display()});
    ASSERT_TRUE(x.wait_window("^Go to Lumarin", 20s));
    x.glide_to(249 + 300, 143 + 300);
    const auto box = x.wait_window("^lumarin$", 20s);
    ASSERT_TRUE(box) << "the refused start page is reported";
    x.sh("xdotool windowactivate --sync " + *box + " key --clearmodifiers Return");
    const auto browser = x.wait_window("^Lumarin0\\.1--Tavrin $", 20s);
    ASSERT_TRUE(browser) << "the browser window shows, with its design title";
    EXPECT_NE(x.sh("xdotool search --onlyvisible --name '^Lumarin0.1--Tavrin $' 2>/dev/null"), "");
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(server.requests().empty());
    const auto said = read_text(dir / "stderr");
    EXPECT_NE(said.find("Form_Load: Navigate2: the web engine is not available"), std::string::npos) << said;
    program.kill();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
