/*
 * Shows the run's downloads in a single window, one row each, and keeps the rows current while
 * downloads run. The window, the rows and the timer's id live in the engine object and are reached
 * through shown(), so they share its lifetime. show_download builds a row and passes it to
 * download_restarted, which takes a reference to the download and starts a timer that refreshes
 * the rows twice a second. download_ended drops that reference, and a null download is what marks
 * a row as finished for the timer, the buttons and update. A retry goes back through
 * download_restarted with the same row.
 */
#include "downloads_window.h"
#include "test_hooks.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "engine.h"
#include "page_site.h"

namespace toolkit {


namespace {

// Goes through engine(), which creates the engine on first use, so the state is there whichever
// function here is called first.
Engine::DownloadsWindow& shown() { return engine().downloads_window; }

std::string formatted_size(guint64 bytes) {
    gchar* text = g_format_size(bytes);
    std::string result(text);
    g_free(text);
    return result;
}

// Minutes are rounded to the nearest, so 100 s gives (100 + 30) / 60 = 2 min. From an hour on they
// are cut down instead: 5400 s gives 1 h and 1800 / 60 = 30 min.
std::string time_left(guint64 seconds) {
    if (seconds < 60) return std::to_string(seconds) + " s left";
    if (seconds < 3600) return std::to_string((seconds + 30) / 60) + " min left";
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min left";
}

// Hides all four buttons before showing the given ones, so a row's buttons depend only on its
// present state and not on the one before.
void show_only(DownloadRow& row, std::initializer_list<GtkWidget*> buttons) {
    for (GtkWidget* b : {row.cancel, row.open, row.folder, row.again}) gtk_widget_set_visible(b, FALSE);
    for (GtkWidget* b : buttons) gtk_widget_set_visible(b, TRUE);
}

void update(DownloadRow& row) {
    // An ended row keeps its final text: without this check the next tick would write over the
    // size or the failure shown there.
    if (!row.download) return;
    const guint64 received = webkit_download_get_received_data_length(row.download);
    WebKitURIResponse* response = webkit_download_get_response(row.download);
    const guint64 total = response ? webkit_uri_response_get_content_length(response) : 0;
    const gint64 now = g_get_monotonic_time();
    // The samples form a sliding window of about five seconds, so the speed follows recent changes
    // without jumping at each tick. At least two stay, however old, so that after a long gap
    // between ticks there is still an earlier point to measure from.
    row.samples.emplace_back(now, received);
    while (row.samples.size() > 2 && now - row.samples.front().first > 5 * G_USEC_PER_SEC) row.samples.pop_front();
    const auto& [then, had] = row.samples.front();
    const double seconds = double(now - then) / G_USEC_PER_SEC;
    // Right after a start the oldest sample is the one just added, so seconds is 0 and the
    // division must not happen. Below 0.2 s the figure would be mostly noise; a speed of 0 leaves
    // both speed and time out of the text.
    const double speed = seconds > 0.2 ? double(received - had) / seconds : 0;

    std::string text = formatted_size(received);
    // A total of 0 means that no length is known, and one smaller than what has arrived cannot be
    // right. Either way a fraction would mislead, so only the received size is shown.
    if (total > 0 && received <= total) {
        text += " of " + formatted_size(total);
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row.progress), double(received) / double(total));
    } else {
        gtk_progress_bar_pulse(GTK_PROGRESS_BAR(row.progress));  // no size given: it moves all the same
    }
    if (speed > 0) {
        text += ", " + formatted_size(guint64(speed)) + "/s";
        // The 0.5 rounds to the nearest second: 10 MB left at 4 MB/s is 2.5 s, shown as 3 s. The
        // test on total also keeps the unsigned subtraction from wrapping round.
        if (total > received) text += ", " + time_left(guint64(double(total - received) / speed + 0.5));
    }
    gtk_label_set_text(GTK_LABEL(row.status), text.c_str());
}

