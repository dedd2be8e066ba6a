#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

// Prints what a page asks to print (window.print()) through a print dialog that runs no loop of
// its own, so that a page printing on a timer cannot hold the window: one dialog at a time, none
// for a while after the user cancelled one, and from the second on a way to stop the page
// printing until it is loaded again.
void guard_page_printing(WebKitWebView* view);

}  // namespace toolkit
