#include "print_guard.h"

#include <gtk/gtkunixprint.h>

#include <chrono>
#include <utility>

#include "view_state.h"

#include "page_question.h"

namespace toolkit {
namespace {

// How long after the user cancelled a dialog the page's asking is ignored.
constexpr std::chrono::milliseconds quiet_after_cancel{3000};

// One view's printing for its page; lives as long as the view.
struct PagePrinting {
    GtkWidget* view = nullptr;
    GtkWidget* dialog = nullptr;
    WebKitPrintOperation* operation = nullptr;  // ours while its dialog is up
    GtkWidget* refuse = nullptr;                // the dialog's "Don't let this page print again"
    int asked = 0;                              // dialogs the page has had
    bool refused = false;
    std::chrono::steady_clock::time_point cancelled{};

    ~PagePrinting() { close(); }

    void close() {
        if (!dialog) return;
        GtkWidget* d = std::exchange(dialog, nullptr);
        g_signal_handlers_disconnect_by_data(d, this);
        gtk_widget_destroy(d);
        g_clear_object(&operation);
        refuse = nullptr;
    }
};

void on_response(GtkDialog* dialog, int response, PagePrinting* p) {
    if (p->refuse && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(p->refuse))) p->refused = true;
    if (response == GTK_RESPONSE_OK && !p->refused) {
        GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(GTK_PRINT_UNIX_DIALOG(dialog));
        if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog)))
            gtk_print_settings_set_printer(settings, gtk_printer_get_name(printer));
        webkit_print_operation_set_print_settings(p->operation, settings);
        g_object_unref(settings);
        webkit_print_operation_set_page_setup(p->operation,
                                              gtk_print_unix_dialog_get_page_setup(GTK_PRINT_UNIX_DIALOG(dialog)));
        // Kept until the engine has printed it.
        WebKitPrintOperation* printing = WEBKIT_PRINT_OPERATION(g_object_ref(p->operation));
        g_signal_connect(printing, "finished", G_CALLBACK(g_object_unref), nullptr);
        webkit_print_operation_print(printing);
    } else {
        p->cancelled = std::chrono::steady_clock::now();
    }
    p->close();
}

// Gone with its window.
void on_dialog_destroy(GtkWidget*, PagePrinting* p) {
    p->dialog = nullptr;
    p->refuse = nullptr;
    g_clear_object(&p->operation);
}

gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, PagePrinting* p) {
    // Handled here in every case: the engine's own dialog runs a loop inside this signal.
    if (p->refused || p->dialog) return TRUE;
    if (p->asked > 0 && std::chrono::steady_clock::now() - p->cancelled < quiet_after_cancel) return TRUE;
    ++p->asked;
    GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, nullptr);
    auto* unix_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
    if (GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation))
        gtk_print_unix_dialog_set_settings(unix_dialog, settings);
    if (GtkPageSetup* setup = webkit_print_operation_get_page_setup(operation))
        gtk_print_unix_dialog_set_page_setup(unix_dialog, setup);
    gtk_print_unix_dialog_set_embed_page_setup(unix_dialog, TRUE);
    gtk_print_unix_dialog_set_manual_capabilities(
        unix_dialog, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                                          GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE |
                                          GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_NUMBER_UP |
                                          GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT));
    if (p->asked > 1) {
        p->refuse = gtk_check_button_new_with_label("Don't let this page print again");
        gtk_widget_set_margin_start(p->refuse, 12);
        gtk_widget_set_margin_bottom(p->refuse, 6);
        gtk_box_pack_end(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), p->refuse, FALSE, FALSE, 0);
        gtk_widget_show(p->refuse);
    }
    place_page_question(dialog, p->view);
    p->dialog = dialog;
    p->operation = WEBKIT_PRINT_OPERATION(g_object_ref(operation));
    // Answered through its signal: the page, the window and its buttons go on meanwhile.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), p);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_dialog_destroy), p);
    gtk_window_present(GTK_WINDOW(dialog));
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, PagePrinting* p) {
    // Leaving the page takes its dialog with it; the next page starts afresh.
    if (event == WEBKIT_LOAD_STARTED) p->close();
    if (event == WEBKIT_LOAD_COMMITTED) {
        p->asked = 0;
        p->refused = false;
    }
}

void on_page_gone(WebKitWebView*, WebKitWebProcessTerminationReason, PagePrinting* p) { p->close(); }
void on_view_destroy(GtkWidget*, PagePrinting* p) { p->close(); }

}  // namespace

void guard_page_printing(WebKitWebView* view) {
    auto* p = &attach_state<PagePrinting>(view);
    p->view = GTK_WIDGET(view);
    g_signal_connect(view, "print", G_CALLBACK(on_print), p);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), p);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_page_gone), p);
    g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroy), p);
}

}  // namespace toolkit
