#include "filter_list.h"

namespace toolkit {
namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

std::vector<FileType> parse_filter_list(const std::string& list) {
    std::vector<FileType> types;
    const auto parts = split(list, '|');
    // Pairs by position, as the list is written; an odd last part is a description alone.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileType type{parts[i], {}};
        for (auto& pattern : split(parts[i + 1], ';'))
            if (!pattern.empty()) type.patterns.push_back(std::move(pattern));
        if (!type.patterns.empty()) types.push_back(std::move(type));
    }
    return types;
}

}  // namespace toolkit
