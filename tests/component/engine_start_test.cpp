// The engine's start as the program makes it: loading on its helper thread while the first
// window is up, the web view standing in and then joining with the calls held for it. Its own
// program: the engine starts once a process.
#include <gtest/gtest.h>

#include "common_dialog.h"
#include "http_server.h"
#include "test_hooks.h"
#include "toolkit/dispatch.h"
#include "toolkit/testing.h"
#include "unhandled.h"
#include "web_engine.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using toolkit::CallKind;

// File > Open at once after the hand-off: the engine comes up while the dialog waits for the user.
TEST(EngineStart, ADialogOpenWhileTheEngineLoadsDoesNotStallIt) {
    HttpServer server;
    std::vector<std::string> failures;
    toolkit::set_unhandled_handler(
        [&](const std::string& procedure, const toolkit::Error& e) { failures.push_back(procedure + ": " + e.what()); });
    toolkit::web_engine::start_loading();
    Gtk::Window window;
    window.set_default_size(400, 300);
    auto view = toolkit::web_engine::make_browser("WebBrowser1", {"about:blank"});
    window.add(*Glib::wrap(view->widget()));
    window.show_all();
    view->set_owner(window.gobj());
    view->invoke(toolkit::web_view::Navigate2, CallKind::Method, {server.url("/")});
    ASSERT_EQ(server.count("/"), 0) << "the engine was not loading when the dialog came";

    bool requested_while_open = false;
    toolkit::set_dialog_shown_hook([&](Gtk::Dialog& dialog) {
        const auto until = std::chrono::steady_clock::now() + 60s;
        Glib::signal_timeout().connect(
            [&, until] {
                requested_while_open = server.count("/") > 0;
                if (!requested_while_open && std::chrono::steady_clock::now() < until) return true;
                dialog.response(Gtk::RESPONSE_CANCEL);
                return false;
            },
            20);
    });
    toolkit::CommonDialog dialog;
    dialog.set_owner(window.gobj());
    toolkit::dispatch_event("openmenu_Click",
                            [&] { dialog.invoke(toolkit::common_dialog::ShowOpen, CallKind::Method, {}); });
    toolkit::set_dialog_shown_hook(nullptr);
    toolkit::set_unhandled_handler(nullptr);
    EXPECT_TRUE(requested_while_open) << "the page held for the web view was asked for while the dialog was open";
    EXPECT_TRUE(failures.empty()) << failures.front();
}

}  // namespace
