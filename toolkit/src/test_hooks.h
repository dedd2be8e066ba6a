#pragma once

// What the toolkit's tests reach inside it with. Nothing of the program uses these.

#include <gtkmm.h>

typedef struct _WebKitWebView WebKitWebView;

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

// --- The web view module's

// Where a print to a file goes until the user picks a folder: the documents folder, else the home
// folder, unless a test names one.
void set_print_folder(const std::string& folder);

// The downloads window, or null where none was made yet.
GtkWindow* downloads_window();

// Where "Open Folder" goes first: the file manager's interface on the session bus. Tests name
// another; empty gives the usual one back.
void set_file_manager_bus_name(const std::string& name);

// What "Open" and "Open Folder" hand an address to: the desktop's application for it, unless a
// test gives its own (which answers whether it could); null gives the desktop's back.
void set_launcher(std::function<bool(const std::string& uri)> launcher);

// What the link bar over a view shows: its text (empty: no bar) and where it is in the view.
struct LinkStatusShown {
    std::string text;
    GdkRectangle area{};
};
LinkStatusShown link_status_shown(WebKitWebView* view);

// The question the view's bar shows, or null where none.
GtkInfoBar* shown_question(WebKitWebView* view);

}  // namespace toolkit
