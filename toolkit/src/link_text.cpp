/*
 * Decodes percent escapes from left to right and copies through those whose decoding could
 * mislead. readable_address takes ASCII escapes by themselves, but gathers the escapes of a
 * multi-byte character first: the lead byte gives the length, each following byte must be a
 * continuation byte, and the finished code point is checked against the deceptive ranges.
 * Unescaped text is copied unchanged. Each turn consumes at least one byte of the address, so
 * malformed input can't stall the loop.
 */
#include "link_text.h"

#include <cctype>

namespace toolkit {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte that "%XX" at text[at] stands for, or -1.
int escaped_byte(std::string_view text, std::size_t at) {
    // Also covers a position past the end, which the look-ahead for continuation bytes can reach.
    if (at + 2 >= text.size() || text[at] != '%') return -1;
    const int high = hex_value(text[at + 1]), low = hex_value(text[at + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The code point of a well-formed UTF-8 sequence of length bytes, or -1.
long decode_utf8(const unsigned char* b, std::size_t length) {
    // The caller has checked the continuation bytes. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    if (length == 2 && b[0] >= 0xC2 && b[0] <= 0xDF) return ((b[0] & 0x1F) << 6) | (b[1] & 0x3F);
    if (length == 3 && b[0] >= 0xE0 && b[0] <= 0xEF) {
        const long c = ((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F);
        // Overlong forms and surrogates are refused: E0 80 80 would give 0.
        return c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) ? -1 : c;
    }
    if (length == 4 && b[0] >= 0xF0 && b[0] <= 0xF4) {
        const long c = ((b[0] & 0x07) << 18) | ((b[1] & 0x3F) << 12) | ((b[2] & 0x3F) << 6) | (b[3] & 0x3F);
        return c < 0x10000 || c > 0x10FFFF ? -1 : c;
    }
    return -1;
}

std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Characters that show nothing or turn the text around: an address that holds them could read
// as another one.
bool deceives(long c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0xA0 || c == 0xAD || c == 0x061C || c == 0x115F || c == 0x1160 ||
           c == 0x180E || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0x3164 || c == 0xFEFF || c == 0xFFA0 ||
           (c >= 0xFFF0 && c <= 0xFFFF) || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool unreserved(int byte) {
    return std::isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

}  // namespace

std::string readable_address(std::string_view address, std::size_t max_bytes) {
    std::string text;
    std::size_t at = 0;
    // The limit is tested between characters, so the last one may run up to three bytes over it.
    while (at < address.size() && text.size() < max_bytes) {
        const int first = escaped_byte(address, at);
        if (first < 0) {
            // As it is; a character beyond ASCII stays whole.
            std::size_t length = sequence_length(static_cast<unsigned char>(address[at]));
            if (length == 0 || at + length > address.size()) length = 1;
            text.append(address.substr(at, length));
            at += length;
            continue;
        }
        if (first < 0x80) {
            // %41 becomes A, but %2F stays, as a bare slash would read as a path separator.
            if (unreserved(first))
                text += static_cast<char>(first);
            else
                text.append(address.substr(at, 3));
            at += 3;
            continue;
        }
        // A character beyond ASCII, escaped byte by byte: decoded only whole and harmless.
        const std::size_t length = sequence_length(static_cast<unsigned char>(first));
        unsigned char bytes[4] = {static_cast<unsigned char>(first)};
        bool whole = length > 0;
        for (std::size_t i = 1; whole && i < length; ++i) {
            const int next = escaped_byte(address, at + 3 * i);
            whole = next >= 0x80 && next <= 0xBF;
            if (whole) bytes[i] = static_cast<unsigned char>(next);
        }
        const long c = whole ? decode_utf8(bytes, length) : -1;
        if (c < 0 || deceives(c)) {
            // Only the first escape is kept here; the rest are judged on their own. %E2%80%AE is
            // U+202E, so %E2 stays, then %80 and %AE, which can't start a character.
            text.append(address.substr(at, 3));
            at += 3;
            continue;
        }
        text.append(reinterpret_cast<const char*>(bytes), length);
        at += 3 * length;
    }
    return text;
}

}  // namespace toolkit
