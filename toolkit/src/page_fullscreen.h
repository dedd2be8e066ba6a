#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

// While a page is fullscreen, the view takes its window's place of everything else in it (the
// window's child and the view's own container are kept aside); when the page leaves, each goes
// back where it was. The engine itself makes the window fullscreen and leaves on Esc.
void follow_page_fullscreen(WebKitWebView* view);

}  // namespace toolkit
