#include "address.h"


#include <algorithm>
#include <cctype>

namespace toolkit {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

bool is_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "name:rest" is a scheme unless rest is a port (digits up to the end or a path). So
// "localhost:8080" and "example.org:443/x" are hosts, "about:blank" and "mailto:a@b" are not.
bool has_scheme(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const auto name = text.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(name.front()))) return false;
    const bool scheme_chars = std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
    });
    if (!scheme_chars) return false;
    auto rest = text.substr(colon + 1);
    const auto end = rest.find_first_of("/?#");
    return !is_digits(rest.substr(0, end));
}

bool is_loopback(std::string_view host) {
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "localhost" || lower == "[::1]") return true;
    if (lower.size() > 10 && lower.ends_with(".localhost")) return true;
    if (!lower.starts_with("127.")) return false;
    // 127.x.x.x with four numeric parts
    int parts = 0;
    std::string_view rest = lower;
    while (true) {
        const auto dot = rest.find('.');
        const auto part = rest.substr(0, dot);
        if (!is_digits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return parts == 4;
}

// Length of the well-formed UTF-8 sequence that starts text, or 0 for a NUL or a bad byte.
std::size_t utf8_sequence(std::string_view text) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    if (lead == 0) return 0;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    return length;
}

}  // namespace

// The engine takes the address as a C string of UTF-8: a NUL would cut it short and invalid
// UTF-8 makes it load nothing at all, without a word. Such bytes go percent-encoded instead,
// which is what the engine does itself with the control characters it does accept.
std::string as_engine_text(std::string_view typed) {
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(typed.size());
    while (!typed.empty()) {
        if (const auto length = utf8_sequence(typed)) {
            text.append(typed.substr(0, length));
            typed.remove_prefix(length);
            continue;
        }
        const auto byte = static_cast<unsigned char>(typed.front());
        text += {'%', hex[byte >> 4], hex[byte & 0xF]};
        typed.remove_prefix(1);
    }
    return text;
}


bool is_search(std::string_view text) {
    const bool blank_inside = std::any_of(text.begin(), text.end(), is_space);
    if (has_scheme(text)) {
        // Typed with a scheme the engine shows, it is an address, blanks and all.
        if (!blank_inside) return false;
        std::string scheme(text.substr(0, text.find(':')));
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        static const char* const shown[] = {"http", "https", "file", "about", "data", "ftp", "view-source", "blob"};
        return std::none_of(std::begin(shown), std::end(shown), [&](const char* s) { return scheme == s; });
    }
    if (blank_inside) return true;
    if (text.find_first_of(".:/") != std::string_view::npos) return false;
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower != "localhost";
}

std::string search_for(std::string_view words, std::string_view search_address) {
    static const char hex[] = "0123456789ABCDEF";
    std::string query;
    for (const char c : words) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') query += c;
        else if (c == ' ') query += '+';
        else query += {'%', hex[byte >> 4], hex[byte & 0xF]};
    }
    std::string address;
    for (std::size_t at = 0; at < search_address.size();) {
        if (search_address.substr(at, 2) == "%s") {
            address += query;
            at += 2;
        } else {
            address += search_address[at++];
        }
    }
    return address;
}

std::optional<std::string> complete_address(std::string_view typed, std::string_view search_address) {
    // The words go as the user typed them, byte for byte: the query encodes every byte.
    if (const auto words = trim(typed); !search_address.empty() && !words.empty() && is_search(words))
        return search_for(words, search_address);
    const std::string engine_text = as_engine_text(typed);
    const auto text = trim(engine_text);
    if (text.empty()) return std::nullopt;
    if (has_scheme(text)) return std::string(text);

    // The authority ends at the first path, query or fragment; an IPv6 literal keeps its colons.
    std::size_t authority_end = text.find_first_of("/?#");
    if (authority_end == std::string_view::npos) authority_end = text.size();
    const auto authority = text.substr(0, authority_end);
    std::string_view host = authority;
    if (host.starts_with('[')) {
        const auto close = host.find(']');
        if (close != std::string_view::npos) host = host.substr(0, close + 1);
    } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }

    std::string address = is_loopback(host) ? "http://" : "https://";
    address.append(authority);
    const auto rest = text.substr(authority_end);
    if (!rest.starts_with('/')) address.push_back('/');
    address.append(rest);
    return address;
}

}  // namespace toolkit
