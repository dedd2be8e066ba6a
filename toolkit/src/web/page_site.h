#pragma once

#include <string>

namespace toolkit {

// Where a page comes from, as the user's answers for a site hold: its origin (scheme, host and
// port, as browsers keep such answers), and the host the user is shown.
struct Site {
    std::string origin;
    std::string host;
};

// Of an address; empty for one without a host.
Site site_of(const char* uri);

}  // namespace toolkit
