// The file and information menus of the real browser window, used from the keyboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "browser_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::BrowserSession;

// File: Open, Save, close; Tavrin Info: Cell #, Email. F10 opens the first menu.
const char* kOpen = "F10 Down Return";
const char* kSave = "F10 Down Down Return";
const char* kClose = "F10 Down Down Down Return";
const char* kCell = "F10 Right Right Down Return";
const char* kEmail = "F10 Right Right Down Down Return";

class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/lumarin-e2e-XXXXXX";
        path = ::mkdtemp(name) ? name : "";
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

TEST(MenuCommands, OpenAndSavePutTheChosenNameIntoTheTitle) {
    BrowserSession session;
    ASSERT_TRUE(session.start());
    TempDir dir;
    const auto existing = dir.path / "picture.jpg";
    std::ofstream(existing) << "not really a picture";

    // A first cancel: the empty file name becomes the title.
    session.keys(kOpen);
    auto dialog = session.x().wait_window("^Open$", 20s);
    ASSERT_TRUE(dialog) << "the open dialog comes up";
    session.activate(*dialog);
    session.keys("Escape");
    ASSERT_TRUE(session.window_gone("^Open$"));
    EXPECT_TRUE(testing_support::eventually([&] { return session.title_if_ok() == ""; }, 10s)) << session.title();

    // A path typed into the location entry and confirmed: the full path, and nothing loads it.
    session.keys(kOpen);
    dialog = session.x().wait_window("^Open$", 20s);
    ASSERT_TRUE(dialog);
    session.activate(*dialog);
    session.keys("ctrl+l");
    session.type(existing.string());
    session.keys("Return");
    ASSERT_TRUE(session.window_gone("^Open$"));
    EXPECT_TRUE(testing_support::eventually([&] { return session.title() == existing.string(); }, 10s))
        << session.title();

    // Save: a new name confirmed without any question, shown unchanged, and no file made.
    const auto fresh = dir.path / "new name.bmp";
    session.keys(kSave);
    dialog = session.x().wait_window("^Save$", 20s);
    ASSERT_TRUE(dialog) << "the save dialog comes up";
    session.activate(*dialog);
    session.keys("ctrl+a");
    session.type(fresh.string());
    session.keys("Return");
    ASSERT_TRUE(session.window_gone("^Save$")) << "no overwrite or other question holds it";
    EXPECT_TRUE(testing_support::eventually([&] { return session.title() == fresh.string(); }, 10s))
        << session.title();
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    EXPECT_TRUE(session.program().running());
}

TEST(MenuCommands, InformationBoxesComeUpWithTheirTitlesAndCloseWithOk) {
    testing_support::HttpServer::Response page;
    page.body = "<!DOCTYPE html><html><body style='margin:0;background:#3366cc'></body></html>";
    BrowserSession session(page);
    ASSERT_TRUE(session.start());
    // Where the web view lies over the lower edge of Command1; the surface starts below the
    // menu bar, at the first row of the design background far right of the layout.
    const int surface_top = session.first_row(session.client().x + 1200, session.client().y, "#FFFF80");
    ASSERT_GT(surface_top, session.client().y);
    const testing_support::Point overlap{session.client().x + 30, surface_top + 69};
    ASSERT_TRUE(session.pixel_becomes(overlap, "#3366CC")) << session.pixel(overlap) << "; " << session.what_shows();
    for (const auto& [menu, title] : {std::pair{kCell, "^Cell#$"}, std::pair{kEmail, "^Email$"}}) {
        session.keys(menu);
        const auto box = session.x().wait_window(title, 20s);
        ASSERT_TRUE(box) << title;
        session.activate(*box);
        session.keys("Return");
        EXPECT_TRUE(session.window_gone(title)) << title;
        EXPECT_EQ(session.title(), "Tavrin Ondrel");
        // The focus back on Command1 redraws it, still behind the web view.
        EXPECT_TRUE(session.pixel_stays(overlap, "#3366CC", 1000ms)) << title << ": " << session.pixel(overlap);
    }
    EXPECT_TRUE(session.program().running());
}

TEST(MenuCommands, CloseEndsTheProgramAtOnceWithSuccessWhileThePageIsStillLoading) {
    testing_support::HttpServer::Response slow;
    slow.delay = 120s;  // the start page never finishes while the test runs
    BrowserSession session(slow);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(session.server().wait_for_count("/", 1, 20s)) << "the start page is being loaded";
    EXPECT_GT(session.live_processes().size(), 1u) << "the engine's processes are there";

    session.keys(kClose);
    EXPECT_EQ(session.program().wait(10s), std::optional<int>(0)) << "ended promptly, with success";
    EXPECT_TRUE(testing_support::eventually([&] { return session.live_processes().empty(); }, 10s))
        << "the web content processes go with it: " << session.live_processes().size() << " left";
    EXPECT_FALSE(session.x().wait_window("^Tavrin Ondrel$", 0ms));
}

}  // namespace
