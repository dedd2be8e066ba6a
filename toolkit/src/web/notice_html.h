#pragma once

#include <glib.h>

#include <string>

namespace toolkit {

// Text from a page or the network, as it goes into a notice of ours: never markup.
inline std::string escape_html(const std::string& text) {
    gchar* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
    std::string result(escaped);
    g_free(escaped);
    return result;
}

}  // namespace toolkit
