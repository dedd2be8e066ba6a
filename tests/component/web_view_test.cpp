// The web view component on the real engine, against a loopback server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "processes.h"
#include "toolkit/dispatch.h"
#include "toolkit/error.h"
#include "web_view_fixture.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::pump_until;
using testing_support::titled_page;
using toolkit::CallKind;
using toolkit::Value;
namespace ids = toolkit::web_view;

// A loopback port that nothing listens on.
int closed_port() {
    // The socket is bound and then closed without ever listening, so a later connection to the
    // returned port is refused instead of left waiting.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes bind pick a free one; getsockname then reads back which one
    // it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // Passed in as the room available and overwritten with the size of the address written.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The socket address holds the port in network byte order, so it must be swapped before it can
    // go into a URL.
    return ntohs(addr.sin_port);
}

// Looks the processes up afresh on each call. A list taken before a kill is stale afterwards, so
// the test that kills twice asks twice.
std::vector<pid_t> web_processes() { return testing_support::web_processes(::getpid()); }

// Adds two things to the shared fixture: a page for each named path, and a record of the loads
// that failed. A test makes a call, then pumps the main loop until the server or the view shows
// the effect, because loading goes on after the call has returned.
class WebView : public testing_support::WebViewFixture {
protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c", "home", "video", "typed", "after"})
            server.route("/" + std::string(name), titled_page(name));
        // The fixture itself is the signal's user data and comes back as the handler's last
        // argument, which is how a static function reaches the failures list.
        g_signal_connect(browser.view(), "load-failed", G_CALLBACK(on_load_failed), this);
    }

    // Records the address and message of a failed load. Cancelled loads are left out: stopping a
    // load ends it with that error, and counting it would break the tests that expect no failures
    // after a stop.
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, WebView* self) {
        if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
            self->failures.push_back({uri, error->message});
        return FALSE;  // the engine shows its own error page
    }

    // Waits until the view shows the engine's error page for the last failed load.
    bool shows_error_page() {
        // The emptiness check comes first because back() on an empty list is undefined. The
        // address must match too, so that an earlier page still in the view is not taken for the
        // error page.
        if (!pump_until([&] { return !failures.empty() && !loading() && uri() == failures.back().uri; }, 20s))
            return false;
        // A copy, not a reference: the pumping below can run on_load_failed, which may grow the
        // vector and move its strings.
        const std::string expected = failures.back().message;
        return pump_until([&] { return page_text() == expected; }, 10s);
    }

    // The address is compared with the view's, the message with the text of the page shown.
    struct Failure {
        std::string uri, message;
    };
    // In order of arrival, newest last. It grows through a test unless the test clears it.
    std::vector<Failure> failures;
};

// The address is given without a scheme, yet the view must end up at the full URL.
TEST_F(WebView, BareLoopbackStartAddressReachesTheServer) {
    call(ids::Navigate2, {server.address()});
    EXPECT_TRUE(pump_until([&] { return server.count("/") == 1; }));
    EXPECT_TRUE(pump_until([&] { return uri() == server.url("/") && !loading(); }));
}

TEST_F(WebView, GoQuickLinkAndHomeLoadWhatTheyAreGiven) {
    // Blanks around the address must not become part of it.
    call(ids::Navigate, {"  " + server.address() + "/typed  "});
    EXPECT_TRUE(shows("typed"));
    call(ids::Navigate, {server.address() + "/video"});  // a quick link, bare as stored
    EXPECT_TRUE(shows("video"));

    // Home is the component's own home page, not any start page.
    call(ids::GoHome);
    EXPECT_TRUE(shows("home"));
    EXPECT_EQ(server.count("/home"), 1);
    EXPECT_EQ(server.count("/"), 0);
    EXPECT_TRUE(failures.empty());
}

// The call returns normally because the connection fails later; the failure arrives through the
// load-failed signal and is visible only in the view.
TEST_F(WebView, UnreachableAddressIsNoFailureOfTheCall) {
    EXPECT_NO_THROW(call(ids::Navigate, {"127.0.0.1:" + std::to_string(closed_port())}));
    ASSERT_TRUE(shows_error_page());
    EXPECT_NE(failures.back().message.find("refused"), std::string::npos) << failures.back().message;
}

