#pragma once

#include <string>
#include <vector>

namespace toolkit {

// One file-type entry of a file dialog: its name as shown, and the patterns it matches.
struct FileType {
    std::string description;
    std::vector<std::string> patterns;
    friend bool operator==(const FileType&, const FileType&) = default;
};

// The list form "description|pattern|description|pattern...", where a pattern part may hold
// several patterns separated by ";". Descriptions are kept exactly as written. A pair whose
// pattern part is missing or empty offers nothing to match, so it is left out.
std::vector<FileType> parse_filter_list(const std::string& list);

}  // namespace toolkit
