#include "tunables.h"
#include "web_downloads.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "downloads_window.h"
#include "engine.h"
#include "page_site.h"
#include "question_bar.h"

#include "dialogs.h"

namespace toolkit {
namespace {

std::string download_folder() {
    if (const auto& given = tunables().download_folder; !given.empty()) return given;
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (folder && g_file_test(folder, G_FILE_TEST_IS_DIR)) return folder;
    return g_get_home_dir();
}

std::string base_name(const std::string& path) {
    gchar* name = g_path_get_basename(path.c_str());
    std::string result(name);
    g_free(name);
    return result;
}

}  // namespace

// A download started again from its row, into the place chosen the first time.
struct Retry {
    DownloadRow* row;
    std::string target;
    bool replace;
};

// One download from its start to its end. The engine emits "finished" last, after "failed" too.
struct Download {
    WebKitDownload* download;  // our reference, until "finished"
    std::string proposed;      // the bare name offered, for a failure before anything was chosen
    std::string target;        // what the user chose
    std::string part;          // our temporary file beside it, once made
    bool replace = false;      // the user confirmed replacing what is at target
    bool failed = false;
    std::string failure;       // why, where it failed
    bool by_itself = false;    // no press of the user's since the view's previous download
    Site site;                 // of the page that started it
    DownloadRow* row = nullptr;  // in the downloads window, once the user chose a place
    std::optional<Retry> retry;
    GtkWidget* dialog = nullptr;
};

namespace {

constexpr const char* kPressesAtDownload = "lumarin-presses-at-download";
constexpr const char* kPageWatched = "lumarin-download-page-watched";
constexpr const char* kDownload = "lumarin-download";
constexpr const char* kRetry = "lumarin-retry";

std::function<void(DownloadRow*)> retry_of(const Download& d);

// Null once the view is gone.
GtkWindow* owner_of(WebKitDownload* download) {
    return window_of(GTK_WIDGET(webkit_download_get_web_view(download)));
}

void report(const Download& d, const std::string& reason) {
    const std::string name = d.target.empty() ? d.proposed : base_name(d.target);
    show_message(owner_of(d.download), {.type = GTK_MESSAGE_ERROR,
                                        .title = g_get_application_name(),
                                        .text = "The download of " + name + " failed.",
                                        .detail = reason,
                                        .modal = false});
}

void close_dialog(Download& d) {
    if (!d.dialog) return;
    GtkWidget* dialog = std::exchange(d.dialog, nullptr);
    g_signal_handlers_disconnect_by_data(dialog, &d);
    gtk_widget_destroy(dialog);
}

// Writes to a file of our own, made here so that nothing that exists is touched; the engine may
// then overwrite that one file.
void start_writing(Download& d, const std::string& target, bool replace) {
    d.target = target;
    d.replace = replace;
    gchar* folder = g_path_get_dirname(target.c_str());
    const std::string name = base_name(target);
    std::string part = std::string(folder) + "/." + (name.size() <= 64 ? name : "download") + ".XXXXXX.part";
    g_free(folder);
    const int fd = g_mkstemp_full(part.data(), O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) {
        report(d, g_strerror(errno));
        webkit_download_cancel(d.download);  // "failed" then says it was cancelled: no second box
        return;
    }
    ::close(fd);
    d.part = part;
    engine().downloads.parts.insert(part);
    webkit_download_set_allow_overwrite(d.download, TRUE);
    webkit_download_set_destination(d.download, d.part.c_str());
    if (d.row)
        download_restarted(d.row, d.download);
    else
        d.row = show_download(d.download, d.target, owner_of(d.download), retry_of(d));
}

// Only a file the user confirmed replacing is replaced, even one that appeared since the question.
int move_into_place(const Download& d) {
    if (d.replace) return ::rename(d.part.c_str(), d.target.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, d.part.c_str(), AT_FDCWD, d.target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot rename without replacing: a new link fails just as well.
    if (::link(d.part.c_str(), d.target.c_str()) != 0) return errno;
    ::unlink(d.part.c_str());
    return 0;
}

void ask_next();

void on_response(GtkDialog* dialog, int response, Download* d) {
    std::string target;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            target = file;
            g_free(file);
        }
    }
    close_dialog(*d);
    engine().downloads.asking = nullptr;
    if (target.empty())
        webkit_download_cancel(d->download);
    else
        start_writing(*d, target, g_file_test(target.c_str(), G_FILE_TEST_EXISTS));  // GTK asked first
    ask_next();
}

// Its window went with the dialog up: no answer will come.
void on_dialog_destroy(GtkWidget*, Download* d) {
    d->dialog = nullptr;
    engine().downloads.asking = nullptr;
    webkit_download_cancel(d->download);
    ask_next();
}

void ask_where(Download* d) {
    WebKitDownload* download = d->download;
    const std::string save = gtk_word("_Save");
    GtkWidget* dialog = gtk_file_chooser_dialog_new(without_mnemonic(save).c_str(), owner_of(download),
                                                    GTK_FILE_CHOOSER_ACTION_SAVE,
                                                    gtk_word("_Cancel").c_str(), GTK_RESPONSE_CANCEL,
                                                    save.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, download_folder().c_str());
    gtk_file_chooser_set_current_name(chooser, d->proposed.c_str());
    // Modal to nothing: the window's buttons and its close button go on while it is up.
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    d->dialog = dialog;
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), d);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_dialog_destroy), d);
    engine().downloads.asking = d;
    gtk_window_present(GTK_WINDOW(dialog));
}