TEST_F(WebView, RefreshReloadsTheCurrentPage) {
    EXPECT_NO_THROW(call(ids::Refresh2)) << "nothing to reload yet";
    call(ids::Navigate, {server.address() + "/a"});
    ASSERT_TRUE(shows("a"));
    call(ids::Refresh2);
    // Counts add up over the test: one request from the navigation, a second from this refresh, a
    // third from the next. At least, not exactly, so an extra request by the engine does no harm.
    EXPECT_TRUE(pump_until([&] { return server.count("/a") >= 2; }, 20s));
    EXPECT_TRUE(shows("a"));
    call(ids::Refresh2, {std::int32_t{3}});  // a refresh level, should a caller pass one
    EXPECT_TRUE(pump_until([&] { return server.count("/a") >= 3; }, 20s));
    EXPECT_TRUE(shows("a"));
}

TEST_F(WebView, BackAndForwardRoundTrips) {
    // Nothing to go to: the calls succeed and nothing loads.
    EXPECT_NO_THROW(call(ids::GoBack));
    EXPECT_NO_THROW(call(ids::GoForward));
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
    // in which a wrongly started load would show.
    testing_support::pump_for(200ms);
    EXPECT_EQ(uri(), "");
    EXPECT_TRUE(server.requests().empty());

    // Each page must show before the next is asked for, so that the history holds a, b and c in
    // that order. The steps below then go b, a, a again at the start, b, c, c again at the end,
    // and b.
    for (const char* name : {"a", "b", "c"}) {
        call(ids::Navigate, {server.address() + "/" + name});
        ASSERT_TRUE(shows(name));
    }
    // The engine may bring a page back from its cache without a request: look at the view.
    call(ids::GoBack);
    EXPECT_TRUE(shows("b"));
    call(ids::GoBack);
    EXPECT_TRUE(shows("a"));
    EXPECT_NO_THROW(call(ids::GoBack)) << "no earlier page";
    testing_support::pump_for(300ms);
    EXPECT_TRUE(shows("a"));
    call(ids::GoForward);
    EXPECT_TRUE(shows("b"));
    call(ids::GoForward);
    EXPECT_TRUE(shows("c"));
    EXPECT_NO_THROW(call(ids::GoForward)) << "no later page";
    testing_support::pump_for(300ms);
    EXPECT_TRUE(shows("c"));
    call(ids::GoBack);
    EXPECT_TRUE(shows("b"));
    EXPECT_TRUE(failures.empty());
}

TEST_F(WebView, StopEndsALoadInProgress) {
    EXPECT_NO_THROW(call(ids::Stop)) << "nothing loading";
    call(ids::Navigate, {server.address() + "/a"});
    ASSERT_TRUE(shows("a"));

    auto slow = titled_page("slow");
    slow.delay = 30s;
    server.route("/slow", slow);
    call(ids::Navigate, {server.address() + "/slow"});
    // Waiting for the request to arrive makes sure that Stop meets a load under way, not one yet
    // to begin.
    ASSERT_TRUE(pump_until([&] { return server.count("/slow") >= 1; }, 20s));
    ASSERT_TRUE(loading());
    call(ids::Stop);
    // Long before the server would answer, the load is over and the earlier page still shows.
    EXPECT_TRUE(pump_until([&] { return !loading(); }, 10s));
    EXPECT_EQ(title(), "a");
    EXPECT_TRUE(failures.empty()) << "a stopped load is no error page";

    call(ids::Navigate, {server.address() + "/b"});
    EXPECT_TRUE(shows("b"));
}

