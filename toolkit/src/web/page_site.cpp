/*
 * Derives a page's origin and host with GLib's URI parser. A port appears in the origin only where
 * the address spells it out; no default is filled in.
 */
#include "page_site.h"

#include <glib.h>

namespace toolkit {

Site site_of(const char* uri) {
    GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    if (!parsed) return {};
    Site site;
    if (const char* host = g_uri_get_host(parsed); host && *host) {
        site.host = host;
        const int port = g_uri_get_port(parsed);
        site.origin = std::string(g_uri_get_scheme(parsed)) + "://" + host + (port > 0 ? ":" + std::to_string(port) : "");
    }
    g_uri_unref(parsed);
    return site;
}

}  // namespace toolkit
