#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

// Lets the pages in view open windows of their own (window.open, target="_blank", the context
// menu's "Open Link in New Window"), each a plain top-level window with one view related to its
// opener, and only when the user asked for it. Such windows are no forms: they keep nothing of
// the program alive, and closing them ends nothing.
void open_new_windows_from(WebKitWebView* view);

// How many presses (of a button, a key, a finger) the user has made in views of ours so far: a
// page's doing that follows none is the page's own.
unsigned user_presses();

}  // namespace toolkit