// Refreshes every row and keeps the timer only while some row still holds a download. The id is
// set to 0 when the timer ends because start_ticking takes a nonzero id for a running timer, and
// the engine's destructor removes the source by that id.
gboolean tick(gpointer) {
    bool running = false;
    for (auto& row : shown().rows) {
        update(*row);
        running = running || row->download;
    }
    if (running) return G_SOURCE_CONTINUE;
    shown().ticking = 0;  // nothing to watch: no wake-ups
    return G_SOURCE_REMOVE;
}

// One timer serves all rows, so a second download started meanwhile adds none.
void start_ticking() {
    if (!shown().ticking) shown().ticking = g_timeout_add(500, tick, nullptr);
}

// Gives an empty string where the path cannot be turned into an address, for instance because it
// is not absolute.
std::string file_uri(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string result = uri ? uri : "";
    g_free(uri);
    return result;
}

// Launches the desktop's application for the address; a failure shows in the row.
void launch(DownloadRow& row, const std::string& uri) {
    // A launcher given through set_launcher replaces the desktop's own entirely; its false result
    // is reported in the row just as a launch error would be.
    if (shown().launcher) {
        if (!shown().launcher(uri)) gtk_label_set_text(GTK_LABEL(row.status), "No application opens it");
        return;
    }
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gtk_widget_get_display(row.status));
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), G_APP_LAUNCH_CONTEXT(context), &error)) {
        gtk_label_set_text(GTK_LABEL(row.status), error->message);
        g_error_free(error);
    }
    g_object_unref(context);
}

// The fallback when no file manager can be asked to point out the file: the folder opens without
// the file selected.
void open_folder_itself(DownloadRow& row) {
    gchar* folder = g_path_get_dirname(row.target.c_str());
    launch(row, file_uri(folder));
    g_free(folder);
}

// A reply of any kind means that the file manager took the request. An error, which includes the
// call's timeout, leads to the plain folder instead.
void on_shown_in_file_manager(GObject* bus, GAsyncResult* result, gpointer data) {
    auto& row = *static_cast<DownloadRow*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (reply) {
        g_variant_unref(reply);
        return;
    }
    g_error_free(error);
    open_folder_itself(row);  // no file manager answers there
}

// Second step of Open Folder, once the session bus is connected. ShowItems asks the file manager
// to open the folder with the file selected, which launching the folder's address cannot do. The
// row travels on as the callback's data, so it has to outlive the reply.
void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
    auto& row = *static_cast<DownloadRow*>(data);
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!bus) {
        open_folder_itself(row);
        return;
    }
    const std::string uri = file_uri(row.target);
    const char* items[] = {uri.c_str(), nullptr};
    // Waits at most 10000 ms for the reply. The pending call keeps its own reference to the
    // connection, so ours can be released straight after.
    g_dbus_connection_call(bus, shown().file_manager.c_str(), "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, on_shown_in_file_manager, &row);
    g_object_unref(bus);
}

// Buttons are packed from the end, so the first one made stands furthest right. They are exempt
// from show_all, as otherwise showing the finished row would reveal all four at once; show_only
// decides which appear.
GtkWidget* button(const char* caption, GtkWidget* box, void (*clicked)(GtkButton*, DownloadRow*), DownloadRow* row) {
    GtkWidget* b = gtk_button_new_with_label(caption);
    g_signal_connect(b, "clicked", G_CALLBACK(clicked), row);
    gtk_box_pack_end(GTK_BOX(box), b, FALSE, FALSE, 0);
    gtk_widget_set_no_show_all(b, TRUE);
    return b;
}

// Esc closes it, as a dialog.
gboolean on_window_key(GtkWidget* window, GdkEventKey* key, gpointer) {
    if (key->keyval != GDK_KEY_Escape) return FALSE;
    gtk_widget_hide(window);
    return TRUE;
}

