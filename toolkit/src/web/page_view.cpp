#include "page_view.h"

#include <iostream>
#include <utility>

#include "address.h"
#include "downloads_window.h"
#include "dropped_files.h"
#include "engine.h"
#include "external_links.h"
#include "link_status.h"
#include "notice_html.h"
#include "page_dialogs.h"
#include "page_guards.h"
#include "permission_questions.h"
#include "toolkit/error.h"
#include "view_frame.h"
#include "web_downloads.h"
#include "web_memory.h"
#include "web_new_windows.h"

namespace toolkit {
namespace {

// The refresh level that asks for the page anew, past any cache.
constexpr std::int32_t kRefreshCompletely = 3;

constexpr const char* kPageViewKey = "lumarin-page-view";

// Under the engine's own drawing, which draws nothing before the view's first frame: the window
// behind would show through as if there were no view (on the GPU path, its native window's black).
gboolean paint_page_background(GtkWidget* widget, cairo_t* cr, gpointer) {
    GdkRGBA background;
    webkit_web_view_get_background_color(WEBKIT_WEB_VIEW(widget), &background);
    cairo_save(cr);
    gdk_cairo_set_source_rgba(cr, &background);
    cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    cairo_fill(cr);
    cairo_restore(cr);
    return FALSE;
}

void keep_native_window(GtkWidget* widget, gpointer) { gdk_window_ensure_native(gtk_widget_get_window(widget)); }

}  // namespace

PageView::PageView(WebViewSetup setup, WebKitWebView* related) : setup_(std::move(setup)) {
    view_ = related ? WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(related)) : new_engine_view();
    g_object_ref_sink(view_);
    g_object_set_data(G_OBJECT(view_), kPageViewKey, this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    open_new_windows_from(view_);
    ask_before_permissions(view_);
    open_other_links_elsewhere(view_);
    take_dropped_files(view_);
    set_new_window_size(view_, setup_.width, setup_.height);
    show_link_targets(view_);
    // Destroyed with its window, the view is gone even while our reference keeps the object.
    g_signal_connect(view_, "destroy", G_CALLBACK(on_destroy), this);
    guard_page(view_);
    tools_ = std::make_unique<PageTools>(view_, [this](const WebViewCall& call) { call_for_user(call); });
    g_signal_connect(view_, "draw", G_CALLBACK(paint_page_background), nullptr);  // before the engine's
    hung_page_ = std::make_unique<HungPage>(view_, show_stopped, [this](const WebViewCall& call) {
        if (view_) call.apply(*this);
    });
    // On the GPU path the engine does not paint back what a redraw of a control behind the view
    // (a button taking the focus) drew over it; a native window keeps such drawing out. The CPU
    // path paints on every redraw, and shows nothing at all in a native window.
    if (webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(view_)) !=
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER) {
        g_signal_connect(view_, "realize", G_CALLBACK(keep_native_window), nullptr);
    }
}

PageView::~PageView() { release_view(); }

PageView* PageView::opened_from(WebKitWebView* opener) {
    const PageView* page = of(opener);
    auto* opened = new PageView(page ? page->setup_ : WebViewSetup{}, opener);
    opened->owned_by_view_ = true;
    return opened;
}

PageView* PageView::of(WebKitWebView* view) {
    return view ? static_cast<PageView*>(g_object_get_data(G_OBJECT(view), kPageViewKey)) : nullptr;
}

void PageView::release_view() {
    if (!view_) return;
    WebKitWebView* view = std::exchange(view_, nullptr);
    tools_.reset();
    g_object_set_data(G_OBJECT(view), kPageViewKey, nullptr);
    g_signal_handlers_disconnect_by_data(view, this);
    g_object_unref(view);
}

GtkWidget* PageView::area() const { return view_ ? frame_view(view_) : nullptr; }

void PageView::set_owner(GtkWindow* owner) {
    hung_page_->set_owner(owner);
    show_downloads_on_key(owner);
}

void PageView::call_for_user(const WebViewCall& call) {
    try {
        user_call(call);
    } catch (const Error& error) {
        std::cerr << g_get_prgname() << ": " << error.what() << std::endl;
    }
}

void PageView::user_call(const WebViewCall& call) {
    if (!view_) throw Error(call.row->name, "the web view is gone");
    // Leaving the page, its dialog goes first: the page's process waits for its answer.
    if (acts_of(call) != Acts::Stops && acts_of(call) != Acts::Nothing) user_leaves_page(view_);
    if (hung_page_->before_user_call(call)) return;  // a hung page carries out no call
    user_acted_on(view_);
    call.apply(*this);
    hung_page_->after_user_call();
}

