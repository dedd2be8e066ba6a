/*
 * Message dialogs are built in one step and shown in another: show_message takes the widget from
 * make_message, connects its answer and presents it without waiting. The other helpers supply
 * translated words and find or track the window a dialog belongs to.
 */
#include "dialogs.h"

#include <algorithm>

namespace toolkit {

// A word the catalogue lacks comes back untranslated, so the text must match GTK's own exactly,
// underscore included.
std::string gtk_word(const char* english) { return g_dgettext("gtk30", english); }

std::string without_mnemonic(std::string label) {
    label.erase(std::remove(label.begin(), label.end(), '_'), label.end());
    return label;
}

GtkWindow* window_of(GtkWidget* widget) {
    if (!widget) return nullptr;
    // For a widget in no window this gives its topmost ancestor, possibly the widget itself, hence
    // the check below.
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    return gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

void OwnerWindow::set(GtkWindow* window) {
    // Drop the old reference first: otherwise the old window's end would clear the new pointer, or
    // call on_gone on an OwnerWindow already destroyed. GLib finds the reference by function and
    // data, so both must match those registered.
    if (window_) g_object_weak_unref(G_OBJECT(window_), on_gone, this);
    window_ = window;
    if (window_) g_object_weak_ref(G_OBJECT(window_), on_gone, this);
}

// GLib has already used up the weak reference here, so the pointer is just cleared; going through
// set would try to remove it again.
void OwnerWindow::on_gone(gpointer self, GObject*) { static_cast<OwnerWindow*>(self)->window_ = nullptr; }

GtkWidget* make_message(GtkWindow* owner, const Message& message) {
    // The text is an argument to "%s", so a percent sign in it is shown and not read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(owner, message.modal ? GTK_DIALOG_MODAL : GtkDialogFlags(0), message.type,
                                               message.buttons.empty() ? GTK_BUTTONS_OK : GTK_BUTTONS_NONE,
                                               "%s", message.text.c_str());
    if (!message.detail.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.detail.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), message.title.c_str());
    for (const auto& [word, response] : message.buttons)
        gtk_dialog_add_button(GTK_DIALOG(dialog), word.c_str(), response);
    if (message.default_response != GTK_RESPONSE_NONE)
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), message.default_response);
    return dialog;
}

GtkWidget* show_message(GtkWindow* owner, const Message& message, GCallback on_response, gpointer data) {
    GtkWidget* dialog = make_message(owner, message);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    if (on_response)
        g_signal_connect(dialog, "response", on_response, data);
    else
        g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
    return dialog;
}

}  // namespace toolkit
