#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtk_pump.h"
#include "http_server.h"
#include "question_bar.h"
#include "toolkit/dispatch.h"
#include "web_browser.h"

namespace testing_support {

// A page whose title and text are name, with a script (or any markup) after the text.
inline HttpServer::Response titled_page(const std::string& name, const std::string& script = "") {
    HttpServer::Response r;
    r.body = "<!DOCTYPE html><html><head><title>" + name + "</title></head><body>" + name + script + "</body></html>";
    return r;
}

inline std::string uri_of(WebKitWebView* view) {
    const char* u = webkit_web_view_get_uri(view);
    return u ? u : "";
}

inline std::string title_of(WebKitWebView* view) {
    const char* t = webkit_web_view_get_title(view);
    return t ? t : "";
}

// What a view shows, as its main resource; empty if it has none. (Not read through JavaScript:
// the engine's own JavaScript context, released a while later in this process, trips the
// sanitizer build.)
inline std::string page_source(WebKitWebView* view) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    if (!resource) return "";
    using Data = std::shared_ptr<std::optional<std::string>>;
    const auto data = std::make_shared<std::optional<std::string>>();
    webkit_web_resource_get_data(
        resource, nullptr,
        +[](GObject* resource, GAsyncResult* result, gpointer answer) {
            const std::unique_ptr<Data> data(static_cast<Data*>(answer));  // may outlive the wait
            gsize size = 0;
            guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result, &size, nullptr);
            (**data).emplace(reinterpret_cast<char*>(bytes), bytes ? size : 0);
            g_free(bytes);
        },
        new Data(data));
    pump_until([&] { return data->has_value(); }, std::chrono::seconds(20));
    return data->value_or("");
}

// What the question bar over a view asks (its name for screen readers); empty with none shown.
inline std::string question_text(WebKitWebView* view) {
    GtkInfoBar* bar = toolkit::shown_question(view);
    const char* name = bar ? atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(bar))) : nullptr;
    return name ? name : "";
}

// The web view component on the real engine, in a window of its own, against a loopback server
// whose /home is the view's home page.
class WebViewFixture : public ::testing::Test {
public:  // a table of cases reaches in too
    WebViewFixture() {
        window.set_default_size(400, 300);
        window.add(*Glib::wrap(browser.widget()));
        window.show_all();
    }

    void call(int id, std::vector<toolkit::Value> args = {}) { browser.invoke(id, toolkit::CallKind::Method, args); }

    std::string uri() const { return uri_of(browser.view()); }
    std::string title() const { return title_of(browser.view()); }
    bool loading() const { return webkit_web_view_is_loading(browser.view()); }
    bool responsive() const { return webkit_web_view_get_is_web_process_responsive(browser.view()); }

    // Waits until the view has loaded the page at url (the server's /name unless given), titled
    // name, and its web process answers.
    bool shows(const std::string& name, const std::string& url = {}) {
        const std::string at = url.empty() ? server.url("/" + name) : url;
        return pump_until([&] { return !loading() && uri() == at && title() == name && responsive(); },
                          std::chrono::seconds(20));
    }

    // The text the view shows, read from the page itself; empty if the page does not answer.
    std::string page_text() {
        using Answer = std::shared_ptr<std::optional<std::string>>;
        const auto text = std::make_shared<std::optional<std::string>>();
        webkit_web_view_evaluate_javascript(
            browser.view(), "document.body ? document.body.innerText : ''", -1, nullptr, nullptr, nullptr,
            +[](GObject* view, GAsyncResult* result, gpointer data) {
                const std::unique_ptr<Answer> answer(static_cast<Answer*>(data));  // may outlive the wait
                auto* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
                if (!value) {
                    (**answer).emplace();
                    return;
                }
                char* s = jsc_value_to_string(value);
                (**answer).emplace(s);
                g_free(s);
                g_object_unref(value);
            },
            new Answer(text));
        pump_until([&] { return text->has_value(); }, std::chrono::seconds(10));
        return text->value_or("");
    }

    HttpServer server;
    toolkit::WebBrowser browser{server.address() + "/home"};
    Gtk::Window window;
};

}  // namespace testing_support
