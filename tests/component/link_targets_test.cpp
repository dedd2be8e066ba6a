// Where a link goes, on the real engine against a loopback server: its address floating over the
// view while the pointer rests on it, and links the user opens in windows of their own.
#include <gtest/gtest.h>

#include <algorithm>

#include "gtk_pump.h"
#include "http_server.h"
#include "link_status.h"
#include "test_hooks.h"
#include "new_windows.h"
#include "own_display.h"

namespace {

// Drives the real engine with synthetic GDK events and checks what the user would see. Pages come
// from page() and the fixture's server; move_to() and leave() build pointer events, and send()
// hands them to GTK. Because the engine answers through the main loop, results are polled with
// pump_until rather than read once. The first test compares the bar's reported text and area with
// the pixels darkest() finds there; the second counts server requests and open windows. A page
// must be shown before the pointer moves, or there is no link under it.
LUMARIN_TESTS_ON_THEIR_OWN_DISPLAY;

using namespace std::chrono_literals;
using testing_support::filling_page;
using testing_support::HttpServer;
using testing_support::pump_for;
using testing_support::pump_until;
using testing_support::view_of;
using testing_support::web_windows_but;

// Differs from the 800 by 500 given to the fixture, so a new window that merely took that size
// fails the size check.
constexpr int kDesignedWidth = 1017, kDesignedHeight = 665;

// White pages with white links that float: what is dark is the bar's text.
HttpServer::Response page(const std::string& title, const std::string& body) {
    // Fixed positioning lets each link's inline style pin it to known view coordinates, which the
    // pointer positions in the tests rely on.
    return filling_page(title, body, "body{background:#fff}a{display:block;position:fixed;font-size:20px;color:#fff}");
}

GdkDevice* pointer_of(GtkWidget* widget) {
    return gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
}

// Events as the windowing system sends them: the engine takes them for the user's.
void send(GtkWidget* widget, GdkEvent* event) {
    gdk_event_set_device(event, pointer_of(widget));
    gtk_main_do_event(event);
    // Also drops the window reference the event holds, which is why move_to() and leave() take one
    // with g_object_ref. Callers must not touch the event afterwards.
    gdk_event_free(event);
}

// A short glide to (x, y): the engine looks at where the pointer rests, not at one jump.
void move_to(WebKitWebView* view, double x, double y) {
    GtkWidget* widget = GTK_WIDGET(view);
    // Approaches from the lower right and ends exactly on the target: for (100, 20) the points are
    // (106, 23), (104, 22), (102, 21), (100, 20).
    for (int step = 3; step >= 0; --step) {
        GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
        event->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
        event->motion.send_event = TRUE;
        event->motion.time = GDK_CURRENT_TIME;
        event->motion.x = x + step * 2;
        event->motion.y = y + step;
        send(widget, event);
        // Runs the main loop so the engine can take each motion before the next; a whole glide
        // lasts about 120 ms.
        pump_for(30ms);
    }
}

void leave(WebKitWebView* view) {
    GtkWidget* widget = GTK_WIDGET(view);
    GdkEvent* event = gdk_event_new(GDK_LEAVE_NOTIFY);
    event->crossing.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->crossing.send_event = TRUE;
    event->crossing.time = GDK_CURRENT_TIME;
    // A point outside the widget, so that the coordinates agree with the pointer having left.
    event->crossing.x = -5;
    event->crossing.y = -5;
    event->crossing.mode = GDK_CROSSING_NORMAL;
    event->crossing.detail = GDK_NOTIFY_ANCESTOR;
    send(widget, event);
}

// The darkest channel value of what the view draws within r (the page is white, the bar's text
// dark), drawn off the screen: another test's window may cover it there.
int darkest(WebKitWebView* view, const GdkRectangle& r) {
    GtkWidget* widget = GTK_WIDGET(view);
    // Sized as the widget, so r is in widget coordinates. It must lie within the allocation, as
    // the loop below does not clip it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, gtk_widget_get_allocated_width(widget),
                                                          gtk_widget_get_allocated_height(widget));
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // An empty r leaves this at 255, the same answer as pure white. RGB24 takes four bytes a pixel
    // with one unused, hence three channels: with a stride of 3200, pixel (2, 1) starts at byte
    // 3208.
    int least = 255;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            for (int c = 0; c < 3; ++c) least = std::min<int>(least, data[y * stride + x * 4 + c]);
    // Must follow the loop, since data points into the surface.
    cairo_surface_destroy(surface);
    return least;
}

