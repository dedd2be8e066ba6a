/*
 * Splits an address with GLib's URI parser into scheme, host and port, and joins these again into
 * an origin or a short name.
 */
#include "page_site.h"

#include <glib.h>

namespace toolkit {

Site Site::of(const char* uri) {
    GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    if (!parsed) return {};
    Site site;
    site.scheme = g_uri_get_scheme(parsed);
    if (const char* host = g_uri_get_host(parsed)) site.host = host;
    // GLib gives -1 where the address names no port, and origin() then leaves it out.
    site.port = g_uri_get_port(parsed);
    g_uri_unref(parsed);
    return site;
}

std::string Site::origin() const {
    if (host.empty()) return "";
    return scheme + "://" + host + (port > 0 ? ":" + std::to_string(port) : "");
}

std::string Site::name() const { return host.empty() ? (scheme.empty() ? "" : scheme + ":") : host; }

}  // namespace toolkit
