/*
 * Checks that toolkit::readable_address turns percent-escapes back into readable characters, and
 * that its optional second argument limits the length. A table pairs each address with the text
 * expected for it, and one loop compares them row by row; a second test covers the limit. The
 * expected texts decode escapes for unreserved ASCII and for visible characters in well-formed
 * UTF-8, and leave delimiters, blanks, invisible characters and broken sequences as they were
 * written.
 */
#include <gtest/gtest.h>

#include "link_text.h"

namespace {

TEST(LinkText, ReadableAddresses) {
    const struct {
        const char* what;
        std::string address;
        std::string reads;
    } cases[] = {
        {"plain", "https://example.org/a?b=c#d", "https://example.org/a?b=c#d"},
        {"letters beyond ASCII", "https://example.org/caf%C3%A9/%E6%9D%B1%E4%BA%AC", "https://example.org/café/東京"},
        {"an emoji", "http://127.0.0.1/%F0%9F%98%80", "http://127.0.0.1/\xf0\x9f\x98\x80"},
        {"lower-case escapes", "http://a/%c3%a9", "http://a/é"},
        {"unreserved ASCII", "http://a/%41%7E%2d", "http://a/A~-"},
        {"a blank stays escaped", "http://a/a%20b", "http://a/a%20b"},
        {"delimiters stay escaped", "http://a/%2F%3F%23%26%3D%25", "http://a/%2F%3F%23%26%3D%25"},
        {"a control character stays escaped", "http://a/%0A%00", "http://a/%0A%00"},
        {"bytes that are not UTF-8", "http://a/caf%E9", "http://a/caf%E9"},
        {"a sequence cut short", "http://a/%E6%9D", "http://a/%E6%9D"},
        {"an overlong form", "http://a/%C0%AF", "http://a/%C0%AF"},
        {"a surrogate", "http://a/%ED%A0%80", "http://a/%ED%A0%80"},
        {"right-to-left override", "http://a/%E2%80%AEgpj.exe", "http://a/%E2%80%AEgpj.exe"},
        {"zero-width space", "http://a/b%E2%80%8Bc", "http://a/b%E2%80%8Bc"},
        {"no-break space", "http://a/b%C2%A0c", "http://a/b%C2%A0c"},
        {"byte order mark", "http://a/%EF%BB%BF", "http://a/%EF%BB%BF"},
        {"a lone percent", "http://a/100%", "http://a/100%"},
        {"a percent before one digit", "http://a/%4", "http://a/%4"},
        {"not hex", "http://a/%G1", "http://a/%G1"},
        {"punycode stays", "https://xn--bcher-kva.example/", "https://xn--bcher-kva.example/"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(toolkit::readable_address(c.address), c.reads) << c.what;
}

TEST(LinkText, ALongAddressIsCutAtACharactersEnd) {
    // The prefix is 16 bytes long, so a limit of 20 leaves room for just four of the 100000 x's.
    const std::string address = "data:text/plain," + std::string(100000, 'x');
    EXPECT_EQ(toolkit::readable_address(address, 20), address.substr(0, 20));
    // Each é is two bytes: cut after the one that passes the limit, never inside it.
    std::string escaped = "http://a/";
    for (int i = 0; i < 10; ++i) escaped += "%C3%A9";
    const auto cut = toolkit::readable_address(escaped, 12);
    EXPECT_EQ(cut, "http://a/\xc3\xa9\xc3\xa9");
}

}  // namespace