class LinkTargets : public testing_support::NewWindowsFixture {
protected:
    LinkTargets()
        : NewWindowsFixture({.designed_width = kDesignedWidth, .designed_height = kDesignedHeight, .width = 800,
                             .height = 500}) {}

    int width(WebKitWebView* v) const { return gtk_widget_get_allocated_width(GTK_WIDGET(v)); }
    int height(WebKitWebView* v) const { return gtk_widget_get_allocated_height(GTK_WIDGET(v)); }
};

TEST_F(LinkTargets, TheLinkUnderThePointerFloatsInACornerOfTheView) {
    server.route("/links", page("Links", "<a href=\"/caf%C3%A9/x%20y?q=%E2%80%AE\" style=\"left:0;top:0;width:300px;"
                                         "height:40px\">top</a><a href=\"/low\" style=\"left:0;bottom:0;"
                                         "width:300px;height:40px\">low</a>"));
    load("/links");
    ASSERT_TRUE(shows(view(), "/links", "Links"));
    // The accented letter is expected decoded, while the space and the right-to-left override keep
    // their escapes; decoded, the override would reorder the text on display.
    const std::string top = server.url("/café/x%20y?q=%E2%80%AE");
    const std::string low = server.url("/low");
    // The order matters: each step starts from the bar the previous one left. Heights are read
    // once, after the page is shown; in a view 500 high, y = 480 falls on the low link, which
    // covers the bottom 40 pixels.
    const struct {
        const char* what;
        double x, y;           // where the pointer goes; x < 0: it leaves the view
        std::string shows;     // the bar's text; "": no bar
        bool right = false;    // on the right-hand corner
    } steps[] = {
        {"onto a link: its address, decoded for reading", 100, 20, top},
        {"off it onto the bare page: gone", 400, 200, ""},
        {"back onto the link", 150, 25, top},
        {"out of the view: gone", -1, -1, ""},
        {"onto a link where the bar would be: the other corner", 40, height(view()) - 10.0, low, true},
        {"along that link, still over the left corner", 120, height(view()) - 20.0, low, true},
        {"along it, past the bar: back to the left", 290, height(view()) - 20.0, low},
        {"onto the first link: the left corner again", 100, 20, top},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Taken before the move, because once the bar is gone its area can no longer be asked for.
        const auto before = toolkit::link_status_shown(view()).area;
        if (step.x < 0)
            leave(view());
        else
            move_to(view(), step.x, step.y);
        EXPECT_TRUE(pump_until([&] { return toolkit::link_status_shown(view()).text == step.shows; }, 10s))
            << toolkit::link_status_shown(view()).text;
        const auto shown = toolkit::link_status_shown(view());
        if (step.shows.empty()) {
            // Painted over with the page again.
            if (before.width > 0) {
                EXPECT_TRUE(pump_until([&] { return darkest(view(), before) == 255; }, 10s)) << darkest(view(), before);
            }
            continue;
        }
        // Stops here on an empty area, for which darkest() could only return 255.
        ASSERT_GT(shown.area.width, 0);
        EXPECT_EQ(shown.area.y + shown.area.height, height(view())) << "on the view's bottom edge";
        // Keeps the two corners apart: in a view 800 wide, a left bar ends by 400 and a right one
        // starts no earlier.
        EXPECT_LE(shown.area.width, width(view()) / 2);
        if (step.right)
            EXPECT_EQ(shown.area.x + shown.area.width, width(view()));
        else
            EXPECT_EQ(shown.area.x, 0);
        EXPECT_TRUE(pump_until([&] { return darkest(view(), shown.area) < 128; }, 10s)) << "its text is on the screen";
    }
}

