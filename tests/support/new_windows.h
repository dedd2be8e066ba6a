#pragma once

// Windows that pages open, found beside the web view fixture's own.

#include <algorithm>
#include <string>
#include <vector>

#include "web_view_fixture.h"

namespace testing_support {

// A page with no margin whose body, as tall as the view, holds body; style adds to its style.
inline HttpServer::Response filling_page(const std::string& title, const std::string& body,
                                         const std::string& style = "") {
    HttpServer::Response r;
    r.body = "<!DOCTYPE html><html><head><title>" + title + "</title><style>html,body{margin:0;height:100%}" +
             style + "</style></head><body>" + body + "</body></html>";
    return r;
}

// The style of an element that covers the whole page: the place to click.
inline const std::string kCover = "style=\"display:block;position:fixed;inset:0\"";

// The web view a window holds, in its frame for bars over the page, or null.
inline WebKitWebView* view_of(GtkWindow* window) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    while (child && GTK_IS_BIN(child) && !WEBKIT_IS_WEB_VIEW(child)) child = gtk_bin_get_child(GTK_BIN(child));
    return child && WEBKIT_IS_WEB_VIEW(child) ? WEBKIT_WEB_VIEW(child) : nullptr;
}

// The program's top-level windows that hold a web view, but the one given.
inline std::vector<GtkWindow*> web_windows_but(GtkWindow* own) {
    std::vector<GtkWindow*> found;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        auto* window = GTK_WINDOW(l->data);
        if (window != own && view_of(window)) found.push_back(window);
    }
    g_list_free(all);
    return found;
}

inline std::string title_of(GtkWindow* window) {
    const char* t = gtk_window_get_title(window);
    return t ? t : "";
}

// The one window that a page opened, but own and besides, once it is on the screen; null if none
// came within 20 s.
inline GtkWindow* new_window(GtkWindow* own, GtkWindow* besides = nullptr) {
    GtkWindow* found = nullptr;
    pump_until(
        [&] {
            auto all = web_windows_but(own);
            all.erase(std::remove(all.begin(), all.end(), besides), all.end());
            found = all.size() == 1 && gtk_widget_get_mapped(GTK_WIDGET(all.front())) ? all.front() : nullptr;
            return found != nullptr;
        },
        std::chrono::seconds(20));
    return found;
}

// The web view fixture, and each window that its pages opened closed with the test.
class NewWindowsFixture : public WebViewFixture {
public:
    using WebViewFixture::WebViewFixture;
    void TearDown() override {
        for (GtkWindow* w : web_windows_but(window())) gtk_widget_destroy(GTK_WIDGET(w));
    }

    using WebViewFixture::shows;
    // Waits until a view, the fixture's or another, has loaded the server's path, titled title.
    bool shows(WebKitWebView* v, const std::string& path, const std::string& title) {
        return pump_until(
            [&] { return !webkit_web_view_is_loading(v) && uri_of(v) == server.url(path) && title_of(v) == title; },
            std::chrono::seconds(20));
    }
    GtkWindow* new_window(GtkWindow* besides = nullptr) { return testing_support::new_window(window(), besides); }
};

}  // namespace testing_support
