#include "page_dialogs.h"

#include <string>
#include <utility>

#include "page_question.h"
#include "page_site.h"
#include "view_state.h"

namespace toolkit {
namespace {

// One view's dialogs for its page; lives as long as the view.
struct PageDialogs {
    GtkWidget* view = nullptr;
    GtkWidget* dialog = nullptr;
    WebKitScriptDialog* asked = nullptr;  // ours while its dialog is up
    GtkWidget* entry = nullptr;           // a prompt's
    GtkWidget* silence = nullptr;         // "Don't let this page show more dialogs"
    int shown = 0;                        // dialogs the page has had
    bool silenced = false;
    bool leaving = false;  // a new page is on its way: the old one asks nothing more
    guint leave_timer = 0;  // until a load starts on the user's call

    ~PageDialogs() {
        close();
        stop_timer();
    }

    void stop_timer() {
        if (leave_timer) g_source_remove(std::exchange(leave_timer, 0));
    }

    // Closes the open dialog, the page answered as if dismissed.
    void close() {
        if (!dialog) return;
        GtkWidget* d = std::exchange(dialog, nullptr);
        g_signal_handlers_disconnect_by_data(d, this);
        gtk_widget_destroy(d);
        entry = silence = nullptr;
        answer(std::exchange(asked, nullptr), false, nullptr);
    }

    // What the page is told; an alert is told nothing but that it was seen.
    static void answer(WebKitScriptDialog* d, bool accepted, const char* text) {
        if (!d) return;
        set_answer(d, accepted, text);
        webkit_script_dialog_close(d);
        webkit_script_dialog_unref(d);
    }
    static void set_answer(WebKitScriptDialog* d, bool accepted, const char* text) {
        switch (webkit_script_dialog_get_dialog_type(d)) {
            case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: webkit_script_dialog_confirm_set_confirmed(d, accepted); break;
            case WEBKIT_SCRIPT_DIALOG_PROMPT:
                if (accepted && text) webkit_script_dialog_prompt_set_text(d, text);
                break;
            default: break;
        }
    }
};

void on_response(GtkDialog*, int response, PageDialogs* p) {
    if (p->silence && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(p->silence))) p->silenced = true;
    const bool accepted = response == GTK_RESPONSE_OK;
    const std::string text = p->entry ? gtk_entry_get_text(GTK_ENTRY(p->entry)) : "";
    GtkWidget* d = std::exchange(p->dialog, nullptr);
    g_signal_handlers_disconnect_by_data(d, p);
    gtk_widget_destroy(d);
    p->entry = p->silence = nullptr;
    PageDialogs::answer(std::exchange(p->asked, nullptr), accepted, text.c_str());
}

// Gone with its window: the page is answered as if dismissed.
void on_dialog_destroy(GtkWidget*, PageDialogs* p) {
    p->dialog = nullptr;
    p->entry = p->silence = nullptr;
    PageDialogs::answer(std::exchange(p->asked, nullptr), false, nullptr);
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* asked, PageDialogs* p) {
    const auto type = webkit_script_dialog_get_dialog_type(asked);
    const bool leave_question = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
    // Answered at once: alert returns, confirm is Cancel, prompt gives nothing, and the page
    // that asks whether to let the user leave is left.
    if (p->dialog || p->silenced || (p->leaving && !leave_question)) {
        PageDialogs::set_answer(asked, leave_question, nullptr);  // the engine closes it on return
        return TRUE;
    }
    ++p->shown;
    const std::string host = Site::of(webkit_web_view_get_uri(view)).host;
    const std::string name = host.empty() ? "This page" : host;
    // Plain text throughout: the message is the page's to choose.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT,
                                               leave_question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_OTHER,
                                               GTK_BUTTONS_NONE, "%s",
                                               leave_question ? "Leave this page?" : (name + " says").c_str());
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog), "%s",
        leave_question ? "Changes you made may not be saved." : webkit_script_dialog_get_message(asked));
    gtk_window_set_title(GTK_WINDOW(dialog), name.c_str());
    switch (type) {
        case WEBKIT_SCRIPT_DIALOG_ALERT: gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK); break;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Stay", GTK_RESPONSE_CANCEL, "Leave", GTK_RESPONSE_OK, nullptr);
            break;
        default: gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL, "OK", GTK_RESPONSE_OK, nullptr);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        p->entry = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(p->entry), webkit_script_dialog_prompt_get_default_text(asked));
        gtk_entry_set_activates_default(GTK_ENTRY(p->entry), TRUE);
        gtk_box_pack_start(GTK_BOX(area), p->entry, FALSE, FALSE, 0);
    }
    if (p->shown > 1) {
        p->silence = gtk_check_button_new_with_label("Don't let this page show more dialogs");
        gtk_box_pack_start(GTK_BOX(area), p->silence, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(area);
    place_page_question(dialog, p->view);
    p->dialog = dialog;
    p->asked = webkit_script_dialog_ref(asked);
    // Answered through its signal: the window and its buttons go on meanwhile.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), p);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_dialog_destroy), p);
    gtk_window_present(GTK_WINDOW(dialog));
    if (p->entry) gtk_widget_grab_focus(p->entry);
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, PageDialogs* p) {
    if (event == WEBKIT_LOAD_STARTED) {
        p->leaving = true;
        p->stop_timer();
        p->close();
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        p->leaving = false;
        p->shown = 0;
        p->silenced = false;
    }
}

// The user's call started no load: the page stays, and may ask again.
gboolean on_no_load(gpointer data) {
    auto* p = static_cast<PageDialogs*>(data);
    p->leave_timer = 0;
    p->leaving = false;
    return G_SOURCE_REMOVE;
}

void on_page_gone(WebKitWebView*, WebKitWebProcessTerminationReason, PageDialogs* p) { p->close(); }
void on_view_destroy(GtkWidget*, PageDialogs* p) { p->close(); }

}  // namespace

void user_leaves_page(WebKitWebView* view) {
    auto* p = state_of<PageDialogs>(view);
    if (!p) return;
    p->leaving = true;
    p->close();
    p->stop_timer();
    p->leave_timer = g_timeout_add(3000, on_no_load, p);
}

void keep_dialogs_with_page(WebKitWebView* view) {
    auto* p = &attach_state<PageDialogs>(view);
    p->view = GTK_WIDGET(view);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), p);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), p);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_page_gone), p);
    g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroy), p);
}

}  // namespace toolkit
