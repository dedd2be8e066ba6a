// Both windows as a screen reader and a keyboard user meet them: the real program on its own X
// display, its own session bus and accessibility bus, and an assistive-technology client on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "browser_session.h"
#include "screen_reader.h"

namespace {

using namespace std::chrono_literals;
using testing_support::AccessibilityBus;
using testing_support::BrowserSession;
using testing_support::HttpServer;
using testing_support::Point;
using testing_support::ScreenReader;

const char* kSplashTitle = "Go to Lumarin--Mouse Move to  Picture ";

HttpServer::Response start_page() {
    HttpServer::Response page;
    page.body = "<!DOCTYPE html><html><head><title>Start page</title></head><body><p>Hello</p></body></html>";
    return page;
}

// The program under a screen reader: the client listens before the program starts. One per test
// program: the client library keeps its first connection.
struct Session {
    BrowserSession browser{start_page()};
    AccessibilityBus bus{browser.x().display()};
    ScreenReader reader{bus};
    AtspiAccessible* app = nullptr;

    // A fresh program each time, on the same display and buses.
    bool launch() {
        if (app) {
            browser.program().kill();
            if (!testing_support::eventually([&] { return !reader.application("lumarin", 0ms); }, 10s)) return false;
        }
        if (!browser.launch(bus.environment())) return false;
        app = reader.application("lumarin", 20s);
        return app != nullptr;
    }
    bool start() { return launch() && browser.hand_off(); }
};

struct Expected {
    const char* role;
    const char* name;
};

void expect_all_present(ScreenReader& reader, AtspiAccessible* window, const std::vector<Expected>& controls) {
    for (const auto& c : controls)
        EXPECT_NE(reader.find(window, c.role, c.name), nullptr) << c.role << " \"" << c.name << "\"";
}

// Whatever a person can act on, or read, has a name.
void expect_nothing_unnamed(ScreenReader& reader, AtspiAccessible* window) {
    const std::vector<std::string> named_roles = {"push button", "text", "label", "image", "menu",
                                                  "menu item", "frame", "document web"};
    for (const auto& seen : reader.all(window)) {
        for (const auto& role : named_roles) {
            if (seen.role == role) {
                EXPECT_FALSE(seen.name.empty()) << "a " << role << " without a name";
            }
        }
    }
}

TEST(ScreenReaderView, BothWindowsNameEveryControlWithItsRole) {
    Session s;
    ASSERT_TRUE(s.launch());

    AtspiAccessible* splash = s.reader.window(s.app, kSplashTitle, 20s);
    ASSERT_NE(splash, nullptr) << "the splash window, named by its title";
    expect_all_present(s.reader, splash,
                       {{"label", "Go To Lumarin Mouse Move To Picture "}, {"image", "Lumarin"}});
    expect_nothing_unnamed(s.reader, splash);

    ASSERT_TRUE(s.browser.hand_off());
    AtspiAccessible* browser = s.reader.window(s.app, "Tavrin Ondrel", 20s);
    ASSERT_NE(browser, nullptr) << "the browser window, named by its title";
    expect_all_present(s.reader, browser,
                       {
                           {"push button", "Back"},       {"push button", "Forward"},
                           {"push button", "Stop"},       {"push button", "Refresh"},
                           {"push button", "Go!"},        {"push button", "Youtube"},
                           {"push button", "FaceBook"},   {"push button", "Home"},
                           {"text", "Address"},           {"label", "Welcome To Tavrin Ondrel Lumarin"},
                           {"filler", "Web page"},        {"menu", "File"},
                           {"menu", "Edit"},              {"menu", "Tavrin Info"},
                           {"menu item", "Open"},         {"menu item", "Save"},
                           {"menu item", "close"},        {"menu item", "Font Color"},
                           {"menu item", "form Back color"}, {"menu item", "Cell #"},
                           {"menu item", "Email"},
                       });
    AtspiAccessible* address = s.reader.find(browser, "text", "Address");
    ASSERT_NE(address, nullptr);
    gchar* description = atspi_accessible_get_description(address, nullptr);
    EXPECT_STREQ(description, "Type Url And Go!") << "the tooltip describes it";
    g_free(description);
    // The page document is the engine's, named by the page.
    EXPECT_TRUE(testing_support::eventually([&] { return s.reader.find(browser, "document web", "Start page"); }, 20s));
    expect_nothing_unnamed(s.reader, browser);
}

// Each walk from a fresh window: keys as xdotool names them, and the name a screen reader
// announces after each. Announcements are what the focus events say, so a key that moves the
// focus twice, or not at all, shows.
TEST(KeyboardWalk, TabShiftTabAndTheMenuKeyMoveTheFocusAsDesigned) {
    struct Step {
        const char* key;
        const char* announced;
    };
    struct Walk {
        const char* what;
        std::vector<Step> steps;
    };
    const Walk walks[] = {
        {"Tab",
         {{"Tab", "Forward"}, {"Tab", "Stop"}, {"Tab", "Refresh"}, {"Tab", "Go!"}, {"Tab", "Address"},
          {"Tab", "Youtube"}, {"Tab", "FaceBook"}, {"Tab", "Home"}, {"Tab", "Web page"}, {"Tab", "Back"}}},
        {"Shift+Tab",
         {{"shift+Tab", "Web page"}, {"shift+Tab", "Home"}, {"shift+Tab", "FaceBook"}, {"shift+Tab", "Youtube"},
          {"shift+Tab", "Address"}, {"shift+Tab", "Go!"}, {"shift+Tab", "Refresh"}, {"shift+Tab", "Stop"},
          {"shift+Tab", "Forward"}, {"shift+Tab", "Back"}}},
        {"F10", {{"F10", "File"}, {"Escape", "Back"}}},
    };
    Session s;
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.what);
        ASSERT_TRUE(s.start());
        AtspiAccessible* browser = s.reader.window(s.app, "Tavrin Ondrel", 20s);
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(testing_support::eventually(
            [&] {
                const auto focus = s.reader.focused(browser);
                return focus && focus->name == "Back";
            },
            10s))
            << "the window opens with the focus on Back";
        s.reader.listen(500ms);  // the window's own arrival announcements
        s.reader.forget_announcements();

