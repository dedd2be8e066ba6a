#pragma once

// Toolkit internals shared by its sources and its own tests.

#include <gtkmm.h>

#include <string>

#include "toolkit/component.h"
#include "toolkit/design.h"

namespace toolkit {

class Form;

// GTK, gtkmm and the toolkit's style; safe to call more than once.
void initialize(int& argc, char**& argv, const std::string& program_name);

const std::string& program_name();
const std::string& web_view_home_page();
void set_web_view_home_page(const std::string& address);

// The real component of a kind, or the factory a test put in its place.
std::unique_ptr<Component> make_component(const ControlDesign& design);

// Forms with a window, for lifecycle decisions and dialog owners.
void register_form(Form& form);
void unregister_form(Form& form);
Gtk::Window* active_window();
// A window was closed through its frame: the program ends when no form is left on screen.
void window_closed(Form& form);
bool any_form_visible();

// The face that stands in for a designed face the platform lacks.
std::string stand_in_face(const std::string& face);

Glib::RefPtr<Gdk::Pixbuf> load_picture(const std::string& resource_name);
// A colour value and GDK's colour, both ways; GDK's channels are rounded to the nearest byte.
Gdk::RGBA to_rgba(ColorValue value);
ColorValue from_rgba(const Gdk::RGBA& rgba);

}  // namespace toolkit

namespace toolkit {
Gtk::Window* window_of(Form& form);
bool form_visible(Form& form);
Gtk::Widget* widget_of(Form& form, const std::string& name);
// Routes a pointer press or movement at (x, y) surface pixels as the window surface would.
void route_pointer(Form& form, bool press, double x, double y);
}  // namespace toolkit
