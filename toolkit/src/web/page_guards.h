#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

// What keeps a page from taking over a view's window, for every view of ours: its dialogs and
// printing stay with it and can be silenced, its fullscreen says how to leave, and a certificate
// the engine refused is explained with a way back and, where it is safe, a way on.
void guard_page(WebKitWebView* view);

}  // namespace toolkit
