#pragma once

#include <string>

namespace toolkit {

// Where a page comes from: the one reading of an address that every question to the user and
// every answer kept for the run go by.
struct Site {
    std::string scheme;  // as the address gives it
    std::string host;    // as the user is shown it; empty for an address without one
    int port = -1;       // -1: the scheme's own

    // Of an address; empty (no host) for one that has none, or none at all.
    static Site of(const char* uri);

    bool has_host() const { return !host.empty(); }
    // Scheme, host and port, as browsers keep a site's answers; empty without a host.
    std::string origin() const;
    // The host, or for an address without one (a file, about:blank) its scheme: what a level of
    // zoom is kept for.
    std::string name() const;
};

}  // namespace toolkit
