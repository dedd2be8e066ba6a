#pragma once

// What the browser window hosts in place of the web view while the engine is not ready: an empty
// page area. Calls are checked against the web view's table of operations and held, then handed
// on in their order when the web view joins; where the engine cannot be made, every call is
// refused.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosted_component.h"
#include "web_view_operations.h"

namespace toolkit {

class WebViewStandIn final : public HostedComponent {
public:
    explicit WebViewStandIn(std::string name);
    ~WebViewStandIn() override;
    WebViewStandIn(const WebViewStandIn&) = delete;
    WebViewStandIn& operator=(const WebViewStandIn&) = delete;

    GtkWidget* widget() override;
    void set_owner(GtkWindow* owner) override;
    Value invoke(int dispatch_id, CallKind kind, const std::vector<Value>& args) override;

    // The engine is ready: the web view takes the page area and the held calls.
    void join(std::unique_ptr<HostedComponent> web_view);
    // The engine cannot be made: held calls fail (reported once), and so does every later call.
    void refuse(const std::string& reason);

    // Called when this stand-in goes, joined or not.
    std::function<void()> on_gone;

private:
    static void on_area_destroyed(GtkWidget*, gpointer self);
    std::string name_;
    GtkWidget* area_ = nullptr;  // owned by the window it is placed in; null once destroyed
    GtkWindow* owner_ = nullptr;
    std::unique_ptr<HostedComponent> web_view_;
    std::optional<std::string> refused_;
    std::vector<WebViewCall> held_;  // checked, in their order
};

}  // namespace toolkit