// Ctrl+Shift+Y, in any window of ours, before the focused widget sees it: the address box's keys too.
gboolean on_key_for_downloads(GtkWidget* window, GdkEventKey* key, gpointer) {
    // The mask drops lock keys such as Caps Lock, while the exact comparison refuses further
    // modifiers such as Alt. With Shift held the key arrives as a capital Y, hence the lowering.
    const auto mods = key->state & gtk_accelerator_get_default_mod_mask();
    if (mods != (GDK_CONTROL_MASK | GDK_SHIFT_MASK) || gdk_keyval_to_lower(key->keyval) != GDK_KEY_y) return FALSE;
    show_downloads_window(GTK_WINDOW(window));
    return TRUE;
}

// Builds the window once and leaves it hidden: only its contents are shown here, and present_near
// brings up the window itself.
void make_window() {
    if (shown().window) return;
    shown().window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(shown().window), "Downloads");
    gtk_window_set_default_size(GTK_WINDOW(shown().window), 560, 360);
    gtk_window_set_type_hint(GTK_WINDOW(shown().window), GDK_WINDOW_TYPE_HINT_DIALOG);
    // Closing it only hides it: the downloads go on.
    g_signal_connect(shown().window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    g_signal_connect(shown().window, "key-press-event", G_CALLBACK(on_window_key), nullptr);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    shown().list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(shown().list), GTK_SELECTION_NONE);
    atk_object_set_name(gtk_widget_get_accessible(shown().list), "Downloads");
    gtk_container_add(GTK_CONTAINER(scrolled), shown().list);
    gtk_container_add(GTK_CONTAINER(shown().window), scrolled);
    gtk_widget_show_all(scrolled);
}

void present_near(GtkWindow* near) {
    make_window();
    // A window cannot be transient for itself, so the downloads window is left out here; with no
    // near window the earlier parent stays.
    if (near && near != GTK_WINDOW(shown().window)) gtk_window_set_transient_for(GTK_WINDOW(shown().window), near);
    gtk_window_present(GTK_WINDOW(shown().window));
}

std::string host_of(WebKitDownload* download) {
    return Site::of(webkit_uri_request_get_uri(webkit_download_get_request(download))).host;
}

}  // namespace

DownloadRow* show_download(WebKitDownload* download, const std::string& target, GtkWindow* near,
                           std::function<void(DownloadRow*)> retry) {
    make_window();
    // The row is held by pointer, so its address stays the same as more rows are added. The button
    // handlers and the caller keep that address.
    auto owned = std::make_unique<DownloadRow>();
    DownloadRow* row = owned.get();
    shown().rows.push_back(std::move(owned));
    row->target = target;
    row->retry = std::move(retry);

    gchar* base = g_path_get_basename(target.c_str());
    const std::string name = base;
    g_free(base);
    const std::string site = host_of(download);

    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    g_object_set(grid, "margin", 8, nullptr);
    GtkWidget* title = gtk_label_new(nullptr);
    gtk_label_set_text(GTK_LABEL(title), name.c_str());  // plain text: the name comes from the page
    gtk_label_set_xalign(GTK_LABEL(title), 0);
    gtk_label_set_ellipsize(GTK_LABEL(title), PANGO_ELLIPSIZE_MIDDLE);
    gtk_widget_set_hexpand(title, TRUE);
    GtkWidget* from = gtk_label_new(nullptr);
    gtk_label_set_text(GTK_LABEL(from), site.c_str());
    gtk_label_set_xalign(GTK_LABEL(from), 1);
    gtk_style_context_add_class(gtk_widget_get_style_context(from), "dim-label");
    row->progress = gtk_progress_bar_new();
    gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(row->progress), 0.1);
    atk_object_set_name(gtk_widget_get_accessible(row->progress), name.c_str());
    row->status = gtk_label_new("Starting");
    gtk_label_set_xalign(GTK_LABEL(row->status), 0);
    gtk_label_set_line_wrap(GTK_LABEL(row->status), TRUE);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    row->cancel = button("Cancel", buttons, [](GtkButton*, DownloadRow* r) {
        // Only asks for the cancellation. The row changes when download_ended is called for it.
        if (r->download) webkit_download_cancel(r->download);
    }, row);
    row->folder = button("Open Folder", buttons, [](GtkButton*, DownloadRow* r) {
        g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, r);
    }, row);
    row->open = button("Open", buttons, [](GtkButton*, DownloadRow* r) { launch(*r, file_uri(r->target)); }, row);
    row->again = button("Try Again", buttons, [](GtkButton*, DownloadRow* r) {
        // The retry is expected to call download_restarted with the new download; until then the
        // row holds none.
        if (!r->download && r->retry) r->retry(r);
    }, row);
    gtk_grid_attach(GTK_GRID(grid), title, 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), from, 1, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), row->progress, 0, 1, 2, 1);
    gtk_grid_attach(GTK_GRID(grid), row->status, 0, 2, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), buttons, 1, 2, 1, 1);
    GtkWidget* list_row = gtk_list_box_row_new();
    gtk_container_add(GTK_CONTAINER(list_row), grid);
    atk_object_set_name(gtk_widget_get_accessible(list_row),
                        (site.empty() ? name : name + " from " + site).c_str());
    gtk_widget_show_all(list_row);
    gtk_list_box_prepend(GTK_LIST_BOX(shown().list), list_row);  // newest first

    // Must come after the widgets are built, since it writes to the progress bar, the status and
    // the buttons.
    download_restarted(row, download);
    present_near(near);
    return row;
}

