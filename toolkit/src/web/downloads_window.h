#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <string>

namespace toolkit {

// A download's row in the downloads window, from the user's choice of a place on.
struct DownloadRow {
    WebKitDownload* download = nullptr;  // our reference, while it runs
    std::string target;
    std::function<void(DownloadRow*)> retry;
    GtkWidget* progress = nullptr;
    GtkWidget* status = nullptr;
    GtkWidget* cancel = nullptr;
    GtkWidget* open = nullptr;
    GtkWidget* folder = nullptr;
    GtkWidget* again = nullptr;
    // What had arrived when, over the last few seconds, for the speed.
    std::deque<std::pair<gint64, guint64>> samples;
};

// The downloads window: the program's one window of this run's downloads, newest first, each with
// its progress and what can be done with it.

// Shows a download the user has chosen a place for, bringing the window up near the given one.
// retry starts it again into the same place and hands the row the new download.
DownloadRow* show_download(WebKitDownload* download, const std::string& target, GtkWindow* near,
                           std::function<void(DownloadRow*)> retry);

// The download of the row started again.
void download_restarted(DownloadRow* row, WebKitDownload* download);

// The row's download has ended: whole and in place where failure is empty, else why not.
void download_ended(DownloadRow* row, const std::string& failure);

// Brings the downloads window up again, near the given window.
void show_downloads_window(GtkWindow* near);

// Ctrl+Shift+Y in the window brings the downloads window up again, wherever the focus is.
void show_downloads_on_key(GtkWindow* window);


}  // namespace toolkit
