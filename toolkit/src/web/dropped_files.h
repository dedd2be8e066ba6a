#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

// Files dragged onto the view from another program reach the page under the pointer: its drop
// area's drop event, or the file input there; a page that takes neither opens the file.
void take_dropped_files(WebKitWebView* view);

}  // namespace toolkit