TEST_F(LinkTargets, LinksOpenInWindowsOfTheirOwnWhenTheUserAsks) {
    server.route("/target", page("Target", "<a href=\"/links\" style=\"inset:0\">back</a>"));
    server.route("/links", page("Links", "<a href=\"/target\" style=\"inset:0\">go</a>"));
    server.route("/blank", page("Links", "<a href=\"/target\" target=\"_blank\" style=\"inset:0\">go</a>"));
    // The script's click counts buttons from 0, so its 1 is the middle button, which is 2 in GDK's
    // numbering below.
    server.route("/faked", page("Links", "<a id=a href=\"/target\" style=\"inset:0\">go</a><script>onload = () => "
                                         "a.dispatchEvent(new MouseEvent('click', {button: 1, ctrlKey: true}))"
                                         "</script>"));
    const struct {
        const char* what;
        std::string opener;
        // Button 0 means the test sends no click and the page acts by itself.
        guint button, state;
        bool opens;  // a window of its own; else the opener's view goes there
    } cases[] = {
        {"middle-click", "/links", 2, 0, true},
        {"Ctrl+click", "/links", 1, GDK_CONTROL_MASK, true},
        {"Shift+click", "/links", 1, GDK_SHIFT_MASK, true},
        {"a target=_blank link, clicked", "/blank", 1, 0, true},
        {"a plain click", "/links", 1, 0, false},
        {"a page's own middle-click: no window", "/faked", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before loading, since /faked follows its link as soon as it loads.
        const int requests = server.count("/target");
        load(c.opener);
        if (c.button) {
            ASSERT_TRUE(shows(view(), c.opener, "Links"));
            move_to(view(), 60, 60);
            click(60, 60, c.button, c.state);
        }
        ASSERT_TRUE(pump_until([&] { return server.count("/target") >= requests + 1; }, 20s)) << "the link was followed";
        if (!c.opens) {
            EXPECT_TRUE(shows(view(), "/target", "Target"));
            // An absence cannot be waited for, so an unwanted window gets half a second to appear.
            pump_for(500ms);
            EXPECT_TRUE(web_windows_but(window()).empty());
            continue;
        }
        GtkWindow* opened = new_window();
        ASSERT_TRUE(opened);
        EXPECT_TRUE(shows(view_of(opened), "/target", "Target"));
        int w = 0, h = 0;
        EXPECT_TRUE(pump_until([&] {
            gtk_window_get_size(opened, &w, &h);
            return w == kDesignedWidth && h == kDesignedHeight;
        }, 10s)) << "the view's designed size: " << w << "x" << h;
        // Gives a second window or a repeated request time to turn up before the exact counts.
        pump_for(500ms);
        EXPECT_EQ(web_windows_but(window()).size(), 1u) << "one window for one click";
        EXPECT_EQ(server.count("/target"), requests + 1);
        EXPECT_EQ(testing_support::uri_of(view()), server.url(c.opener)) << "the opener stays where it was";
        // Its own links float over it too.
        // Moved again until it shows: a move that comes before the new page is laid out finds no link.
        int nudge = 0;
        auto next_move = std::chrono::steady_clock::now();
        EXPECT_TRUE(pump_until(
            [&] {
                // The condition runs over and over; this spaces the glides 250 ms apart, leaving
                // the pointer at rest between them.
                if (std::chrono::steady_clock::now() >= next_move) {
                    move_to(view_of(opened), 50 + nudge, 50);
                    // Alternates the target between x = 50 and 51, so that each glide ends
                    // somewhere new.
                    nudge = 1 - nudge;
                    next_move += 250ms;
                }
                return toolkit::link_status_shown(view_of(opened)).text == server.url("/links");
            },
            30s))
            << "shown: " << toolkit::link_status_shown(view_of(opened)).text;
        // The next case expects the opener's window to be the only one left.
        gtk_widget_destroy(GTK_WIDGET(opened));
    }
}

}  // namespace
