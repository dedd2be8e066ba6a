// Files dragged onto a page from another program, as a file manager drags them: a text/uri-list
// of file: addresses, carried by the window system's drag protocol.

#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <fstream>
#include <optional>
#include <string>

#include "gtk_pump.h"
#include "new_windows.h"
#include "own_display.h"
#include "synthetic_input.h"

namespace {

using namespace testing_support;

// The drags move the real pointer: an X display of its own.
LUMARIN_TESTS_ON_THEIR_OWN_DISPLAY;

// The title carries the result back to the test, such as "area: notes.txt 10 hello drop". The file
// is read, not just named, so one the page may not open shows as unreadable. The drop area covers
// y from 0 to 150 and the file input y from 150 to 300, both 400 wide. Cancelling dragover is what
// makes a plain element accept drops.
const char* const kPage = R"(<!DOCTYPE html><html><head><title>drops</title>
<style>body{margin:0} #area{position:absolute;left:0;top:0;width:400px;height:150px;background:#cde}
#input{position:absolute;left:0;top:150px;width:400px;height:150px}</style></head><body>
<div id="area"></div><input id="input" type="file">
<script>
function report(where, files) {
  if (!files.length) { document.title = where + ': 0 files'; return; }
  const f = files[0];
  f.text().then(t => { document.title = where + ': ' + f.name + ' ' + f.size + ' ' + t; },
                e => { document.title = where + ': ' + f.name + ' ' + f.size + ' unreadable'; });
}
const area = document.getElementById('area');
area.addEventListener('dragover', e => e.preventDefault());
area.addEventListener('drop', e => { e.preventDefault(); report('area', e.dataTransfer.files); });
document.getElementById('input').addEventListener('change', e => report('input', e.target.files));
</script></body></html>)";

// Blocks until the program has run, and GTK handles the resulting events in the next pump. A
// failing ASSERT leaves this helper alone; the test goes on with its next step.
void xdotool(const std::string& args) {
    const std::string line = "xdotool " + args;
    ASSERT_EQ(system(line.c_str()), 0) << line;
}

// The constructor serves the drop page, writes the file and shows a small window that offers it as
// a drag. A test loads a page, calls drag_to() and then waits for the title or address to change.
// Source and target both run on this process's main loop, so the drag advances only while it is
// pumped.
class DroppedFiles : public NewWindowsFixture {
protected:
    DroppedFiles() {
        HttpServer::Response page;
        page.body = kPage;
        server.route("/drops", page);
        folder = g_dir_make_tmp("lumarin-drops-XXXXXX", nullptr);
        path = std::string(folder) + "/notes.txt";
        // The stream is a temporary, closed and flushed by the end of the statement. The text is
        // 10 bytes long, the size the expected titles contain.
        std::ofstream(path) << "hello drop";
        // The drag's source: a window of its own, as another program's would be.
        source.set_default_size(60, 60);
        source.move(600, 600);
        // The drag starts from an event box, because a label has no window of its own to receive
        // the button press. The targets are left empty here and the address list is added by the
        // next call.
        gtk_drag_source_set(GTK_WIDGET(label_box.gobj()), GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
        gtk_drag_source_add_uri_targets(GTK_WIDGET(label_box.gobj()));
        g_signal_connect(label_box.gobj(), "drag-data-get",
                         G_CALLBACK((+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                                        gpointer self) {
                             gchar* uri = g_filename_to_uri(static_cast<DroppedFiles*>(self)->path.c_str(),
                                                            nullptr, nullptr);
                             // GTK expects the array to end with null and makes its own copy of
                             // the text, so the address can be freed right after.
                             gchar* uris[] = {uri, nullptr};
                             gtk_selection_data_set_uris(data, uris);
                             g_free(uri);
                         })),
                         this);
        label_box.add(label);
        source.add(label_box);
        source.show_all();
        gtk_window_move(window(), 0, 0);
    }
    ~DroppedFiles() override {
        // The file goes first, since g_rmdir removes only an empty folder.
        g_unlink(path.c_str());
        g_rmdir(folder);
        g_free(folder);
    }

    // Drags the file from the source window to (x, y) of the view (the browser's unless given),
    // with the real pointer.
    void drag_to(int x, int y, WebKitWebView* onto = nullptr) {
        // The origin is in screen coordinates, as xdotool needs. Adding 30 to each gives the
        // middle of the 60 by 60 window.
        int sx = 0, sy = 0;
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(label_box.gobj())), &sx, &sy);
        drag(sx + 30, sy + 30, x, y, onto);
    }

    // Drags from (sx, sy) of the screen to (x, y) of the view.
    void drag(int sx, int sy, int x, int y, WebKitWebView* onto = nullptr) {
        int vx = 0, vy = 0;
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(onto ? onto : browser.view())), &vx, &vy);
        const auto at = [](int px, int py) { return std::to_string(px) + " " + std::to_string(py); };
        sx -= 30, sy -= 30;
        xdotool("mousemove " + at(sx + 30, sy + 30));
        pump_for(std::chrono::milliseconds(200));
        xdotool("mousedown 1");
        pump_for(std::chrono::milliseconds(200));
        // Moves in ten steps with pumping between, so that GTK sees enough motion to start a drag
        // and the page gets its events on the way. With the view at the screen's corner, going
        // from x 630 to 200 gives 587 at step 1 and exactly 200 at step 10; multiplying before
        // dividing keeps rounding from adding up.
        for (int step = 1; step <= 10; ++step) {
            xdotool("mousemove " + at(sx + 30 + (vx + x - sx - 30) * step / 10, sy + 30 + (vy + y - sy - 30) * step / 10));
            pump_for(std::chrono::milliseconds(100));
        }
        // One more small motion over the target and time to answer it, so the page has accepted
        // the drag at this spot before the button is released.
        xdotool("mousemove " + at(vx + x + 1, vy + y + 1));
        pump_for(std::chrono::milliseconds(300));
        xdotool("mouseup 1");
    }

    Gtk::Window source;
    Gtk::EventBox label_box;
    Gtk::Label label{"notes.txt"};
    gchar* folder = nullptr;
    std::string path;
};

