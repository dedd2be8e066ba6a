#pragma once

#include <functional>
#include <string>

#include "toolkit/error.h"

namespace toolkit {

class Form;

struct ProgramDescription {
    std::string name;                     // program name, for messages and the window class
    std::function<Form&()> startup_form;  // the window that opens first
    std::string web_view_home_page;       // the web view component's own home page
};

// Takes the program's description, runs the start-up sequence and the event loop, and never
// returns: the process ends inside the toolkit.
[[noreturn]] void run(int argc, char** argv, const ProgramDescription& program);

// Ends the program at once: no question, no further event procedure.
[[noreturn]] void end_program();

// Modal message box. Style 64: an information icon and one OK button.
void MsgBox(const std::string& text, int style, const std::string& title);

// The default handling of a failure that reached the event dispatch: an error message box
// naming the operation and the reason, one line on stderr, and the program goes on.
void handle_unhandled(const std::string& procedure, const Error& error);

// Tests only: replaces the default handling (null restores it).
void set_unhandled_handler(std::function<void(const std::string& procedure, const Error&)> handler);

// Runs an event procedure: the one place that catches, so nothing escapes into GTK's C code.
void dispatch_event(const std::string& procedure, const std::function<void()>& body);

}  // namespace toolkit
