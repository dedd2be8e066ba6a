#pragma once

#include <gdk/gdk.h>

#include <optional>

namespace toolkit {

// What a key, a mouse button or the wheel asks of the page in view.
enum class PageAction {
    Find,
    FindNext,
    FindPrevious,
    Print,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    Reload,
    ReloadBypassingCache,
    GoBack,
    GoForward,
    GoHome,
    Stop,
};

// Where the focus is in the window that holds the view.
enum class FocusPlace {
    Page,       // the view itself
    FindBar,    // the find bar over it
    Elsewhere,  // the window's other controls, the address box among them
};

// The action that a key asks for where the focus is, if any. None of these keys is one that a
// text box edits with. Keys of another layout than a Latin one count by the key's place.
std::optional<PageAction> page_action_for_key(const GdkEventKey* key, FocusPlace place);

}  // namespace toolkit