        std::vector<std::string> expected;
        bool on_course = true;
        for (const auto& step : walk.steps) {
            s.browser.keys(step.key);
            expected.push_back(step.announced);
            if (!s.reader.announced(step.announced, 5s)) {
                const auto& heard = s.reader.focus_announcements();
                ADD_FAILURE() << step.key << " (step " << expected.size() << "): expected " << step.announced
                              << ", announced last: " << (heard.empty() ? "nothing" : heard.back());
                on_course = false;
                break;  // the later steps would only repeat it
            }
            s.reader.listen(300ms);  // room for a second move, which must not come
        }
        if (on_course) {
            EXPECT_EQ(s.reader.focus_announcements(), expected) << "each key moves the focus once";
        }
    }
}

// Activated through the assistive technology's action, as voice control and test tools do, each
// command opens its dialog, which the screen reader then reads, as it does with any new window;
// a key press answers the dialog, and the program goes on.
TEST(AssistiveAction, MenuCommandsOpenTheirDialogsAndTheProgramKeepsAnswering) {
    struct Case {
        const char* item;
        const char* dialog;  // its title
    };
    const Case cases[] = {
        {"Open", "Open"},        {"Save", "Save"},   {"Font Color", "Color"},
        {"form Back color", "Color"}, {"Cell #", "Cell#"}, {"Email", "Email"},
    };
    Session s;
    ASSERT_TRUE(s.start());
    AtspiAccessible* browser = s.reader.window(s.app, "Tavrin Ondrel", 20s);
    ASSERT_NE(browser, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        AtspiAccessible* item = s.reader.find(browser, "menu item", c.item);
        ASSERT_NE(item, nullptr);
        AtspiAction* action = atspi_accessible_get_action_iface(item);
        ASSERT_NE(action, nullptr);
        GError* error = nullptr;
        EXPECT_TRUE(atspi_action_do_action(action, 0, &error)) << (error ? error->message : "");
        g_clear_error(&error);
        g_object_unref(action);

        const std::string title = std::string("^") + c.dialog + "$";
        const auto dialog = s.browser.x().wait_window(title, 20s);
        ASSERT_TRUE(dialog) << "the dialog comes up";
        ASSERT_TRUE(s.reader.answers(s.app)) << "the program answers while its dialog is open";
        EXPECT_TRUE(testing_support::eventually([&] { return s.reader.showing_windows(s.app) == 2; }, 5s))
            << "the screen reader finds the dialog beside the browser window";
        s.browser.activate(*dialog);
        s.browser.keys("Escape");
        ASSERT_TRUE(s.browser.window_gone(title)) << "the key press reaches the dialog, which closes";
        ASSERT_TRUE(s.reader.answers(s.app)) << "the program still answers";
    }
    // The open and save commands ran to their end: a cancel puts the (empty) file name in the title.
    EXPECT_EQ(s.browser.title_if_ok(), std::optional<std::string>(""));
}