// Calls invoke directly, since the cases vary the kind of call as well as the id and arguments.
TEST_F(WebView, RefusedCallsThrow) {
    struct Case {
        const char* what;
        int id;
        CallKind kind;
        std::vector<Value> args;
    };
    const Case cases[] = {
        {"unknown id", 103, CallKind::Method, {}},
        {"unknown id", 0, CallKind::Method, {}},
        {"unknown id", -1, CallKind::Method, {}},
        {"unknown id", 501, CallKind::Method, {"a"}},
        {"a method read as a property", ids::GoBack, CallKind::PropertyGet, {}},
        {"a method written as a property", ids::Navigate, CallKind::PropertyPut, {"a"}},
        {"no address", ids::Navigate, CallKind::Method, {}},
        {"two addresses", ids::Navigate, CallKind::Method, {"a", "b"}},
        {"an address that is a number", ids::Navigate, CallKind::Method, {std::int32_t{1}}},
        {"an address that is a flag", ids::Navigate2, CallKind::Method, {true}},
        {"an empty value", ids::Navigate, CallKind::Method, {Value{}}},
        {"an argument to GoBack", ids::GoBack, CallKind::Method, {"a"}},
        {"an argument to GoForward", ids::GoForward, CallKind::Method, {std::int32_t{1}}},
        {"an argument to GoHome", ids::GoHome, CallKind::Method, {"a"}},
        {"an argument to Stop", ids::Stop, CallKind::Method, {std::int32_t{1}}},
        {"a refresh level that is text", ids::Refresh2, CallKind::Method, {"1"}},
        {"two refresh levels", ids::Refresh2, CallKind::Method, {std::int32_t{1}, std::int32_t{1}}},
    };
    for (const auto& c : cases)
        EXPECT_THROW(browser.invoke(c.id, c.kind, c.args), toolkit::Error) << c.what << " (" << c.id << ")";
    // One wait after the whole table is enough: the view began empty, so a load started by any of
    // the cases would leave an address or a request behind.
    testing_support::pump_for(200ms);
    EXPECT_EQ(uri(), "") << "a refused call loads nothing";
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebView, CallsOnAViewThatIsGoneThrow) {
    call(ids::Navigate, {server.address() + "/a"});
    ASSERT_TRUE(shows("a"));
    gtk_widget_destroy(browser.widget());
    EXPECT_EQ(browser.widget(), nullptr);
    // The ids and argument counts are ones the component accepts on a living view, so the error
    // has to come from the missing view; the reason text confirms it.
    for (const auto& [id, args] : std::vector<std::pair<int, std::vector<Value>>>{
             {ids::GoBack, {}}, {ids::GoForward, {}}, {ids::GoHome, {}}, {ids::Navigate, {"a"}},
             {ids::Refresh2, {}}, {ids::Stop, {}}, {ids::Navigate2, {"a"}}}) {
        try {
            browser.invoke(id, CallKind::Method, args);
            ADD_FAILURE() << id << " did not throw";
        } catch (const toolkit::Error& e) {
            EXPECT_EQ(e.reason(), "the web view is gone") << id;
        }
    }
}

