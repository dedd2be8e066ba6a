#include "web_view_stand_in.h"

#include <gtkmm.h>

#include "toolkit/error.h"
#include "unhandled.h"
#include "web_view_operations.h"

namespace toolkit {
namespace {

// The page area: blank, like a web view before its first page, and opaque over what lies behind
// it. Focus passes to the web view inside it, once there is one.
class Area : public Gtk::EventBox {
public:
    Area() { set_visible_window(true); }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
        cr->set_source_rgb(1, 1, 1);
        cr->paint();
        return Gtk::EventBox::on_draw(cr);
    }
    bool on_focus(Gtk::DirectionType direction) override {
        auto* child = get_child();
        return child && child->child_focus(direction);
    }
    void on_grab_focus() override {
        if (auto* child = get_child()) child->grab_focus();
    }
};

}  // namespace

WebViewStandIn::WebViewStandIn(std::string name) : name_(std::move(name)) {
    area_ = GTK_WIDGET(Gtk::make_managed<Area>()->gobj());
    g_signal_connect(area_, "destroy", G_CALLBACK(on_area_destroyed), this);
}

void WebViewStandIn::on_area_destroyed(GtkWidget*, gpointer self) { static_cast<WebViewStandIn*>(self)->area_ = nullptr; }

WebViewStandIn::~WebViewStandIn() {
    if (area_) g_signal_handlers_disconnect_by_data(area_, this);
    if (on_gone) on_gone();
}

GtkWidget* WebViewStandIn::widget() { return area_; }

void WebViewStandIn::set_owner(GtkWindow* owner) {
    owner_ = owner;
    if (web_view_) web_view_->set_owner(owner);
}

Value WebViewStandIn::invoke(int id, CallKind kind, const std::vector<Value>& args) {
    if (web_view_) return web_view_->invoke(id, kind, args);
    auto call = web_view_call(id, kind, args);
    if (refused_) throw Error(call.row->name, "the web engine is not available: " + *refused_);
    held_.push_back(std::move(call));
    return {};
}

void WebViewStandIn::join(std::unique_ptr<HostedComponent> web_view) {
    web_view_ = std::move(web_view);
    if (area_)
        if (GtkWidget* view = web_view_->widget()) {
            gtk_container_add(GTK_CONTAINER(area_), view);
            gtk_widget_show(view);
            // The name the window gave the page area, assistive technologies now find on the view.
            AtkObject* area = gtk_widget_get_accessible(area_);
            if (const char* name = atk_object_get_name(area); name && *name) {
                atk_object_set_name(gtk_widget_get_accessible(web_view_->named_widget()), name);
                atk_object_set_name(area, "");
            }
        }
    if (owner_) web_view_->set_owner(owner_);
    // Each was accepted when it was made, by a procedure of its own: a failure now goes where any
    // failure goes, and the calls after it still run.
    for (const auto& call : std::exchange(held_, {}))
        dispatch_event(name_, [&] { web_view_->invoke(call.row->id, call.kind, call.args); });
}

void WebViewStandIn::refuse(const std::string& reason) {
    refused_ = reason;
    if (!std::exchange(held_, {}).empty())
        dispatch_event(name_, [&] { throw Error("load the web engine", reason); });
}

}  // namespace toolkit
