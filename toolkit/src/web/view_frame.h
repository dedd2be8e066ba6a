#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

// The view inside an overlay of its own rectangle, where what floats over the page goes (the
// question bar, ...). Made once per view; the frame holds the view from then on.
GtkWidget* frame_view(WebKitWebView* view);

// The view's frame, or null where it has none (or it is gone).
GtkOverlay* view_frame(WebKitWebView* view);

}  // namespace toolkit
