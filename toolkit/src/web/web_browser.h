#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "engine.h"
#include "hosted_component.h"
#include "page_view.h"
#include "web_view_setup.h"

namespace toolkit {

// The web view component on WebKitGTK: the form's calls by dispatch id, handed to its view. The
// forms only call it: it raises no events and has no properties to read.
class WebBrowser final : public HostedComponent {
public:
    explicit WebBrowser(WebViewSetup setup) : page_(std::make_unique<PageView>(std::move(setup))) {}
    explicit WebBrowser(std::string home_page) : WebBrowser(WebViewSetup{std::move(home_page)}) {}

    GtkWidget* widget() override { return page_->area(); }
    void set_owner(GtkWindow* owner) override { page_->set_owner(owner); }
    GtkWidget* named_widget() override { return GTK_WIDGET(page_->view()); }
    Value invoke(int dispatch_id, CallKind kind, const std::vector<Value>& args) override {
        page_->user_call(web_view_call(dispatch_id, kind, args));
        return {};
    }
    // A user's call, as from a button.
    void user_call(const WebViewCall& call) { page_->user_call(call); }

    // For the component's own tests.
    WebKitWebView* view() const { return page_->view(); }
    PageTools* tools() const { return page_->tools(); }

private:
    std::unique_ptr<PageView> page_;
};

}  // namespace toolkit
