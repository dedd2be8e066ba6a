// Fuzz target: the common dialog's filter list, on any text written to Filter.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "filter_list.h"
#include "fuzz_check.h"

namespace {

// Empty parts are kept, so "a||b" gives "a", "" and "b", and an empty text gives one empty part.
// Positions thus stay aligned with the description/pattern pairs. The parts are views into text's
// storage.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string list(reinterpret_cast<const char*>(data), size);
    const auto types = toolkit::parse_filter_list(list);
    const auto parts = split(list, '|');

    // Entries come from description/pattern pairs in order, descriptions exactly as written, each
    // with the non-empty patterns of its pair and nothing else.
    std::size_t pair = 0;
    // pair only moves forward, two parts at a time, so entries out of order or made twice from one
    // pair run out of parts. With "A|*.a|B||C|*.c", an entry for C skips pair 2, whose patterns
    // are empty, and matches at 4.
    for (const auto& type : types) {
        FUZZ_CHECK(!type.patterns.empty(), "an entry offers something to match");
        for (const auto& pattern : type.patterns) {
            FUZZ_CHECK(!pattern.empty(), "no empty pattern");
            FUZZ_CHECK(pattern.find_first_of("|;") == std::string::npos, "patterns are split at the separators");
        }
        // Reads parts[p + 1], so callers first check that p + 1 is in range.
        const auto from_pair = [&](std::size_t p) {
            if (parts[p] != type.description) return false;
            std::vector<std::string_view> patterns;
            for (auto pattern : split(parts[p + 1], ';'))
                if (!pattern.empty()) patterns.push_back(pattern);
            return std::equal(patterns.begin(), patterns.end(), type.patterns.begin(), type.patterns.end());
        };
        while (pair + 1 < parts.size() && !from_pair(pair)) pair += 2;
        FUZZ_CHECK(pair + 1 < parts.size(), "each entry is a pair of the list, in order");
        pair += 2;
    }
    // The division rounds down: a last description without a pattern part makes no pair, so three
    // parts allow one entry.
    FUZZ_CHECK(types.size() <= parts.size() / 2, "at most one entry a pair");
    return 0;
}