void ask_next() {
    while (!engine().downloads.asking && !engine().downloads.waiting.empty()) {
        Download* d = engine().downloads.waiting.front();
        engine().downloads.waiting.pop_front();
        // Its page's window went while it waited: nobody to ask.
        if (!webkit_download_get_web_view(d->download)) {
            webkit_download_cancel(d->download);
            continue;
        }
        ask_where(d);
    }
}

void queue_for_saving(Download* d) {
    engine().downloads.waiting.push_back(d);
    ask_next();
}

void answer_several(const std::string& site, int answer) {
    auto waiting = std::exchange(engine().answers.held_downloads[site], {});
    engine().answers.held_downloads.erase(site);
    if (answer == 0) engine().answers.several_downloads[site] = true;
    if (answer == 1) engine().answers.several_downloads[site] = false;
    for (Download* d : waiting) {
        if (answer == 0)
            queue_for_saving(d);
        else
            webkit_download_cancel(d->download);
    }
}

// The second download a page starts by itself, and the rest, are asked about once for its site.
void hold_for_question(Download* d) {
    auto& waiting = engine().answers.held_downloads[d->site.origin()];
    waiting.push_back(d);
    if (waiting.size() > 1) return;  // the question is up already
    WebKitWebView* view = webkit_download_get_web_view(d->download);
    const std::string site = d->site.origin();
    Question q;
    q.text = (d->site.host.empty() ? std::string("This page") : d->site.host) + " wants to download several files";
    q.buttons = {"Allow", "Block"};
    q.refusal = 1;
    q.answered = [site](int answer, bool) { answer_several(site, answer); };
    ask_in_bar(view, std::move(q));
}

gboolean on_decide_destination(WebKitDownload*, const char* suggested, Download* d) {
    d->proposed = proposed_file_name(suggested ? suggested : "");
    if (d->retry) {
        d->row = d->retry->row;
        start_writing(*d, d->retry->target, d->retry->replace);
        return TRUE;
    }
    const auto verdict = engine().answers.several_downloads.find(d->site.origin());
    if (d->by_itself && verdict != engine().answers.several_downloads.end() && !verdict->second)
        webkit_download_cancel(d->download);  // the user blocked this site's
    else if (d->by_itself && verdict == engine().answers.several_downloads.end() && webkit_download_get_web_view(d->download))
        hold_for_question(d);
    else
        queue_for_saving(d);
    return TRUE;  // the engine waits for the destination, or the cancel, that the answer gives
}

