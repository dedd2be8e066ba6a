#pragma once

// What the toolkit's tests reach inside it with. Nothing of the program uses these.

#include <gtkmm.h>

#include <functional>
#include <string>

namespace toolkit {

class Form;

// The widget of a control of a loaded form, or null.
Gtk::Widget* widget_of(Form& form, const std::string& name);

// Routes a pointer press or movement at (x, y) surface pixels as the window surface would.
void route_pointer(Form& form, bool press, double x, double y);

// Called with each dialog run_modal shows, once it is on the screen, from inside the dialog's
// event loop, so that a test can answer it as a person would. Null removes it.
void set_dialog_shown_hook(std::function<void(Gtk::Dialog&)> hook);

}  // namespace toolkit
