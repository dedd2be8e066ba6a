// The web view component on the real engine, against a loopback server.
#include <gtest/gtest.h>

#include "gtk_pump.h"
#include "http_server.h"
#include "toolkit/error.h"
#include "web_browser.h"

namespace {

using testing_support::HttpServer;
using testing_support::pump_until;
using toolkit::CallKind;

class WebView : public ::testing::Test {
protected:
    void SetUp() override {
        window.set_default_size(400, 300);
        window.add(*Glib::wrap(browser.widget()));
        window.show_all();
    }
    HttpServer server;
    toolkit::WebBrowser browser{"about:blank"};
    Gtk::Window window;
};

TEST_F(WebView, BareLoopbackStartAddressReachesTheServer) {
    browser.invoke(500, CallKind::Method, {server.address()});
    EXPECT_TRUE(pump_until([&] { return server.count("/") == 1; }));
    EXPECT_TRUE(pump_until([&] {
        const char* uri = webkit_web_view_get_uri(browser.view());
        return uri && std::string(uri) == server.url("/") && !webkit_web_view_is_loading(browser.view());
    }));
}

}  // namespace
