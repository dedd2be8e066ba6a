#pragma once

namespace toolkit {

// Follows GTK's handling of the window system's events, so that the toolkit can tell a procedure
// reached from the user's own input from one reached through a call from outside, such as an
// assistive technology's action, which comes in as a D-Bus call on a source of its own.
void follow_input_dispatch();

// True while the main loop runs something other than GTK's handling of an input event: a call
// that came in from outside, an idle or timeout callback. False from GTK's event handling, and
// from code that no source of the main loop called (start-up, tests).
bool outside_input_dispatch();

}  // namespace toolkit
