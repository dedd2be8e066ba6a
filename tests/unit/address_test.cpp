#include <gtest/gtest.h>

#include "address.h"

namespace {

TEST(AddressCompletion, Table) {
    struct Case {
        std::string typed;
        std::optional<std::string> loads;
    };
    const Case cases[] = {
        {"127.0.0.1:8001", "http://127.0.0.1:8001/"},
        {"localhost:3000/x", "http://localhost:3000/x"},
        {"localhost", "http://localhost/"},
        {"LocalHost:8080", "http://LocalHost:8080/"},
        {"app.localhost:8080", "http://app.localhost:8080/"},
        {"127.1.2.3", "http://127.1.2.3/"},
        {"[::1]:8080/a?b", "http://[::1]:8080/a?b"},
        {"[2001:db8::1]:443", "https://[2001:db8::1]:443/"},
        {"[::1]", "http://[::1]/"},
        {"[2001:db8::1]:8080/x", "https://[2001:db8::1]:8080/x"},
        {"192.168.0.1:8080", "https://192.168.0.1:8080/"},
        {"127.0.0.1.example.org", "https://127.0.0.1.example.org/"},
        {"example.org", "https://example.org/"},
        {"example.org:443/x", "https://example.org:443/x"},
        {"example.org?q=1", "https://example.org/?q=1"},
        {"www.youtube.com", "https://www.youtube.com/"},
        {"  https://example.org  ", "https://example.org"},
        {"\thttp://www\n", "http://www"},
        {"http://www", "http://www"},
        {"about:blank", "about:blank"},
        {"file:///tmp/a.html", "file:///tmp/a.html"},
        {"data:text/html,hi", "data:text/html,hi"},
        {"mailto:a@example.org", "mailto:a@example.org"},
        // Unknown schemes go as they are; the engine decides what it can show.
        {"foo:bar", "foo:bar"},
        {"web+thing:abc", "web+thing:abc"},
        {"foo://x/y", "foo://x/y"},
        // Malformed text is not repaired: the engine shows its error page for it.
        {"exa mple.org", "https://exa mple.org/"},
        {"127.0.0.1:8001/a b", "http://127.0.0.1:8001/a b"},
        {"http://", "http://"},
        // Bytes the engine cannot take as text.
        {std::string("127.0.0.1:8001/a\0b", 18), "http://127.0.0.1:8001/a%00b"},
        {"127.0.0.1:8001/caf\xe9", "http://127.0.0.1:8001/caf%E9"},
        {"\xff\xfe", "https://%FF%FE/"},
        {"a.org/\xc0\xaf\xed\xa0\x80", "https://a.org/%C0%AF%ED%A0%80"},  // overlong, surrogate
        {"a.org/\xf4\x90\x80\x80\xe2\x82", "https://a.org/%F4%90%80%80%E2%82"},  // past U+10FFFF, cut short
        {"a.org/caf\xc3\xa9\xf0\x9f\x98\x80", "https://a.org/caf\xc3\xa9\xf0\x9f\x98\x80"},
        {"127.0.0.1:8001/\u05E9\U0001F600", "http://127.0.0.1:8001/\u05E9\U0001F600"},
        {"", std::nullopt},
        {"   \t ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(toolkit::complete_address(c.typed), c.loads) << c.typed;
}

}  // namespace
