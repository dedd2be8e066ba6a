#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "hung_page.h"
#include "page_tools.h"
#include "web_view_operations.h"
#include "web_view_setup.h"

namespace toolkit {

// One web view of ours and all that it is given, made alike for the browser window's view and
// for the view of every window a page opens: the frame it sits in and the tools that float there
// (find bar, zoom level, load progress, link bar, question bar), the page guards (dialogs,
// printing, fullscreen, certificates, permissions, links for other programs, dropped files), the
// windows its pages open, the hung-page watch, the notices for a page lost, and its window's keys.
// It carries out the web view's typed operations; a user's call goes through user_call.
//
// A feature that every view has is given to it in the constructor, and nowhere else.
class PageView final : private WebView {
public:
    // A view in a web process of the engine's choosing; related: one in the process of the
    // related view, for a window that view's page opens (window.opener works).
    explicit PageView(WebViewSetup setup, WebKitWebView* related = nullptr);
    ~PageView() override;
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    // A view for a window the page of opener opens, with opener's setup; it goes with its view.
    static PageView* opened_from(WebKitWebView* opener);
    // The object of a view of ours; null for a view that is not.
    static PageView* of(WebKitWebView* view);

    WebKitWebView* view() const { return view_; }  // null once the view is destroyed
    GtkWidget* area() const;                        // the view in its frame: what a window holds
    PageTools* tools() const { return tools_.get(); }
    const WebViewSetup& setup() const { return setup_; }

    // The window its questions stand over and whose keys reach it as the downloads window's.
    void set_owner(GtkWindow* owner);
    // A user's call, as from a button or a key: the page's dialog goes first, a hung page's
    // process is ended for it.
    void user_call(const WebViewCall& call);

private:
    void go_back() override;
    void go_forward() override;
    void go_home() override;
    void navigate(const std::string& address) override;
    void refresh2(std::optional<std::int32_t> level) override;
    void stop() override;
    void navigate2(const std::string& address) override;
    void find() override;
    void find_next() override;
    void find_previous() override;
    void zoom_in() override;
    void zoom_out() override;
    void zoom_reset() override;
    void print() override;

    void load(const std::string& typed);
    void release_view();
    // From a key or a mouse button: nobody to hand a failure to.
    void call_for_user(const WebViewCall& call);
    static void on_destroy(GtkWidget* view, gpointer self);
    static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                          gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean repaint(gpointer view);
    static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, const char* uri, GError* error,
                                   gpointer self);
    static void show_stopped(WebKitWebView* view, const std::string& address);
    // A page of ours in place of the one at address, with a link to load that again.
    static void show_notice(WebKitWebView* view, const std::string& title, const std::string& heading,
                            const std::string& text, const std::string& address);

    WebViewSetup setup_;
    WebKitWebView* view_ = nullptr;  // ours until the view is destroyed; null once it is gone
    bool owned_by_view_ = false;     // goes with its view (a window a page opened)
    bool new_process_ = false;       // the view's web process ended: its next page has a new one
    std::unique_ptr<HungPage> hung_page_;
    std::unique_ptr<PageTools> tools_;  // null once the view is gone
};

}  // namespace toolkit
