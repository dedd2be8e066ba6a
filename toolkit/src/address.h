#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// What the web view loads for an address as typed: outer white space trimmed; text with a
// scheme as it is; a bare host (optional :port and path) gets https://, a loopback host http://.
// Empty text gives nothing to load. A NUL or bytes that are not UTF-8 are sent percent-encoded.
std::optional<std::string> complete_address(std::string_view typed);

// The text as the engine takes it: a NUL or a byte that is not part of well-formed UTF-8 goes
// percent-encoded, everything else as it is.
std::string as_engine_text(std::string_view typed);

}  // namespace toolkit