TEST_F(DroppedFiles, ReachThePageOnItsDropAreaAndFileInput) {
    struct Case {
        const char* where;
        int x, y;
    };
    // The points are inside the two halves of the page: y 75 is the middle of the area, y 225 the
    // middle of the input.
    for (const Case& c : {Case{"area", 200, 75}, Case{"input", 60, 225}}) {
        SCOPED_TRACE(c.where);
        // Loading the page again puts the title back to "drops", so the second case cannot pass on
        // the result of the first.
        call(toolkit::web_view::Navigate, {server.url("/drops")});
        ASSERT_TRUE(shows("drops"));
        drag_to(c.x, c.y);
        const std::string expected = std::string(c.where) + ": notes.txt 10 hello drop";
        EXPECT_TRUE(pump_until([&] { return title() == expected; }, std::chrono::seconds(20)))
            << "the page shows " << title() << " at " << uri();
    }
}

TEST_F(DroppedFiles, ReachAPageInAWindowAPageOpened) {
    HttpServer::Response opener;
    opener.body = "<!DOCTYPE html><title>opener</title><a href=\"/drops\" target=\"_blank\" "
                  "style=\"display:block;position:fixed;inset:0\">open</a>";
    server.route("/opener", opener);
    call(toolkit::web_view::Navigate, {server.url("/opener")});
    ASSERT_TRUE(shows("opener"));
    // The link covers the whole page, so any point in it opens the new window.
    click(40, 40);
    GtkWindow* popup = new_window();
    ASSERT_TRUE(popup) << "no new window";
    WebKitWebView* opened = view_of(popup);
    ASSERT_TRUE(shows(opened, "/drops", "drops")) << "no window with the page";
    gtk_window_move(popup, 0, 0);
    gtk_window_resize(popup, 400, 300);
    // Moving and resizing take effect through the window system. The drag reads the view's
    // position once at its start, so the window has to have settled by then. The size of 400 by
    // 300 holds both halves of the page.
    pump_for(std::chrono::milliseconds(500));
    drag_to(200, 75, opened);
    EXPECT_TRUE(pump_until([&] { return title_of(opened) == "area: notes.txt 10 hello drop"; },
                           std::chrono::seconds(20)))
        << "the page shows " << title_of(opened);
}

TEST_F(DroppedFiles, OpenOnAPageThatTakesNoDrop) {
    server.route("/plain", titled_page("plain"));
    call(toolkit::web_view::Navigate, {server.url("/plain")});
    ASSERT_TRUE(shows("plain"));
    drag_to(200, 150);
    gchar* file_uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    // With no handler on the page to take the drop, the view itself is expected to go to the
    // file's address.
    const std::string expected = file_uri;
    g_free(file_uri);
    EXPECT_TRUE(pump_until([&] { return uri() == expected && !loading(); }, std::chrono::seconds(20))) << uri();
}

// A page writes the address list of a drag it starts itself: naming a file there must not
// hand the page that file when it drops onto itself.
TEST_F(DroppedFiles, APagesOwnDragNamingAFileGivesItNoFile) {
    gchar* file_uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    HttpServer::Response page;
    // Replacing zero characters inserts the handle before the drop area. It spans x 300 to 380 and
    // y 200 to 280, above the file input, and its dragstart writes the file's real address into
    // the drag.
    page.body = std::string(kPage).replace(std::string(kPage).find("<div id=\"area\"></div>"), 0,
        "<div id=\"handle\" draggable=\"true\" style=\"position:absolute;left:300px;top:200px;width:80px;"
        "height:80px;background:#c00;z-index:2\"></div><script>document.getElementById('handle')."
        "addEventListener('dragstart', e => e.dataTransfer.setData('text/uri-list', '" + std::string(file_uri) +
        "'));</script>");
    g_free(file_uri);
    server.route("/own", page);
    call(toolkit::web_view::Navigate, {server.url("/own")});
    ASSERT_TRUE(pump_until([&] { return !loading() && title() == "drops"; }, std::chrono::seconds(20)));
    int vx = 0, vy = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(browser.view())), &vx, &vy);
    // Presses in the middle of the handle, at 340, 240 of the view, and lets go in the middle of
    // the drop area.
    drag(vx + 340, vy + 240, 200, 75);
    // This title also proves that the drop arrived: had the drag not worked at all, it would still
    // be "drops".
    EXPECT_TRUE(pump_until([&] { return title() == "area: 0 files"; }, std::chrono::seconds(20))) << title();
}

}  // namespace
