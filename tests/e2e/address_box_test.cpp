// The address box of the real program, reached from the keyboard as a person does, and what the
// go button makes of the texts typed there: an address loads, words are searched for.
#include <gtest/gtest.h>

#include "browser_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BrowserSession;
using testing_support::HttpServer;

HttpServer::Response page(const std::string& title) {
    HttpServer::Response r;
    r.body = "<!DOCTYPE html><html><head><title>" + title + "</title></head><body>" + title + "</body></html>";
    return r;
}

// Whether a request line "GET <target> HTTP/1.1" comes, with the query.
bool requested(const HttpServer& server, const std::string& target, std::chrono::milliseconds timeout = 20s) {
    return server.wait_for(
        [&](const std::vector<HttpServer::Request>& all) {
            for (const auto& r : all)
                if (r.head.rfind("GET " + target + " ", 0) == 0) return true;
            return false;
        },
        timeout);
}

TEST(AddressBox, KeysLeadToItAndGoLoadsAnAddressOrSearchesForWords) {
    BrowserSession session(page("Start"));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(session.server().wait_for_count("/", 1, 20s));
    const std::string port = std::to_string(session.server().port());
    const std::string page_point =
        std::to_string(session.client().x + 500) + " " + std::to_string(session.client().y + 400);
    const auto title_becomes = [&](const std::string& want) {
        return testing_support::eventually([&] { return session.title() == want; }, 10s);
    };

    const struct {
        const char* key;    // from the page, which has the focus
        std::string typed;  // then typed, over the whole text the key selected
        std::string loads;  // the request line's target once the go button is pressed
    } cases[] = {
        {"ctrl+l", "cats and dogs", "/search?q=cats+and+dogs"},
        {"alt+d", "cats", "/search?q=cats"},
        {"F6", "127.0.0.1:" + port + "/typed", "/typed"},
        {"ctrl+l", "localhost:" + port + "/local", "/local"},
        {"alt+d", "http://127.0.0.1:" + port + "/with/a/path", "/with/a/path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string before = session.title();
        session.x().sh("xdotool mousemove " + page_point + " click 1");
        session.keys(c.key);
        // The key changes neither the text nor the title; what is typed next replaces all of it.
        EXPECT_FALSE(testing_support::eventually([&] { return session.title() != before; }, 500ms)) << session.title();
        session.keys(c.typed.substr(0, 1));
        EXPECT_TRUE(title_becomes(c.typed.substr(0, 1))) << "the whole text was selected: " << session.title();
        session.type(c.typed.substr(1));
        EXPECT_TRUE(title_becomes(c.typed)) << session.title();
        // Enter navigates nowhere; the go button, before the box in the tab order, does.
        session.keys("Return");
        EXPECT_FALSE(requested(session.server(), c.loads, 1s)) << "Enter sent it";
        session.keys("shift+Tab space");
        EXPECT_TRUE(requested(session.server(), c.loads)) << c.typed;
        EXPECT_EQ(session.title(), c.typed);
    }
}

}  // namespace
