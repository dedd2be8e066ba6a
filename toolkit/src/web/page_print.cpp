/*
 * Runs at most one print dialog for each view and turns its answer into a WebKit print operation
 * that goes on by itself. print_page fills the dialog from the settings and page setup kept in
 * engine().printing and hangs it on the view under kDialogKey. on_response starts the printing and
 * stores the user's choices back there for the next time. The dialog holds a reference to the
 * view, which on_dialog_destroyed gives back after clearing the key, however the dialog came to
 * its end.
 */
#include "page_print.h"
#include "test_hooks.h"

#include <gtk/gtkunixprint.h>

#include "dialogs.h"
#include "engine.h"
#include "page_site.h"

namespace toolkit {
namespace {

constexpr const char* kDialogKey = "lumarin-print-dialog";
// In characters, not bytes.
constexpr glong kLongestName = 100;


void tell_failure(GtkWindow* owner, const char* what) {
    show_message(owner, {.type = GTK_MESSAGE_ERROR, .title = "Print", .text = "The page could not be printed",
                         .detail = what});
}

// The error may be null, hence the fallback text; the view is kept alive by the reference this
// connection holds.
void on_failed(WebKitPrintOperation*, GError* error, gpointer view) {
    tell_failure(window_of(GTK_WIDGET(view)), error && error->message ? error->message : "unknown failure");
}

void remember_folder(GtkPrintSettings* settings) {
    // The next print to a file goes to the same folder, under the next page's name.
    if (const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI)) {
        GFile* file = g_file_new_for_uri(uri);
        if (GFile* folder = g_file_get_parent(file)) {
            gchar* path = g_file_get_path(folder);  // a path, not an address, to the file printer
            if (path) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR, path);
            g_free(path);
            g_object_unref(folder);
        }
        g_object_unref(file);
        // While an output address is set it wins over folder and base name, so the next dialog
        // would offer the old file again.
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, nullptr);
    }
}

// Any answer but OK, or OK with no printer selected, only closes the dialog and keeps nothing of
// what was chosen in it.
void on_response(GtkDialog* dialog, int response, gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);  // the dialog's reference keeps it
    auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(print_dialog);
    if (response == GTK_RESPONSE_OK && printer) {
        GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(print_dialog);
        // The operation shows no dialog of its own, so the printer has to be named in its
        // settings.
        gtk_print_settings_set_printer(settings, gtk_printer_get_name(printer));
        GtkPageSetup* page_setup = gtk_print_unix_dialog_get_page_setup(print_dialog);
        WebKitPrintOperation* operation = webkit_print_operation_new(view);
        webkit_print_operation_set_print_settings(operation, settings);
        webkit_print_operation_set_page_setup(operation, page_setup);
        // A failure can come long after the dialog and its reference are gone, so this connection
        // holds the view itself and lets go when it is dropped.
        g_signal_connect_data(operation, "failed", G_CALLBACK(on_failed), g_object_ref(view),
                              [](gpointer view, GClosure*) { g_object_unref(view); }, GConnectFlags(0));
        // Gives back the reference from webkit_print_operation_new; WebKit emits "finished" after
        // "failed" too, so both ends pass here.
        g_signal_connect(operation, "finished", G_CALLBACK(g_object_unref), nullptr);
        webkit_print_operation_print(operation);  // on its own from here
        g_set_object(&engine().printing.page_setup, page_setup);
        // Works on the very object the operation was given: moved above the print call, it would
        // take the output file's address from it.
        remember_folder(settings);
        g_set_object(&engine().printing.settings, settings);
        g_object_unref(settings);
    }
    // Runs on_dialog_destroyed, which may drop the last reference to the view: don't use the view
    // after this.
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Answered, or gone with its window.
void on_dialog_destroyed(GtkWidget*, gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    // Before the unref, which may free the view.
    g_object_set_data(G_OBJECT(view), kDialogKey, nullptr);
    g_object_unref(view);
}

}  // namespace

// Read by print_page only while the kept settings name no output folder; once they do, a call here
// changes nothing.
void set_print_folder(const std::string& folder) { engine().printing.first_folder = folder; }

// The title "..Sales: Q1/Q2?" becomes "Sales Q1 Q2". If nothing usable is left the page's host is
// taken, and without a host the word "page", so the result is never empty.
std::string print_file_name(const char* title, const char* uri) {
    std::string name;
    // The UTF-8 steps below need valid text, so a title that is not valid is passed over whole.
    if (title && g_utf8_validate(title, -1, nullptr)) {
        // No folder, no hidden file, nothing a file name cannot hold or a user cannot read.
        for (const char* p = title; *p; p = g_utf8_next_char(p)) {
            const gunichar c = g_utf8_get_char(p);
            if (g_utf8_strlen(name.c_str(), -1) >= kLongestName) break;
            if (c == ' ' || c == '/' || c == '\\' || g_unichar_iscntrl(c) || !g_unichar_isprint(c) || c == ':' || c == '*' ||
                c == '?' || c == '"' || c == '<' || c == '>' || c == '|') {
                // A run of unusable characters becomes one space, and none at the start.
                if (!name.empty() && name.back() != ' ') name += ' ';
                continue;
            }
            char utf8[6];
            name.append(utf8, g_unichar_to_utf8(c, utf8));
        }
    }
    const auto first = name.find_first_not_of(" .");
    name = first == std::string::npos ? "" : name.substr(first);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    if (name.empty() && uri) {
        name = Site::of(uri).host;
    }
    return name.empty() ? "page" : name;
}

void print_page(WebKitWebView* view) {
    if (auto* open = static_cast<GtkWindow*>(g_object_get_data(G_OBJECT(view), kDialogKey))) {
        gtk_window_present(open);
        return;
    }
    GtkWindow* owner = window_of(GTK_WIDGET(view));
    GtkWidget* dialog = gtk_print_unix_dialog_new("Print", owner);
    auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    gtk_print_unix_dialog_set_embed_page_setup(print_dialog, TRUE);
    gtk_print_unix_dialog_set_manual_capabilities(
        print_dialog, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                                           GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE |
                                           GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_GENERATE_PDF |
                                           GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT));
    // The dialog works on a copy, so a cancelled dialog leaves the kept settings as they were.
    const auto& last = engine().printing;
    GtkPrintSettings* settings = last.settings ? gtk_print_settings_copy(last.settings) : gtk_print_settings_new();
    const std::string name = print_file_name(webkit_web_view_get_title(view), webkit_web_view_get_uri(view));
    // Set on each call, over the name the copied settings carry from the page before.
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, name.c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    // The documents folder, else the home folder; never the folder the program was started in.
    if (!gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR)) {
        const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
        const char* folder = !last.first_folder.empty() ? last.first_folder.c_str() : documents ? documents : g_get_home_dir();
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR, folder);
    }
    gtk_print_unix_dialog_set_settings(print_dialog, settings);
    g_object_unref(settings);
    if (last.page_setup) gtk_print_unix_dialog_set_page_setup(print_dialog, last.page_setup);
    // A plain pointer without a reference; on_dialog_destroyed clears it, so one that is found
    // here is still alive.
    g_object_set_data(G_OBJECT(view), kDialogKey, dialog);
    // Answered through its signal, never in a loop of its own: the program goes on meanwhile.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), view);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_dialog_destroyed), g_object_ref(view));
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace toolkit