// Whatever is typed, the program neither crashes nor hangs: the text loads, or the engine shows
// its own error page; only blank text does nothing.
TEST_F(WebView, BadInputLoadsOrShowsTheEngineErrorPage) {
    enum Outcome { Loads, ErrorPage, Nothing };
    struct Case {
        const char* what;
        std::string typed;
        Outcome outcome;
        // Compared with the request path as the server receives it, still percent-encoded: a space
        // is %20 and the lone byte E9 is %E9.
        std::string path = {};  // what reaches the server, for Loads
    };
    const std::string host = server.address();
    const std::string mega(1 << 20, 'a');
    // Grows six bytes at a time and so ends at 1,048,578 bytes, the first multiple of six not
    // below 1,048,576.
    std::string mega_words;
    while (mega_words.size() < (1u << 20)) mega_words += "words ";
    // Texts with a NUL inside are built with an explicit length, as a plain literal would end at
    // the NUL. The order matters little, but all cases share one view, so each starts from what
    // the last one left.
    const Case cases[] = {
        {"no host", "http://", ErrorPage},
        {"unclosed IPv6 literal", "http://[::1", ErrorPage},
        {"port out of range", "https://[::1]:99999/", ErrorPage},
        {"percent signs for a host", "http://%%%/", ErrorPage},
        {"space inside the host", "exa mple.org", ErrorPage},
        {"spaces inside the path", host + "/a b c", Loads, "/a%20b%20c"},
        {"spaces around", " \t" + host + "/around \n", Loads, "/around"},
        {"control characters in the path", host + "/x\x01\x1b\x7f", Loads, "/x%01%1B%7F"},
        {"control character in the host", "exa\x01mple.org", ErrorPage},
        {"NUL in the path", host + std::string("/a\0b", 4), Loads, "/a%00b"},
        {"NUL in the host", std::string("exa\0mple.org", 12), ErrorPage},
        {"bytes that are not UTF-8", host + "/caf\xe9", Loads, "/caf%E9"},
        {"nothing but bytes that are not UTF-8", "\xff\xfe", ErrorPage},
        {"1 MB of path", host + "/" + mega, Loads, "/" + mega},
        {"1 MB of words", mega_words, ErrorPage},
        {"right-to-left text", host + "/\u05E9\u05DC\u05D5\u05DD/\u0645\u0631\u062D\u0628\u0627", Loads,
         "/%D7%A9%D7%9C%D7%95%D7%9D/%D9%85%D8%B1%D8%AD%D8%A8%D8%A7"},
        {"right-to-left override", host + "/\u202Egnp.exe", Loads, "/%E2%80%AEgnp.exe"},
        {"emoji", host + "/\U0001F600", Loads, "/%F0%9F%98%80"},
        {"unknown scheme", "foo:bar", ErrorPage},
        {"unknown scheme with authority", "foo://x/y", ErrorPage},
        {"unknown web scheme", "web+thing:abc", ErrorPage},
        {"unknown about page", "about:nothing", ErrorPage},
        {"blank", "  \t ", Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, shows_error_page could be satisfied by the failure of an earlier case.
        failures.clear();
        const std::string before = uri();
        // Taken before the call, so that an error page case can prove that its text never reached
        // the server.
        const int requests = static_cast<int>(server.requests().size());
        ASSERT_NO_THROW(call(ids::Navigate, {c.typed}));
        switch (c.outcome) {
            case Loads:
                // The request is checked before the view, which separates a wrongly encoded path
                // from a page that arrived but did not show. Only the first 200 characters of the
                // address are printed, as one case has a megabyte of it.
                EXPECT_TRUE(pump_until([&] { return server.count(c.path) >= 1; }, 20s));
                EXPECT_TRUE(pump_until(
                    [&] { return !loading() && uri() == server.url(c.path) && title() == "ok"; }, 20s))
                    << uri().substr(0, 200);
                EXPECT_TRUE(failures.empty());
                break;
            case ErrorPage:
                EXPECT_TRUE(shows_error_page()) << uri().substr(0, 200);
                EXPECT_EQ(static_cast<int>(server.requests().size()), requests);
                break;
            case Nothing:
                testing_support::pump_for(300ms);
                EXPECT_FALSE(loading());
                EXPECT_EQ(uri(), before);
                break;
        }
    }
    call(ids::Navigate, {host + "/after"});
    EXPECT_TRUE(shows("after"));
}

TEST_F(WebView, KilledWebProcessShowsANoticeAndTheNextNavigationWorks) {
    call(ids::Navigate, {server.address() + "/a"});
    ASSERT_TRUE(shows("a"));
    const auto victims = web_processes();
    // With an empty list the loop below would kill nothing, and the test would fail only after a
    // long wait for the notice.
    ASSERT_FALSE(victims.empty()) << "no web content process found";
    for (pid_t pid : victims) ::kill(pid, SIGKILL);

    EXPECT_TRUE(pump_until([&] { return !loading() && title() == "Page stopped"; }, 20s)) << title();
    const std::string notice = page_text();
    EXPECT_NE(notice.find("This page stopped unexpectedly"), std::string::npos) << notice;
    EXPECT_NE(notice.find("Load " + server.url("/a") + " again"), std::string::npos) << notice;
    // Keeping the address is also what lets a reload on the notice fetch the stopped page again.
    EXPECT_EQ(uri(), server.url("/a")) << "the notice stands in for the page that stopped";

    call(ids::Navigate, {server.address() + "/after"});
    EXPECT_TRUE(shows("after"));

    // Again, and this time a reload on the notice brings the page back.
    for (pid_t pid : web_processes()) ::kill(pid, SIGKILL);
    ASSERT_TRUE(pump_until([&] { return !loading() && title() == "Page stopped"; }, 20s)) << title();
    // The page was already requested once, so only a rise in the count shows that the reload went
    // to the server.
    const int before = server.count("/after");
    call(ids::Refresh2);
    EXPECT_TRUE(shows("after"));
    EXPECT_GT(server.count("/after"), before);
}

TEST_F(WebView, NetworkProcessEndingMidLoadShowsANoticeAndTheNextNavigationWorks) {
    HttpServer::Response slow = titled_page("slow");
    // The delay keeps the load unfinished while the network process is found and killed.
    slow.delay = 10s;
    server.route("/slow", slow);
    call(ids::Navigate, {server.address() + "/a"});
    ASSERT_TRUE(shows("a"));
    call(ids::Navigate, {server.address() + "/slow"});
    ASSERT_TRUE(pump_until([&] { return server.count("/slow") == 1; }, 20s));
    const auto victims = testing_support::engine_processes(::getpid(), "WebKitNetworkProcess");
    // Exactly one is required because only the first is killed; a second could be the one carrying
    // the load.
    ASSERT_EQ(victims.size(), 1u) << "one network process";
    ::kill(victims.front(), SIGKILL);

    EXPECT_TRUE(pump_until([&] { return !loading() && title() == "Page not loaded"; }, 20s)) << title();
    const std::string notice = page_text();
    EXPECT_NE(notice.find("This page did not finish loading"), std::string::npos) << notice;
    EXPECT_NE(notice.find("Load " + server.url("/slow") + " again"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("internal error"), std::string::npos) << notice;
    EXPECT_EQ(uri(), server.url("/slow"));
    // An interrupted load gets the notice and must not be recorded as an ordinary failure. The
    // message after the check is evaluated only if it fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.front().message;

    // A further page can load only if the engine has a working network process again.
    call(ids::Navigate, {server.address() + "/after"});
    EXPECT_TRUE(shows("after"));
}

}  // namespace
