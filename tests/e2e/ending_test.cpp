// However the program ends, nothing it started stays behind; where no session bus runs, it
// starts none (no dbus-launch, so no session bus, accessibility bus or dconf-service of its own).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <random>

#include "browser_session.h"
#include "read_text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::BrowserSession;
using testing_support::eventually;
using testing_support::read_text;

// Processes whose environment holds the entry: the program's, and whatever they started.
std::vector<std::string> carrying(const std::string& entry) {
    std::vector<std::string> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (const dirent* e = ::readdir(proc)) {
        if (std::atoi(e->d_name) <= 0) continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        const std::string environment = read_text(dir + "/environ");
        if (environment.find(std::string(1, '\0') + entry + '\0') == std::string::npos &&
            environment.rfind(entry + '\0', 0) != 0)
            continue;
        std::string command = read_text(dir + "/cmdline");
        std::replace(command.begin(), command.end(), '\0', ' ');
        if (!command.empty()) found.push_back(std::string(e->d_name) + " " + command);
    }
    ::closedir(proc);
    return found;
}

TEST(Ending, NothingOfTheProgramStaysAndWithoutASessionBusItStartsNone) {
    enum class How { CloseCommand, Frame, Signal };
    for (const auto& [how, what, status] : {std::tuple{How::CloseCommand, "the close command", 0},
                                            std::tuple{How::Frame, "the frame", 0},
                                            std::tuple{How::Signal, "SIGTERM", 128 + SIGTERM}}) {
        SCOPED_TRACE(what);
        char name[] = "/tmp/lumarin-ending-XXXXXX";
        ASSERT_TRUE(::mkdtemp(name));
        const fs::path dir = name;
        // A runtime folder without a bus, and a dbus-launch that only records that it ran: GLib
        // autolaunches a session bus through it when nothing tells it there is none.
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
        fs::create_directories(dir / "bin");
        const auto launched = dir / "dbus-launch-ran";
        std::ofstream(dir / "bin" / "dbus-launch") << "#!/bin/sh\necho \"$@\" >> '" << launched.string()
                                                   << "'\nexit 1\n";
        fs::permissions(dir / "bin" / "dbus-launch", fs::perms::owner_all);
        const std::string mark = "LUMARIN_TEST_MARK=" + std::to_string(std::random_device{}());

        BrowserSession session;
        ASSERT_TRUE(session.start({mark, "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "GSETTINGS_BACKEND",
                                   "XDG_RUNTIME_DIR=" + (dir / "run").string(),
                                   "PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH")}));
        ASSERT_TRUE(session.server().wait_for_count("/", 1, 20s));
        // The open dialog reads and writes its settings: dconf's way to the bus.
        session.keys("F10 Down Return");
        const auto dialog = session.x().wait_window("^Open$", 20s);
        ASSERT_TRUE(dialog);
        session.activate(*dialog);
        session.keys("Escape");
        ASSERT_TRUE(session.window_gone("^Open$"));
        EXPECT_FALSE(carrying(mark).empty()) << "the marked environment reaches the program";

        switch (how) {
            case How::CloseCommand: session.keys("F10 Down Down Down Return"); break;
            case How::Frame:
                session.x().sh("xdotool windowactivate --sync " + session.window() + " key --clearmodifiers alt+F4");
                break;
            case How::Signal: ::kill(session.program().pid(), SIGTERM); break;
        }
        EXPECT_EQ(session.program().wait(10s), std::optional<int>(status));
        std::vector<std::string> left;
        EXPECT_TRUE(eventually([&] { return (left = carrying(mark)).empty(); }, 10s))
            << "still running: " << testing::PrintToString(left);
        EXPECT_FALSE(fs::exists(launched)) << "dbus-launch ran with: " << read_text(launched);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
}

}  // namespace
