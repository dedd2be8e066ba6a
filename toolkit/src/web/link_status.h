#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace toolkit {

// While the pointer rests on a link in the view, its address floats in a small bar drawn over the
// view's bottom-left corner, or its bottom-right one while the pointer is over the left.
void show_link_targets(WebKitWebView* view);

}  // namespace toolkit
