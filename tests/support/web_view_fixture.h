#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtk_pump.h"
#include "http_server.h"
#include "question_bar.h"
#include "test_hooks.h"
#include "synthetic_input.h"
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

// What a script in a view's page gives back, as text; empty if the page does not answer.
inline std::string script_result(WebKitWebView* view, const std::string& script) {
    using Answer = std::shared_ptr<std::optional<std::string>>;
    const auto text = std::make_shared<std::optional<std::string>>();
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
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
    pump_until([&] { return text->has_value(); }, std::chrono::seconds(20));
    return text->value_or("");
}

// The message box on the screen, the newest if more, or null.
inline GtkMessageDialog* shown_message_box() {
    GtkMessageDialog* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w; w = w->next)
        if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            found = GTK_MESSAGE_DIALOG(w->data);
    g_list_free(all);
    return found;
}

// What a test gives its view and the view's window where the defaults do not do.
struct ViewSetup {
    std::string home = "/home";  // a path on the server; else an address or words, as typed
    std::string search;          // a path on the server that typed words go to (%s for them), if any
    int designed_width = 0, designed_height = 0;  // the view's, which the windows its pages open get
    int width = 400, height = 300;                // of its window
    // What the window holds around the view's widget; the widget alone unless given.
    GtkWidget* (*around)(GtkWidget* view) = nullptr;
};

// The web view component on the real engine, in a window of its own that owns it as the browser
// window does, against a loopback server. The window is a plain GTK one, as a window that a page
// opens is: closed, it is destroyed.
class WebViewFixture : public ::testing::Test {
public:  // a table of cases reaches in too
    explicit WebViewFixture(const ViewSetup& setup = {})
        : browser(toolkit::WebViewSetup{setup.home.rfind('/', 0) == 0 ? server.address() + setup.home : setup.home,
                                        setup.search.empty() ? "" : server.url(setup.search), setup.designed_width,
                                        setup.designed_height}) {
        window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
        gtk_window_set_default_size(window_, setup.width, setup.height);
        gtk_container_add(GTK_CONTAINER(window_), setup.around ? setup.around(browser.widget()) : browser.widget());
        gtk_widget_show_all(GTK_WIDGET(window_));
        browser.set_owner(window_);
    }
    ~WebViewFixture() override {
        if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
    }

    GtkWindow* window() const { return window_; }  // null once destroyed
    WebKitWebView* view() const { return browser.view(); }

    void call(int id, std::vector<toolkit::Value> args = {}) { browser.invoke(id, toolkit::CallKind::Method, args); }
    // A page of the server loaded straight by the engine, as no call of the user's would.
    void load(const std::string& path) { webkit_web_view_load_uri(view(), server.url(path).c_str()); }

    std::string uri() const { return uri_of(view()); }
    std::string title() const { return title_of(view()); }
    bool loading() const { return webkit_web_view_is_loading(view()); }
    bool responsive() const { return webkit_web_view_get_is_web_process_responsive(view()); }

    // Waits until the view has loaded the page at url (the server's /name unless given), titled
    // name, and its web process answers.
    bool shows(const std::string& name, const std::string& url = {}) {
        const std::string at = url.empty() ? server.url("/" + name) : url;
        return pump_until([&] { return !loading() && uri() == at && title() == name && responsive(); },
                          std::chrono::seconds(20));
    }

    // The text the view shows, read from the page itself; empty if the page does not answer.
    std::string page_text() { return script_result(view(), "document.body ? document.body.innerText : ''"); }
    std::string page_source() { return testing_support::page_source(view()); }

    // The question bar over the view, or null; what it asks.
    GtkInfoBar* bar() const { return toolkit::shown_question(view()); }
    std::string bar_text() const { return question_text(view()); }

    // The user's input, as the window system gives it (the engine counts such a click or key as
    // the user's gesture, never a script's): a key to whatever has the focus in the window, a
    // click at (x, y) of the view.
    void press(guint keyval, unsigned modifiers = 0) { press_key(GTK_WIDGET(window_), keyval, modifiers); }
    void click(double x, double y, guint button = 1, unsigned modifiers = 0) {
        click_in(GTK_WIDGET(view()), x, y, button, modifiers);
    }

    HttpServer server;
    toolkit::WebBrowser browser;

private:
    GtkWindow* window_ = nullptr;  // weak
};

}  // namespace testing_support
