#pragma once

#include <gdk/gdk.h>

#include <optional>

#include "web_view_operations.h"

namespace toolkit {

// Where the focus is in the window that holds the view.
enum class FocusPlace {
    Page,       // the view itself
    FindBar,    // the find bar over it
    Elsewhere,  // the window's other controls, the address box among them
};

// The web view's call that a key asks for where the focus is, if any, as a button would make it.
// None of these keys is one that a text box edits with. Keys of another layout than a Latin one
// count by the key's place.
std::optional<WebViewCall> call_for_key(const GdkEventKey* key, FocusPlace place);

}  // namespace toolkit
