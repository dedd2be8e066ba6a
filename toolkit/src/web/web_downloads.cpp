#include "tunables.h"
#include "web_downloads.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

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

// One download from its start to its end. The engine emits "finished" last, after "failed" too.
struct Download {
    WebKitDownload* download;  // our reference, until "finished"
    std::string proposed;      // the bare name offered, for a failure before anything was chosen
    std::string target;        // what the user chose
    std::string part;          // our temporary file beside it, once made
    bool replace = false;      // the user confirmed replacing what is at target
    bool failed = false;
    GtkWidget* dialog = nullptr;
};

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
void start_writing(Download& d, const std::string& target) {
    d.target = target;
    d.replace = g_file_test(target.c_str(), G_FILE_TEST_EXISTS);  // GTK asked before it gave this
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
    webkit_download_set_allow_overwrite(d.download, TRUE);
    webkit_download_set_destination(d.download, d.part.c_str());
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

void on_response(GtkDialog* dialog, int response, Download* d) {
    std::string target;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            target = file;
            g_free(file);
        }
    }
    close_dialog(*d);
    if (target.empty()) {
        webkit_download_cancel(d->download);
        return;
    }
    start_writing(*d, target);
}

// Its window went with the dialog up: no answer will come.
void on_dialog_destroy(GtkWidget*, Download* d) {
    d->dialog = nullptr;
    webkit_download_cancel(d->download);
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, Download* d) {
    d->proposed = proposed_file_name(suggested ? suggested : "");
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
    gtk_window_present(GTK_WINDOW(dialog));
    return TRUE;  // the engine waits for the destination, or the cancel, that the answer gives
}

gboolean on_failed(WebKitDownload*, GError* error, Download* d) {
    d->failed = true;
    close_dialog(*d);
    // Cancelled: by the user's answer, or by us after a box of our own.
    if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
        report(*d, error->message);
    return FALSE;
}

void on_finished(WebKitDownload* download, Download* d) {
    close_dialog(*d);
    if (!d->part.empty()) {
        const int error = d->failed ? 0 : move_into_place(*d);
        if (error) report(*d, g_strerror(error));
        if (d->failed || error) ::unlink(d->part.c_str());
    }
    g_signal_handlers_disconnect_by_data(download, d);
    g_object_unref(download);
    delete d;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    auto* d = new Download{WEBKIT_DOWNLOAD(g_object_ref(download))};
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), d);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), d);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), d);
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

}  // namespace toolkit
