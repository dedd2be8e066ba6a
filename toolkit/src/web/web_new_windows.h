#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

// Lets the pages in view open windows of their own (window.open, target="_blank", the context
// menu's "Open Link in New Window"), each a plain top-level window with one view related to its
// opener, and only when the user asked for it. Such windows are no forms: they keep nothing of
// the program alive, and closing them ends nothing.
// A middle-click, or Ctrl+click, on a link opens it in such a window too.
void open_new_windows_from(WebKitWebView* view);

// The client area, in pixels, of the windows that the view's pages open (and theirs in turn),
// unless a script asks for a size; without it, that of the opener's window.
void set_new_window_size(WebKitWebView* view, int width, int height);

}  // namespace toolkit
