#pragma once

#include <gtkmm.h>

namespace toolkit {

// Shows a dialog and runs its own event loop until it has a response; returns the response.
int run_modal(Gtk::Dialog& dialog);

}  // namespace toolkit
