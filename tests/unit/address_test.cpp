/*
 * Checks what toolkit::complete_address makes of typed text, by comparing the returned string with
 * the expected one. The first test gives no search address, so all text but blanks becomes
 * something to load. The others pass one, and text that reads as words is encoded into it, while
 * addresses are completed as before. To cover a new kind of input, add a row to the table for its
 * mode, or to both where the modes differ.
 */
#include <gtest/gtest.h>

#include "address.h"

namespace {

// Without a scheme, loopback hosts get http and others https. The 127.0.0.1.example.org row keeps
// a mere prefix from counting as loopback, and "foo:bar" beside "localhost:3000/x" keeps a scheme
// apart from a host with a port.
TEST(AddressCompletion, Table) {
    struct Case {
        const char* what;
        // A std::string can hold a NUL: the row for it passes length 18, which is 15 characters up
        // to the slash, then 'a', the NUL and 'b'. A plain literal would stop after the 'a'.
        std::string typed;
        // nullopt means that there is nothing to load, which differs from an empty address.
        std::optional<std::string> loads;
    };
    const Case cases[] = {
        {"loopback address with a port: plain http", "127.0.0.1:8001", "http://127.0.0.1:8001/"},
        {"localhost with a port and a path", "localhost:3000/x", "http://localhost:3000/x"},
        {"bare localhost", "localhost", "http://localhost/"},
        {"localhost in any case", "LocalHost:8080", "http://LocalHost:8080/"},
        {"a name under localhost", "app.localhost:8080", "http://app.localhost:8080/"},
        {"anywhere in 127/8", "127.1.2.3", "http://127.1.2.3/"},
        {"IPv6 loopback with port, path and query", "[::1]:8080/a?b", "http://[::1]:8080/a?b"},
        {"other IPv6 address: https", "[2001:db8::1]:443", "https://[2001:db8::1]:443/"},
        {"bare IPv6 loopback", "[::1]", "http://[::1]/"},
        {"other IPv6 address with a path", "[2001:db8::1]:8080/x", "https://[2001:db8::1]:8080/x"},
        {"a private address is no loopback", "192.168.0.1:8080", "https://192.168.0.1:8080/"},
        {"a name that only starts like 127.0.0.1", "127.0.0.1.example.org", "https://127.0.0.1.example.org/"},
        {"bare host name", "example.org", "https://example.org/"},
        {"host, port and path", "example.org:443/x", "https://example.org:443/x"},
        {"a query straight after the host gets its slash", "example.org?q=1", "https://example.org/?q=1"},
        {"the video site's setting", "www.youtube.com", "https://www.youtube.com/"},
        {"outer blanks trimmed", "  https://example.org  ", "https://example.org"},
        {"outer tab and newline trimmed", "\thttp://www\n", "http://www"},
        {"the address box's first text", "http://www", "http://www"},
        {"about: as it is", "about:blank", "about:blank"},
        {"file: as it is", "file:///tmp/a.html", "file:///tmp/a.html"},
        {"data: as it is", "data:text/html,hi", "data:text/html,hi"},
        {"mailto: as it is", "mailto:a@example.org", "mailto:a@example.org"},
        // Unknown schemes go as they are; the engine decides what it can show.
        {"unknown scheme", "foo:bar", "foo:bar"},
        {"scheme with a plus", "web+thing:abc", "web+thing:abc"},
        {"unknown scheme with an authority", "foo://x/y", "foo://x/y"},
        // Malformed text is not repaired: the engine shows its error page for it.
        {"a blank inside the host", "exa mple.org", "https://exa mple.org/"},
        {"a blank inside the path", "127.0.0.1:8001/a b", "http://127.0.0.1:8001/a b"},
        {"a scheme and nothing else", "http://", "http://"},
        // Bytes the engine cannot take as text.
        {"a NUL", std::string("127.0.0.1:8001/a\0b", 18), "http://127.0.0.1:8001/a%00b"},
        {"Latin-1, not UTF-8", "127.0.0.1:8001/caf\xe9", "http://127.0.0.1:8001/caf%E9"},
        {"bytes that are never UTF-8", "\xff\xfe", "https://%FF%FE/"},
        {"overlong form and a surrogate", "a.org/\xc0\xaf\xed\xa0\x80", "https://a.org/%C0%AF%ED%A0%80"},
        {"past U+10FFFF, then cut short", "a.org/\xf4\x90\x80\x80\xe2\x82", "https://a.org/%F4%90%80%80%E2%82"},
        {"well-formed UTF-8 stays", "a.org/caf\xc3\xa9\xf0\x9f\x98\x80", "https://a.org/caf\xc3\xa9\xf0\x9f\x98\x80"},
        {"Hebrew and an emoji in the path", "127.0.0.1:8001/\u05E9\U0001F600", "http://127.0.0.1:8001/\u05E9\U0001F600"},
        {"nothing typed: nothing to load", "", std::nullopt},
        {"only blanks: nothing to load", "   \t ", std::nullopt},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all failing rows, each by
    // its description.
    for (const auto& c : cases) EXPECT_EQ(toolkit::complete_address(c.typed), c.loads) << c.what << ": " << c.typed;
}

}  // namespace

namespace {

TEST(AddressCompletion, WordsGoToTheSearchAddress) {
    const std::string search = "https://search.test/?q=%s";
    // Blanks become '+', so a typed '+' must become %2B to stay distinct: "a&b=c+d%e#f" gives
    // "a%26b%3Dc%2Bd%25e%23f". A tab inside the text is %09, not '+'.
    const struct {
        const char* what;
        std::string typed;
        std::string loads;
    } cases[] = {
        {"words", "cats and dogs", "https://search.test/?q=cats+and+dogs"},
        {"words with outer blanks", "  cats and dogs \t", "https://search.test/?q=cats+and+dogs"},
        {"one word", "cats", "https://search.test/?q=cats"},
        {"one word with a question mark", "why?", "https://search.test/?q=why%3F"},
        {"a blank inside a host", "exa mple.org", "https://search.test/?q=exa+mple.org"},
        {"a blank inside a path", "127.0.0.1:8001/a b", "https://search.test/?q=127.0.0.1%3A8001%2Fa+b"},
        {"a word and a colon, then words", "note: buy milk", "https://search.test/?q=note%3A+buy+milk"},
        {"what a query must encode", "a&b=c+d%e#f", "https://search.test/?q=a%26b%3Dc%2Bd%25e%23f"},
        {"a tab inside", "a\tb", "https://search.test/?q=a%09b"},
        {"letters beyond ASCII, as UTF-8", "caf\xc3\xa9 \xe6\x9d\xb1", "https://search.test/?q=caf%C3%A9+%E6%9D%B1"},
        {"bytes that are not UTF-8", "\xff\xfe", "https://search.test/?q=%FF%FE"},
        {"localhost is an address", "localhost", "http://localhost/"},
        {"LOCALHOST too", "LOCALHOST", "http://LOCALHOST/"},
        {"host and port", "localhost:8080", "http://localhost:8080/"},
        {"an IP address with a port", "192.168.0.1:8080", "https://192.168.0.1:8080/"},
        {"a host name", "example.org", "https://example.org/"},
        {"a word with a slash", "intranet/wiki", "https://intranet/wiki"},
        {"a scheme", "about:blank", "about:blank"},
        {"the address box's first text", "http://www", "http://www"},
        {"a scheme with a blank in its path", "http://example.org/a b", "http://example.org/a b"},
        {"a data address with blanks", "data:text/html,<p>hi there", "data:text/html,<p>hi there"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toolkit::complete_address(c.typed, search), c.loads) << c.what << ": " << c.typed;
    // Stands outside the table because loads is a plain string there and cannot express nullopt.
    // Blanks must not turn into a search for nothing.
    EXPECT_EQ(toolkit::complete_address("   ", search), std::nullopt) << "only blanks: nothing to load";
}

TEST(AddressCompletion, EveryPlaceForTheWordsIsFilled) {
    // Both %s places receive "a+b". The '%' that ends "pct=100%" is no place for the words and
    // must come through unchanged.
    EXPECT_EQ(toolkit::complete_address("a b", "http://127.0.0.1:1/s/%s?again=%s&pct=100%"),
              "http://127.0.0.1:1/s/a+b?again=a+b&pct=100%");
}

}  // namespace