gboolean on_failed(WebKitDownload*, GError* error, Download* d) {
    d->failed = true;
    const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    d->failure = cancelled ? "Cancelled" : error->message;
    const bool asking = d->dialog != nullptr;
    close_dialog(*d);
    if (asking) {
        engine().downloads.asking = nullptr;
        ask_next();
    }
    // Cancelled: by the user's answer, or by us after a box of our own. Once it has a row, the
    // row says what went wrong.
    if (!cancelled && !d->row) report(*d, error->message);
    return FALSE;
}

void forget(Download* d) {
    engine().downloads.waiting.erase(std::remove(engine().downloads.waiting.begin(), engine().downloads.waiting.end(), d), engine().downloads.waiting.end());
    for (auto& [site, waiting] : engine().answers.held_downloads) waiting.erase(std::remove(waiting.begin(), waiting.end(), d), waiting.end());
    if (engine().downloads.asking == d) engine().downloads.asking = nullptr;
}

void on_finished(WebKitDownload* download, Download* d) {
    close_dialog(*d);
    forget(d);
    std::string failure = d->failure;
    if (!d->part.empty()) {
        const int error = d->failed ? 0 : move_into_place(*d);
        if (error) {
            failure = g_strerror(error);
            if (!d->row) report(*d, failure);
        }
        if (d->failed || error) ::unlink(d->part.c_str());
        engine().downloads.parts.erase(d->part);
    }
    if (d->row) download_ended(d->row, d->failed || !failure.empty() ? (failure.empty() ? "Failed" : failure) : "");
    g_signal_handlers_disconnect_by_data(download, d);
    g_object_set_data(G_OBJECT(download), kDownload, nullptr);
    g_object_unref(download);
    delete d;
    ask_next();
}

void on_page_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_COMMITTED) g_object_set_data(G_OBJECT(view), kPressesAtDownload, nullptr);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    auto* d = new Download{WEBKIT_DOWNLOAD(g_object_ref(download))};
    if (auto* asked = static_cast<Retry*>(g_object_get_data(G_OBJECT(download), kRetry))) d->retry = *asked;
    g_object_set_data(G_OBJECT(download), kDownload, d);
    if (WebKitWebView* view = webkit_download_get_web_view(download)) {
        d->site = Site::of(webkit_web_view_get_uri(view));
        // Counted from one: no data is a view without downloads yet.
        if (!g_object_get_data(G_OBJECT(view), kPageWatched)) {  // a new page starts afresh
            g_object_set_data(G_OBJECT(view), kPageWatched, GINT_TO_POINTER(1));
            g_signal_connect(view, "load-changed", G_CALLBACK(on_page_load_changed), nullptr);
        }
        const auto before = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(view), kPressesAtDownload));
        const unsigned now = engine().presses.made + 1;
        d->by_itself = before != 0 && before == now;
        g_object_set_data(G_OBJECT(view), kPressesAtDownload, GUINT_TO_POINTER(now));
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), d);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), d);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), d);
}

std::function<void(DownloadRow*)> retry_of(const Download& d) {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(d.download));
    return [uri = std::string(uri ? uri : ""), target = d.target, replace = d.replace](DownloadRow* row) {
        WebKitDownload* again = webkit_web_context_download_uri(engine().context(), uri.c_str());
        const Retry retry{row, target, replace};
        // The engine tells of its start later, or has done so already.
        if (auto* started = static_cast<Download*>(g_object_get_data(G_OBJECT(again), kDownload)))
            started->retry = retry;
        else
            g_object_set_data_full(G_OBJECT(again), kRetry, new Retry(retry),
                                   [](gpointer r) { delete static_cast<Retry*>(r); });
        g_object_unref(again);
    };
}

}  // namespace

void ask_before_downloads(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

std::string proposed_file_name(const std::string& suggested) {
    std::string name = suggested;
    // A server's name may carry folders of either kind of separator.
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
    name.erase(0, name.find_first_not_of('.'));
    return name.empty() ? "download" : name;
}

void user_acted_on(WebKitWebView* view) { g_object_set_data(G_OBJECT(view), kPressesAtDownload, nullptr); }

void remove_unfinished_downloads() {
    auto& parts = engine().downloads.parts;
    for (const auto& part : parts) ::unlink(part.c_str());
    parts.clear();
}

}  // namespace toolkit
