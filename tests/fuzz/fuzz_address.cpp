// Fuzz target: address completion, on any bytes typed into the address box.
#include <string>
#include <string_view>

#include "address.h"
#include "fuzz_check.h"

namespace {

// Spelled out rather than taken from std::isspace, so the set doesn't change with the locale and
// bytes above 127 need no cast.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's storage, empty when s holds nothing but blanks.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    const std::string engine_text = toolkit::as_engine_text(typed);
    FUZZ_CHECK(toolkit::as_engine_text(engine_text) == engine_text, "the engine's text is left as it is");
    FUZZ_CHECK(engine_text.find('\0') == std::string::npos, "no NUL reaches the engine");
    // A view into engine_text, which therefore has to stay alive and unchanged for the rest of the
    // run.
    const auto text = trim(engine_text);
    constexpr std::string_view search = "https://search.test/?q=%s";
    const auto address = toolkit::complete_address(typed, search);

    FUZZ_CHECK(address.has_value() == !text.empty(), "nothing to load exactly when nothing is typed");
    if (!address) return 0;

    if (toolkit::is_search(trim(typed))) {
        // The words are all there, query-encoded: decoded, they are what was typed.
        const std::string_view a = *address;
        FUZZ_CHECK(a.starts_with("https://search.test/?q="), "words go to the search address");
        std::string words;
        for (std::size_t i = 23; i < a.size(); ++i) {
            const char c = a[i];
            // Bytes from 128 up fail here whether char is signed (negative, so not above ' ') or
            // unsigned (not below 127).
            FUZZ_CHECK(c > ' ' && c < 127 && c != '&' && c != '#', "the query is one plain ASCII value");
            if (c == '+') words += ' ';
            else if (c == '%' && i + 2 < a.size()) {
                // "%41" becomes 'A' (0x41 = 65). The two digits are skipped here and the '%' by
                // the loop's own step.
                words += static_cast<char>(std::stoi(std::string(a.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else words += c;
        }
        FUZZ_CHECK(words == trim(typed), "the words are kept whole");
        const auto again = toolkit::complete_address(*address, search);
        FUZZ_CHECK(again && *again == *address, "a search address loads as it is");
        return 0;
    }

    // What was typed is all there, in the engine's text: as it is, or after http:// or https:// with at most a '/'
    // closing the host.
    if (*address != text) {
        const std::string_view a = *address;
        // The length of the scheme to cut off, with 0 meaning that neither was found.
        const std::size_t scheme = a.starts_with("http://") ? 7 : a.starts_with("https://") ? 8 : 0;
        FUZZ_CHECK(scheme != 0, "a completed address starts with http:// or https://");
        const auto rest = a.substr(scheme);
        auto host_end = text.find_first_of("/?#");
        if (host_end == std::string_view::npos) host_end = text.size();
        // For "a.test?x", host_end is 6 and rest may be "a.test/?x": one byte longer, '/' at 6,
        // then "?x" unchanged. The size is compared first, which keeps rest[host_end] and both
        // substr calls in range.
        FUZZ_CHECK(rest == text || (rest.size() == text.size() + 1 && rest.substr(0, host_end) == text.substr(0, host_end) &&
                                    rest[host_end] == '/' && rest.substr(host_end + 1) == text.substr(host_end)),
                   "the typed text is kept whole");
    }
    // A completed address completes to itself.
    const auto again = toolkit::complete_address(*address, search);
    // An empty result fails the check before it can be dereferenced.
    FUZZ_CHECK(again && *again == *address, "completion is idempotent");
    return 0;
}
