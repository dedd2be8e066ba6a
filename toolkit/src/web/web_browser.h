#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "hosted_component.h"
#include "hung_page.h"
#include "page_tools.h"
#include "web_view_operations.h"
#include "web_view_setup.h"

namespace toolkit {

// The web view component on WebKitGTK. The forms only call it: it raises no events and has no
// properties to read.
class WebBrowser final : public HostedComponent, private WebView {
public:
    explicit WebBrowser(WebViewSetup setup);
    explicit WebBrowser(std::string home_page) : WebBrowser(WebViewSetup{std::move(home_page)}) {}
    ~WebBrowser() override;

    GtkWidget* widget() override;
    void set_owner(GtkWindow* owner) override;
    GtkWidget* named_widget() override { return view_ ? GTK_WIDGET(view_) : nullptr; }
    Value invoke(int dispatch_id, CallKind kind, const std::vector<Value>& args) override;
    // A user's call, as from a button: the hung page's watch is told of it first.
    void user_call(const WebViewCall& call);

    // For the component's own tests.
    WebKitWebView* view() const { return view_; }
    PageTools* tools() const { return tools_.get(); }

private:
    // The operations, carried out on the live view; the hung page's watch already told of the call.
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
    // What a key or a mouse button asks for, as a button's call asks it.
    void navigate_for_user(PageAction action);
    static void on_destroy(GtkWidget* view, gpointer self);
    static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                          gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean repaint(gpointer view);
    static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, const char* uri, GError* error,
                                   gpointer self);
    // A page of ours in place of the one at address, with a link to load that again.
    static void show_notice(WebKitWebView* view, const std::string& title, const std::string& heading,
                            const std::string& text, const std::string& address);

    std::string home_page_;
    std::string search_address_;
    WebKitWebView* view_ = nullptr;  // ours until the view is destroyed; null once it is gone
    bool new_process_ = false;       // the view's web process ended: its next page has a new one
    std::unique_ptr<HungPage> hung_page_;
    std::unique_ptr<PageTools> tools_;  // null once the view is gone
};

// The engine's context of every view of ours: its sandbox, data, cache model and memory limits.
// Nothing may use the engine's default context, which has none of these.
WebKitWebContext* web_context();

struct SandboxSupport;

// Prepares the engine once, before the first view: the sandbox (probed now unless the verdict is
// given), the cache model, the memory watch.
void prepare_web_engine(const SandboxSupport* known);

// Prepares the engine and starts a web process ahead of the first view, which then uses it.
void prewarm_web_engine();

}  // namespace toolkit
