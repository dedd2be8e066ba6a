#pragma once

#include <functional>
#include <string>

namespace toolkit {

class Form;

struct ProgramDescription {
    std::string name;                     // program name, for messages and the window class
    std::string display_name;             // the name people read, where the program names itself
    std::function<Form&()> startup_form;  // the window that opens first
    std::string web_view_home_page;       // the web view component's own home page
    std::string search_address;           // where the web view searches: a URL, %s for the words
};

// Takes the program's description, runs the start-up sequence and the event loop, and never
// returns: the process ends inside the toolkit.
[[noreturn]] void run(int argc, char** argv, const ProgramDescription& program);

// Ends the program at once: no question, no further event procedure. A status other than 0 says
// that it could not go on.
[[noreturn]] void end_program(int status = 0);

}  // namespace toolkit
