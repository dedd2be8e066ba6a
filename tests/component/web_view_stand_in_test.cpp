// What stands in for the web view while the engine loads: it takes the calls the web view would
// take, in their order, and hands them over when the web view joins; or refuses them all.
#include <gtest/gtest.h>

#include "fake_components.h"
#include "gtk_pump.h"
#include "toolkit/testing.h"
#include "web_view_stand_in.h"

namespace {

using testing_support::Call;
using toolkit::CallKind;
using toolkit::Value;
namespace web_view = toolkit::web_view;

// A web view that records its calls and shows a widget of its own; calls with the ids in
// fail_ids throw.
class FakeWebView : public toolkit::HostedComponent {
public:
    explicit FakeWebView(std::vector<Call>& log) : log_(log) {}
    GtkWidget* widget() override { return GTK_WIDGET(page.gobj()); }
    Value invoke(int id, CallKind kind, const std::vector<Value>& args) override {
        log_.push_back({id, kind, args});
        for (int f : fail_ids)
            if (f == id) throw toolkit::Error("call " + std::to_string(id), "refused by the fake");
        return {};
    }
    std::vector<int> fail_ids;
    Gtk::Entry page;  // takes the focus, as a web view does

private:
    std::vector<Call>& log_;
};

struct Failures {
    Failures() {
        toolkit::set_unhandled_handler([this](const std::string& procedure, const toolkit::Error& e) {
            seen.push_back(procedure + ": " + e.what());
        });
    }
    ~Failures() { toolkit::set_unhandled_handler(nullptr); }
    std::vector<std::string> seen;
};

TEST(WebViewStandIn, HoldsTheCallsInTheirOrderAndHandsThemToTheWebViewWhenItJoins) {
    Failures failures;
    toolkit::WebViewStandIn stand_in("WebBrowser1");
    Gtk::Window window;
    auto* area = Glib::wrap(stand_in.widget());
    window.add(*area);
    window.show_all();
    EXPECT_FALSE(area->child_focus(Gtk::DIR_TAB_FORWARD)) << "nothing to focus before the web view joins";

    stand_in.invoke(web_view::Navigate2, CallKind::Method, {std::string("example.org")});
    stand_in.invoke(web_view::Stop, CallKind::Method, {});
    stand_in.invoke(web_view::Refresh2, CallKind::Method, {std::int32_t{1}});
    // What the web view would refuse is refused now, and not held.
    EXPECT_THROW(stand_in.invoke(web_view::Navigate, CallKind::Method, {}), toolkit::Error);
    EXPECT_THROW(stand_in.invoke(web_view::GoBack, CallKind::PropertyGet, {}), toolkit::Error);
    const int unknown_id = 7;  // no operation of the web view has it
    EXPECT_THROW(stand_in.invoke(unknown_id, CallKind::Method, {}), toolkit::Error);

    std::vector<Call> log;
    auto joining = std::make_unique<FakeWebView>(log);
    joining->fail_ids = {web_view::Stop};
    auto* view = joining.get();
    stand_in.join(std::move(joining));
    ASSERT_EQ(log.size(), 3u) << "a failing call does not stop the ones after it";
    EXPECT_EQ(log[0].id, web_view::Navigate2);
    EXPECT_EQ(std::get<std::string>(log[0].args.at(0)), "example.org");
    EXPECT_EQ(log[1].id, web_view::Stop);
    EXPECT_EQ(log[2].id, web_view::Refresh2);
    ASSERT_EQ(failures.seen.size(), 1u);
    EXPECT_EQ(failures.seen[0].rfind("WebBrowser1: ", 0), 0u) << failures.seen[0];

    stand_in.invoke(web_view::GoHome, CallKind::Method, {});
    EXPECT_EQ(log.size(), 4u) << "once joined, calls go straight through";
    EXPECT_TRUE(testing_support::pump_until([&] { return view->page.get_mapped(); }))
        << "the web view shows where the stand-in was";
    EXPECT_TRUE(area->child_focus(Gtk::DIR_TAB_FORWARD));
    EXPECT_EQ(window.get_focus(), &view->page) << "the focus passes into the web view";
}

TEST(WebViewStandIn, RefusesEveryCallOnceTheEngineCannotBeMadeAndReportsHeldCallsOnce) {
    Failures failures;
    toolkit::WebViewStandIn stand_in("WebBrowser1");
    stand_in.invoke(web_view::Navigate2, CallKind::Method, {std::string("example.org")});
    stand_in.invoke(web_view::GoHome, CallKind::Method, {});
    stand_in.refuse("no module");
    ASSERT_EQ(failures.seen.size(), 1u);
    EXPECT_EQ(failures.seen[0], "WebBrowser1: load the web engine: no module");
    try {
        stand_in.invoke(web_view::Navigate2, CallKind::Method, {std::string("example.org")});
        ADD_FAILURE() << "accepted";
    } catch (const toolkit::Error& e) {
        EXPECT_EQ(e.operation(), "Navigate2");
        EXPECT_NE(e.reason().find("no module"), std::string::npos) << e.reason();
    }
    EXPECT_EQ(failures.seen.size(), 1u);
}

}  // namespace