void download_restarted(DownloadRow* row, WebKitDownload* download) {
    if (row->download) g_object_unref(row->download);
    row->download = WEBKIT_DOWNLOAD(g_object_ref(download));
    // The new download counts from zero again. Against an old sample of, say, 5 MB the unsigned
    // difference in update would wrap to an enormous speed.
    row->samples.clear();
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row->progress), 0);
    gtk_label_set_text(GTK_LABEL(row->status), "Starting");
    show_only(*row, {row->cancel});
    update(*row);
    start_ticking();
}

void download_ended(DownloadRow* row, const std::string& failure) {
    // Only the first end counts: a later call for the same run leaves the result already shown.
    if (!row->download) return;
    // Read before the reference is dropped, which may be the last one to the download.
    const guint64 received = webkit_download_get_received_data_length(row->download);
    g_clear_object(&row->download);
    if (failure.empty()) {
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row->progress), 1);
        gtk_label_set_text(GTK_LABEL(row->status), formatted_size(received).c_str());
        show_only(*row, {row->open, row->folder});
    } else {
        gtk_label_set_text(GTK_LABEL(row->status), failure.c_str());
        show_only(*row, {row->again});
    }
}

void show_downloads_window(GtkWindow* near) { present_near(near); }

// Marks the window itself, so calling this again for the same window does not connect the handler
// twice.
void show_downloads_on_key(GtkWindow* window) {
    static constexpr const char* kWatched = "lumarin-downloads-key";
    if (g_object_get_data(G_OBJECT(window), kWatched)) return;
    g_object_set_data(G_OBJECT(window), kWatched, GINT_TO_POINTER(1));
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_for_downloads), nullptr);
}

// Null until a download or a request to see the window has created it; afterwards it is returned
// even while hidden.
GtkWindow* downloads_window() { return shown().window ? GTK_WINDOW(shown().window) : nullptr; }

// An empty function brings back the desktop's own launching.
void set_launcher(std::function<bool(const std::string& uri)> given) { shown().launcher = std::move(given); }

// An empty name restores the standard bus name. The object path and interface in the call stay the
// same whatever name is given.
void set_file_manager_bus_name(const std::string& name) {
    shown().file_manager = name.empty() ? "org.freedesktop.FileManager1" : name;
}

}  // namespace toolkit
