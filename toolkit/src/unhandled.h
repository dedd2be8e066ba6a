#pragma once

#include <functional>
#include <string>

#include "toolkit/error.h"

namespace toolkit {

// Runs an event procedure: the one place that catches, so that nothing escapes into GTK's C code.
void dispatch_event(const std::string& procedure, const std::function<void()>& body);

// The default handling of a failure that reached the event dispatch: an error message box
// naming the operation and the reason, one line on stderr, and the program goes on, unless no
// window of it is left on the screen once the event is answered: then it ends with status 1.
void handle_unhandled(const std::string& procedure, const Error& error);

}  // namespace toolkit
