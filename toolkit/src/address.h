#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// What the web view loads for an address as typed: outer white space trimmed; text with a
// scheme as it is; a bare host (optional :port and path) gets https://, a loopback host http://.
// Empty text gives nothing to load. A NUL or bytes that are not UTF-8 are sent percent-encoded.
// Text that is no address (a blank inside, or one word with no dot, colon or slash other than
// localhost) goes into search_address in place of each %s, query-encoded; with no search
// address it is taken for an address.
std::optional<std::string> complete_address(std::string_view typed, std::string_view search_address = {});

// Whether typed text, trimmed, is words to search for rather than an address.
bool is_search(std::string_view text);

// The text as the engine takes it: a NUL or a byte that is not part of well-formed UTF-8 goes
// percent-encoded, everything else as it is.
std::string as_engine_text(std::string_view typed);

}  // namespace toolkit
