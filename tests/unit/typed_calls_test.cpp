// The web view's table of operations: what a call by dispatch id must pass follows from the
// method behind it, checked once, and a call the toolkit writes itself is checked at compile time.
#include <gtest/gtest.h>

#include "web_view_operations.h"

namespace {

using toolkit::CallKind;
using toolkit::Value;
namespace ids = toolkit::web_view;

// Records what reached each method, with the arguments as the method got them.
class RecordingView : public toolkit::WebView {
public:
    // One entry per call, in the order made: the method's name, followed by its argument if it
    // takes one.
    std::vector<std::string> seen;
    void go_back() override { seen.push_back("go_back"); }
    void go_forward() override { seen.push_back("go_forward"); }
    void go_home() override { seen.push_back("go_home"); }
    void navigate(const std::string& address) override { seen.push_back("navigate " + address); }
    void refresh2(std::optional<std::int32_t> level) override {
        // A level that was left out reads "none", which sets it apart from any number, zero
        // included.
        seen.push_back("refresh2 " + (level ? std::to_string(*level) : std::string("none")));
    }
    void stop() override { seen.push_back("stop"); }
    void navigate2(const std::string& address) override { seen.push_back("navigate2 " + address); }
    void find() override { seen.push_back("find"); }
    void find_next() override { seen.push_back("find_next"); }
    void find_previous() override { seen.push_back("find_previous"); }
    void zoom_in() override { seen.push_back("zoom_in"); }
    void zoom_out() override { seen.push_back("zoom_out"); }
    void zoom_reset() override { seen.push_back("zoom_reset"); }
    void print() override { seen.push_back("print"); }
};

// Compile-time checks: a wrong id or wrong arguments do not build.
static_assert(toolkit::web_view_takes<ids::Navigate, std::string>());
// The type of a three-letter literal with its closing NUL: literals are accepted where the method
// takes a string.
static_assert(toolkit::web_view_takes<ids::Navigate2, const char (&)[4]>());
static_assert(toolkit::web_view_takes<ids::Refresh2, std::optional<std::int32_t>>());
// Wrong uses are asked about and answered with false, so they can be tested without breaking the
// build.
static_assert(!toolkit::web_view_takes<ids::Navigate>(), "an address is needed");
static_assert(!toolkit::web_view_takes<ids::GoBack, std::string>(), "GoBack takes nothing");
static_assert(!toolkit::web_view_takes<ids::Navigate, std::int32_t>(), "an address is text");
static_assert(!toolkit::web_view_takes<103>(), "no such id");

// The run-time route: web_view_call checks id, kind and arguments and yields a call, and apply
// then runs it on a view. The last loop compares addresses, so if two rows shared an id, the
// lookup would return the first and the second would fail.
TEST(WebViewTable, CallsByIdReachTheirMethodWithTheirArgumentsConverted) {
    RecordingView view;
    // Refresh2 comes twice, without and with its optional level, which must reach the method as no
    // value and as 3.
    const std::vector<std::pair<int, std::vector<Value>>> calls = {
        {ids::GoBack, {}},       {ids::GoForward, {}},
        {ids::GoHome, {}},       {ids::Navigate, {std::string("a.org")}},
        {ids::Refresh2, {}},     {ids::Refresh2, {std::int32_t{3}}},
        {ids::Stop, {}},         {ids::Navigate2, {std::string("b.org")}},
    };
    for (const auto& [id, args] : calls) toolkit::web_view_call(id, CallKind::Method, args).apply(view);
    EXPECT_EQ(view.seen, (std::vector<std::string>{"go_back", "go_forward", "go_home", "navigate a.org",
                                                   "refresh2 none", "refresh2 3", "stop", "navigate2 b.org"}));
    // Each id is in the table once, under its own name.
    for (const auto& row : ids::rows) EXPECT_EQ(toolkit::typed::find_row(ids::rows, row.id), &row) << row.name;
}

// The compile-time route: the id is a template argument and the arguments are plain C++ values,
// with no vector of Value to fill. The calls must reach the same methods as those made by a
// run-time id.
TEST(WebViewTable, TheToolkitsOwnCallsAreTheSameCalls) {
    RecordingView view;
    toolkit::web_view_call<ids::Navigate2>("c.org").apply(view);
    toolkit::web_view_call<ids::Refresh2>(std::nullopt).apply(view);
    toolkit::web_view_call<ids::Refresh2>(std::optional<std::int32_t>{2}).apply(view);
    EXPECT_EQ(view.seen, (std::vector<std::string>{"navigate2 c.org", "refresh2 none", "refresh2 2"}));
    // An absent level adds nothing to args. An empty Value in its place would be a different call,
    // one that the run-time check refuses.
    const auto call = toolkit::web_view_call<ids::Refresh2>(std::nullopt);
    EXPECT_TRUE(call.args.empty()) << "a left-out optional argument is passed as none, as a form would";
    // The call can be classified without being applied: a refresh counts as one that loads.
    EXPECT_EQ(toolkit::acts_of(call), toolkit::Acts::Loads);
}

// The refusal comes while the call is being built, so no view is needed here and none could be
// touched by a bad call.
TEST(WebViewTable, RefusesCallsTheMethodsDoNotTake) {
    struct Case {
        const char* what;
        int id;
        CallKind kind;
        std::vector<Value> args;
    };
    // Each row breaks one thing: the id, the kind of access, or the number or type of the
    // arguments. A number is not turned into text for an address, and true is one argument too
    // many for Stop.
    const Case cases[] = {
        {"unknown id", 103, CallKind::Method, {}},
        {"a method read as a property", ids::GoBack, CallKind::PropertyGet, {}},
        {"a method written as a property", ids::Navigate, CallKind::PropertyPut, {std::string("a")}},
        {"no address", ids::Navigate, CallKind::Method, {}},
        {"an address that is a number", ids::Navigate2, CallKind::Method, {std::int32_t{1}}},
        {"an empty value for an optional level", ids::Refresh2, CallKind::Method, {Value{}}},
        {"two refresh levels", ids::Refresh2, CallKind::Method, {std::int32_t{1}, std::int32_t{1}}},
        {"an argument to Stop", ids::Stop, CallKind::Method, {true}},
    };
    for (const auto& c : cases)
        EXPECT_THROW(toolkit::web_view_call(c.id, c.kind, c.args), toolkit::Error) << c.what;
}

}  // namespace
