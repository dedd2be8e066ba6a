/*
 * Turns a style number into a message type, shows the text in a modal dialog over the active
 * window and returns once it has been answered.
 */
#include "toolkit/message_box.h"

#include "dialogs.h"
#include "modal_dialog.h"
#include "runtime.h"
#include "toolkit/error.h"

namespace toolkit {

void message_box(const std::string& text, int style, const std::string& title) {
    Message message{.type = GTK_MESSAGE_OTHER, .title = title, .text = text};
    switch (style & 0x70) {
        case box_style::Critical: message.type = GTK_MESSAGE_ERROR; break;
        case box_style::Question: message.type = GTK_MESSAGE_QUESTION; break;
        case box_style::Exclamation: message.type = GTK_MESSAGE_WARNING; break;
        case box_style::Information: message.type = GTK_MESSAGE_INFO; break;
        default: break;
    }
    // The low four bits ask for buttons; others are refused before the box is made, so there is
    // nothing to destroy.
    if ((style & 0x0F) != box_style::OkOnly) throw Error("MsgBox", "only the OK button is offered");
    Gtk::Window* owner = active_window();
    // The procedure that shows it goes on once it is answered.
    GtkWidget* box = make_message(owner ? owner->gobj() : nullptr, message);
    run_modal(*Glib::wrap(GTK_DIALOG(box)));
    // run_modal only hides the dialog.
    gtk_widget_destroy(box);
}

}  // namespace toolkit
