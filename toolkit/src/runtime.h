#pragma once

// The toolkit's internal API, shared by its sources.

#include <gtkmm.h>

#include <memory>
#include <string>

#include "toolkit/design.h"
#include "toolkit/dispatch.h"

namespace toolkit {

class Form;

// GTK, gtkmm and the toolkit's style; safe to call more than once.
void initialize(int& argc, char**& argv, const std::string& program_name);

const std::string& program_name();
// The program's name as people read it.
const std::string& display_name();
void set_display_name(const std::string& name);
const std::string& web_view_home_page();
void set_web_view_home_page(const std::string& address);
// Where the web view searches for words typed for an address; empty: nowhere.
const std::string& web_view_search_address();
void set_web_view_search_address(const std::string& address);

// The real component of a kind, or what a test's factory made in its place.
std::unique_ptr<Dispatch> make_component(const ControlDesign& design);

// Forms with a window, for lifecycle decisions and dialog owners.
void register_form(Form& form);
void unregister_form(Form& form);
Gtk::Window* active_window();
// A window was closed through its frame: the program ends when no form is left on screen.
void window_closed(Form& form);
bool any_form_visible();

Gtk::Window* window_of(Form& form);
bool form_visible(Form& form);

}  // namespace toolkit
