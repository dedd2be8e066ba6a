#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

// Links of a scheme the engine does not load (mailto:, tel:, magnet:, ...) go to the desktop's
// application for that scheme once the user has said so; the page stays as it was. A page that
// follows such a link by itself is refused.
void open_other_links_elsewhere(WebKitWebView* view);

}  // namespace toolkit
