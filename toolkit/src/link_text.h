#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// A link's address as people read it: escapes of letters beyond ASCII and of unreserved ASCII
// decoded, and every escape that would change what the text says kept (blanks, controls,
// delimiters, '%', bytes that are not UTF-8, and the invisible characters that reorder or hide
// text). Longer addresses are cut after max_bytes, at a character's end.
std::string readable_address(std::string_view address, std::size_t max_bytes = 2048);

}  // namespace toolkit