double luminance(const std::string& hex) {
    unsigned r = 0, g = 0, b = 0;
    std::sscanf(hex.c_str(), "#%02x%02x%02x", &r, &g, &b);
    const auto linear = [](unsigned v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double contrast(const std::string& a, const std::string& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A picture button that has the focus from the keyboard shows a ring over its picture that stands
// out from the picture and from the surface around the button; with the focus from no key yet,
// none shows.
TEST(FocusRing, KeyboardFocusShowsARingOverThePicture) {
    BrowserSession session(start_page());
    ASSERT_TRUE(session.start());
    const int surface_top = session.first_row(session.client().x + 1200, session.client().y, "#FFFF80");
    ASSERT_GT(surface_top, session.client().y);
    const auto at = [&](int x, int y) { return Point{session.client().x + x, surface_top + y}; };

    // Ring pixels sit 1 to 3 pixels in from a button's edge. Refresh (200..272) is black there from
    // its picture; Back (0..63) starts with the focus; right of Home (416..488) lies the surface.
    const Point refresh_ring = at(201, 32), back_ring = at(1, 32), home_ring = at(487, 32);
    const Point surface = at(492, 20);
    const std::string refresh_plain = session.pixel(refresh_ring), back_plain = session.pixel(back_ring);
    const std::string home_plain = session.pixel(home_ring);
    ASSERT_LT(luminance(refresh_plain), 0.01) << refresh_plain << ": the dark picture reaches under the ring";

    session.keys("Tab Tab Tab");  // Refresh
    ASSERT_TRUE(testing_support::eventually([&] { return session.pixel(refresh_ring) != refresh_plain; }, 5s))
        << "a ring over the picture";
    const std::string ring = session.pixel(refresh_ring);
    EXPECT_GE(contrast(ring, refresh_plain), 3.0) << ring << " over " << refresh_plain;
    EXPECT_EQ(session.pixel(back_ring), back_plain) << "Back, focused from no key, showed no ring";

    session.keys("Tab Tab Tab Tab Tab");  // Go!, Address, Youtube, FaceBook, Home
    ASSERT_TRUE(testing_support::eventually([&] { return session.pixel(home_ring) != home_plain; }, 5s));
    EXPECT_GE(contrast(session.pixel(home_ring), home_plain), 3.0);
    EXPECT_GE(contrast(session.pixel(home_ring), session.pixel(surface)), 3.0) << "against the surface";
    EXPECT_EQ(session.pixel(refresh_ring), refresh_plain) << "the ring goes with the focus";
}

}  // namespace

int main(int argc, char** argv) {
    // As the other test programs: GTK's words (the dialogs' titles among them) the same on every
    // machine, and the program's windows on the test's own X display.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("LANGUAGE");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("GDK_BACKEND");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
