#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

// A page's requests for more than it may do by itself (location, notifications, camera,
// microphone, the screen, the clipboard, the pointer, an embedded site's storage) are put to the
// user in the view's question bar; the answer holds for that site and kind until the program ends.
void ask_before_permissions(WebKitWebView* view);

}  // namespace toolkit
