// The first page of a web process that replaced an ended one shows on the screen, also where a
// dialog covered the view while it came.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "processes.h"
#include "web_view_fixture.h"
#include "own_display.h"

namespace {

using namespace std::chrono_literals;
using testing_support::pump_until;
using testing_support::titled_page;
namespace ids = toolkit::web_view;

// The test reads the screen: an X display of its own.
LUMARIN_TESTS_ON_THEIR_OWN_DISPLAY;

std::string background(const std::string& colour) { return "<style>body{background:" + colour + "}</style>"; }

// "#RRGGBB" of the screen at (x, y).
std::string screen_pixel(int x, int y) {
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
    if (!pixbuf) return "";
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", p[0], p[1], p[2]);
    g_object_unref(pixbuf);
    return text;
}

// Once painted, tells the server, and loops.
constexpr auto kLoopsOnceShown = R"(<script>
requestAnimationFrame(() => setTimeout(() => {
    const r = new XMLHttpRequest();
    r.open('GET', '/looping', false);
    r.send();
    for (;;) {}
}, 0));
</script>)";

struct Case {
    const char* name;
    bool hung;                // the page loops and its process is ended as the hung-page watch does; else it crashes
    bool covered_while_next;  // the dialog stays over the view until the next page has loaded
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class NewProcessPaint : public testing_support::WebViewFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(NewProcessPaint, TheNextPageShowsOnceTheDialogOverTheViewCloses) {
    const auto& c = GetParam();
    constexpr int x = 200, y = 150;  // the view's middle, on the screen
    server.route("/a", titled_page("a", background("#C02020") + (c.hung ? kLoopsOnceShown : "")));
    server.route("/b", titled_page("b", background("#20C040")));
    gtk_window_move(window(), 0, 0);
    const auto shown = [&](const std::string& name) {
        return pump_until([&] { return !loading() && title() == name; }, 20s);
    };

    call(ids::Navigate, {server.url("/a")});
    ASSERT_TRUE(shown("a"));
    ASSERT_TRUE(pump_until([&] { return screen_pixel(x, y) == "#C02020"; }, 10s)) << screen_pixel(x, y);
    if (c.hung) {
        ASSERT_TRUE(server.wait_for_count("/looping", 1, 20s));
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (responsive() && std::chrono::steady_clock::now() < until) {
            testing_support::press_key_on(GTK_WIDGET(view()), GDK_KEY_a);
            pump_until([&] { return !responsive(); }, 6s);
        }
        ASSERT_FALSE(responsive()) << "the page never hung";
    }

    Gtk::MessageDialog dialog(*Glib::wrap(window()), "A question", false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_OK, false);
    dialog.set_default_size(400, 300);
    dialog.move(0, 0);
    dialog.show();
    ASSERT_TRUE(pump_until([&] { return screen_pixel(x, y) != "#C02020"; }, 10s)) << "the dialog does not cover the view";
    if (c.hung) {
        webkit_web_view_terminate_web_process(browser.view());
    } else {
        for (pid_t pid : testing_support::web_processes(::getpid())) ::kill(pid, SIGKILL);
        ASSERT_TRUE(shown("Page stopped"));
    }
    if (!c.covered_while_next) dialog.hide();
    call(ids::Navigate, {server.url("/b")});
    ASSERT_TRUE(shown("b"));
    dialog.hide();
    EXPECT_TRUE(pump_until([&] { return screen_pixel(x, y) == "#20C040"; }, 10s)) << screen_pixel(x, y);
}

const Case cases[] = {
    {"CrashedCoveredWhileTheNextLoads", false, true},
    {"CrashedUncoveredFirst", false, false},
    {"HungEndedCoveredWhileTheNextLoads", true, true},
    {"HungEndedUncoveredFirst", true, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, NewProcessPaint, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
