#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace toolkit {

// Links of a scheme the engine does not load (mailto:, tel:, magnet:, ...) go to the desktop's
// application for that scheme once the user has said so; the page stays as it was. A page that
// follows such a link by itself is refused.
void open_other_links_elsewhere(WebKitWebView* view);

// The user sent the view to this address: of another program's scheme, it is asked about as a
// click on a link is.
void address_typed(WebKitWebView* view, const std::string& address);

}  // namespace toolkit
