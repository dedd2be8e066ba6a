/*
 * A call enters through invoke, which finds the row for its dispatch id, checks the arguments
 * against it and applies it to one of the typed operations. The show functions build a GTK dialog
 * on the stack, preset it from the stored values and wait in run for the answer; a dialog changes
 * those values only when it is answered with OK. owner has to come before run, since it supplies
 * the parent window and refuses a second dialog while showing_ is set.
 */
#include "common_dialog.h"

#include "filter_list.h"
#include "modal_dialog.h"
#include "conversions.h"
#include "toolkit/error.h"

namespace toolkit {

void CommonDialog::set_owner(GtkWindow* owner) { owner_.set(owner); }

Value CommonDialog::invoke(int dispatch_id, CallKind kind, const std::vector<Value>& args) {
    const auto* row = typed::find_row(common_dialog::rows, dispatch_id);
    if (!row) throw Error("common dialog call " + std::to_string(dispatch_id), "no such method or property");
    row->check(row->name, kind, args);
    return row->apply(*this, kind, args);
}

Gtk::Window& CommonDialog::owner(const std::string& operation) {
    if (!owner_.get()) throw Error(operation, "the dialog has no window to be modal to");
    // run sets this until its dialog is answered, so a call that arrives meanwhile is refused
    // instead of stacking another dialog.
    if (showing_) throw Error(operation, "a dialog of this component is already open");
    return *Glib::wrap(owner_.get());
}

int CommonDialog::run(Gtk::Dialog& dialog, Gtk::Window& owner) {
    // Set here for every dialog: gtkmm's colour chooser constructor does not make it transient.
    dialog.set_transient_for(owner);
    dialog.set_modal(true);
    dialog.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    showing_ = true;
    // Clears the flag on every way out, exceptions included; left set, it would make owner refuse
    // all later dialogs.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{showing_};
    return run_modal(dialog);
}

void CommonDialog::show_file(Gtk::FileChooserAction action, const std::string& operation) {
    const bool save = action == Gtk::FILE_CHOOSER_ACTION_SAVE;
    auto& parent = owner(operation);
    const auto accept = gtk_word(save ? "_Save" : "_Open");
    Gtk::FileChooserDialog dialog(parent, without_mnemonic(accept), action);
    dialog.add_button(gtk_word("_Cancel"), Gtk::RESPONSE_CANCEL);
    dialog.add_button(accept, Gtk::RESPONSE_OK);
    dialog.set_default_response(Gtk::RESPONSE_OK);
    dialog.set_local_only(true);
    // Only a name is asked for: nothing gets written, so there is nothing to overwrite.
    dialog.set_do_overwrite_confirmation(false);
    // An empty filter_ yields no entries, so the dialog gets no filter. "Text|*.txt;*.md" yields
    // one entry with two patterns.
    for (const auto& type : parse_filter_list(filter_)) {
        auto entry = Gtk::FileFilter::create();
        entry->set_name(type.description);
        for (const auto& pattern : type.patterns) entry->add_pattern(pattern);
        dialog.add_filter(entry);
    }
    // Start where the last name was confirmed.
    if (!file_name_.empty()) dialog.set_filename(file_name_);

    if (run(dialog, parent) != Gtk::RESPONSE_OK) return;  // cancelled or closed: FileName stays
    // The name is empty when the choice has no local path; the former one is then kept.
    if (auto name = dialog.get_filename(); !name.empty()) file_name_ = name;
}

void CommonDialog::show_color() {
    auto& parent = owner("ShowColor");
    Gtk::ColorChooserDialog dialog(gtk_word("Color"));
    // from_rgba reads red, green and blue alone, so a chosen alpha would be lost.
    dialog.set_use_alpha(false);
    dialog.set_rgba(to_rgba(color_));
    if (run(dialog, parent) != Gtk::RESPONSE_OK) return;  // cancelled or closed: Color stays
    color_ = from_rgba(dialog.get_rgba());
}

}  // namespace toolkit
