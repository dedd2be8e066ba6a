#pragma once

#include <gtkmm.h>

#include <functional>

namespace toolkit {

// Shows a dialog and runs its own event loop until it has a response; returns the response.
int run_modal(Gtk::Dialog& dialog);

// Tests only: called with each dialog run_modal shows, once it is on the screen, from inside the
// dialog's event loop, so that a test can answer it as a person would. Null removes it.
void set_dialog_shown_hook(std::function<void(Gtk::Dialog&)> hook);

}  // namespace toolkit
