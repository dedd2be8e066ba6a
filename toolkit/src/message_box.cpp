#include "toolkit/message_box.h"

#include <memory>

#include "modal_dialog.h"
#include "runtime.h"
#include "toolkit/error.h"

namespace toolkit {

void message_box(const std::string& text, int style, const std::string& title) {
    Gtk::MessageType type = Gtk::MESSAGE_OTHER;
    switch (style & 0x70) {
        case box_style::Critical: type = Gtk::MESSAGE_ERROR; break;
        case box_style::Question: type = Gtk::MESSAGE_QUESTION; break;
        case box_style::Exclamation: type = Gtk::MESSAGE_WARNING; break;
        case box_style::Information: type = Gtk::MESSAGE_INFO; break;
        default: break;
    }
    if ((style & 0x0F) != box_style::OkOnly) throw Error("MsgBox", "only the OK button is offered");
    std::unique_ptr<Gtk::MessageDialog> dialog;
    if (auto* owner = active_window())
        dialog = std::make_unique<Gtk::MessageDialog>(*owner, text, false, type, Gtk::BUTTONS_OK, true);
    else
        dialog = std::make_unique<Gtk::MessageDialog>(text, false, type, Gtk::BUTTONS_OK, true);
    dialog->set_title(title);
    run_modal(*dialog);
}

}  // namespace toolkit