void PageView::load(const std::string& typed) {
    const auto address = complete_address(typed, setup_.search_address);
    if (!address) return;  // nothing typed: nothing to load
    address_typed(view_, *address);
    webkit_web_view_load_uri(view_, address->c_str());
}

void PageView::go_back() {
    if (webkit_web_view_can_go_back(view_)) webkit_web_view_go_back(view_);
}

void PageView::go_forward() {
    if (webkit_web_view_can_go_forward(view_)) webkit_web_view_go_forward(view_);
}

void PageView::go_home() { load(setup_.home_page); }
void PageView::navigate(const std::string& address) { load(address); }
void PageView::refresh2(std::optional<std::int32_t> level) {
    if (level == kRefreshCompletely)
        webkit_web_view_reload_bypass_cache(view_);
    else
        webkit_web_view_reload(view_);
}
void PageView::stop() { webkit_web_view_stop_loading(view_); }
void PageView::navigate2(const std::string& address) { load(address); }
void PageView::find() { tools_->open_find(); }
void PageView::find_next() { tools_->find_next(); }
void PageView::find_previous() { tools_->find_previous(); }
void PageView::zoom_in() { tools_->zoom_in(); }
void PageView::zoom_out() { tools_->zoom_out(); }
void PageView::zoom_reset() { tools_->zoom_reset(); }
void PageView::print() { tools_->print(); }

void PageView::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    self->release_view();
    if (self->owned_by_view_) delete self;
}

void PageView::show_stopped(WebKitWebView* view, const std::string& address) {
    show_notice(view, "Page stopped", "This page stopped responding",
                "The process that showed it did not respond and was ended.", address);
}

void PageView::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                         gpointer self) {
    static_cast<PageView*>(self)->new_process_ = true;
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    const char* uri = webkit_web_view_get_uri(view);
    // The engine ends a process above its limit itself; one ended by our watch looks like a crash.
    const bool memory = web_process_ended_by_watch() || reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
    show_notice(view, "Page stopped", memory ? "This page used too much memory" : "This page stopped unexpectedly",
                "The process that showed it has ended.", uri ? uri : "");
}

void PageView::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_FINISHED || !std::exchange(static_cast<PageView*>(self)->new_process_, false)) return;
    // The engine's fault, with no API to ask for a paint: the first page of a new web process is
    // not painted where something covered the view meanwhile (the Open dialog over it stays white
    // once it closes, as EngineFaults' "with the Open dialog up" case shows). A change of the
    // background colour has all of it painted.
    g_timeout_add(100, repaint, g_object_ref(view));
}

gboolean PageView::repaint(gpointer data) {
    auto* view = WEBKIT_WEB_VIEW(data);
    GdkRGBA colour{};
    webkit_web_view_get_background_color(view, &colour);
    GdkRGBA nudged = colour;
    nudged.blue += colour.blue > 0.5 ? -1.0 / 255 : 1.0 / 255;
    webkit_web_view_set_background_color(view, &nudged);
    webkit_web_view_set_background_color(view, &colour);
    g_object_unref(view);
    return G_SOURCE_REMOVE;
}

gboolean PageView::on_load_failed(WebKitWebView* view, WebKitLoadEvent, const char* uri, GError* error, gpointer) {
    // A load whose network process ended under it fails with the engine's internal error, in a
    // domain the engine's API does not declare (WEBKIT_NETWORK_ERROR and the rest do not hold it):
    // known by the name and code the engine gives it. Other failures get the engine's own page.
    static const GQuark engine_internal = g_quark_from_static_string("WebKitErrorDomain");
    constexpr int internal_error = 300;
    if (error->domain != engine_internal || error->code != internal_error) return FALSE;
    show_notice(view, "Page not loaded", "This page did not finish loading",
                "The process that fetches pages from the network ended while it loaded this one.", uri ? uri : "");
    return TRUE;
}

void PageView::show_notice(WebKitWebView* view, const std::string& title, const std::string& heading,
                           const std::string& text, const std::string& address) {
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                       "</title><style>body{font-family:sans-serif;margin:3em;color:#333;background:#eeeeec}"
                       "</style></head><body><h1>" + heading + "</h1><p>" + text + "</p>";
    if (!address.empty())
        html += "<p><a href=\"" + escape_html(address) + "\">Load " + escape_html(address) + " again</a></p>";
    html += "</body></html>";
    // In place of the page, so that a reload loads that page again.
    webkit_web_view_load_alternate_html(view, html.c_str(), address.empty() ? "about:blank" : address.c_str(),
                                        nullptr);
}

}  // namespace toolkit
