#pragma once

#include <gtk/gtk.h>

namespace toolkit {

// Whether a key press is one of those that lead to the window's address box, as in every browser:
// Ctrl+L, Alt+D, F6.
bool leads_to_address_box(const GdkEventKey* key);

}  // namespace toolkit
