#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

// While a page is fullscreen the view alone fills its window: it leaves its container for the
// window, whose own child (the menu bar, every other control) is kept aside; when the page leaves,
// each goes back where it was. The engine itself makes the window fullscreen and leaves on Esc.
void follow_page_fullscreen(WebKitWebView* view);

}  // namespace toolkit
