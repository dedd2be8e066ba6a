#include "web_browser.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <utility>

#include "address.h"
#include "link_status.h"
#include "page_dialogs.h"
#include "page_guards.h"
#include "page_tools.h"
#include "sandbox.h"
#include "spelling.h"
#include "toolkit/error.h"
#include "downloads_window.h"
#include "dropped_files.h"
#include "external_links.h"
#include "permission_questions.h"
#include "view_frame.h"
#include "web_downloads.h"
#include "web_memory.h"
#include "web_new_windows.h"

namespace toolkit {
namespace {

// The refresh level that asks for the page anew, past any cache.
constexpr std::int32_t kRefreshCompletely = 3;

std::string escape_html(const std::string& text) {
    gchar* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
    std::string result(escaped);
    g_free(escaped);
    return result;
}

bool graphics_device_present() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const auto name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return false;
}

// What every view of ours shares. Without a graphics device the engine's GPU path runs on a
// software rasterizer: slower than its own CPU path, and it loads a GL driver and its compiler
// into two processes (some 60 MB). WebGL works either way.
WebKitSettings* view_settings() {
    static WebKitSettings* settings = [] {
        WebKitSettings* s = webkit_settings_new();
        if (!graphics_device_present())
            webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        return s;
    }();
    return settings;
}

// Belongs to no window and loads nothing from anywhere: made ahead of the first real view, it
// starts the web process (and the network process with it), which that view then shares.
WebKitWebView* spare_view = nullptr;
bool view_made = false;  // a spare is of use only before the first view

// The spell checker's dictionaries take about as long to load as the engine's context, on the
// main thread: they load once a first page has come in (no one types before that), so that the
// first page's start never waits for them, nor the web process's launch meanwhile.
bool spelling_asked = false;

gboolean start_spelling(gpointer) {
    check_spelling(web_context());
    return G_SOURCE_REMOVE;
}

void on_first_page_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_first_page_load_changed), nullptr);
    if (!std::exchange(spelling_asked, true)) g_idle_add_full(G_PRIORITY_LOW, start_spelling, nullptr, nullptr);
}

WebKitWebView* spelling_after_first_page(WebKitWebView* view) {
    if (!spelling_asked) g_signal_connect(view, "load-changed", G_CALLBACK(on_first_page_load_changed), nullptr);
    return view;
}

WebKitWebView* view_in_our_context() {
    return spelling_after_first_page(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(), "settings", view_settings(), nullptr)));
}

WebKitWebView* new_view() {
    view_made = true;
    if (!spare_view) return view_in_our_context();
    // In the spare's process and with its settings.
    auto* view = spelling_after_first_page(WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(spare_view)));
    g_clear_object(&spare_view);  // the process stays: the new view lives in it
    return view;
}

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

void prewarm_web_engine() {
    static bool prewarmed = false;
    if (prewarmed || view_made) return;
    prewarmed = true;
    prepare_web_engine(nullptr);
    spare_view = WEBKIT_WEB_VIEW(g_object_ref_sink(view_in_our_context()));
    webkit_web_view_load_uri(spare_view, "about:blank");  // launches its process; requests nothing
}

WebKitWebContext* web_context() {
    // Our own rather than the engine's default, which cannot be given memory limits.
    static WebKitWebContext* context = [] {
        // Without a graphics device the views draw on the CPU path (view_settings), and the
        // engine's renderer for GPU buffers has nothing to draw: its check, made with the context,
        // would start a GL display on the software rasterizer on the main thread, as long as all
        // the rest of the engine's start there. Set before any web process, so that all agree.
        if (!graphics_device_present()) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
        auto* settings = new_memory_pressure_settings(web_memory_limits());
        webkit_website_data_manager_set_memory_pressure_settings(settings);  // network processes
        // The engine's own data folder for the program, named here so that the cookies can be kept
        // beside the rest; its cache stays the engine's choice.
        gchar* folder = g_build_filename(g_get_user_data_dir(), g_get_prgname(), nullptr);
        auto* data = webkit_website_data_manager_new("base-data-directory", folder, nullptr);
        g_free(folder);
        auto* made = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", settings,
                                                     "website-data-manager", data, nullptr));
        g_object_unref(data);
        webkit_memory_pressure_settings_free(settings);
        return made;
    }();
    return context;
}

void prepare_web_engine(const SandboxSupport* known) {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    WebKitWebContext* context = web_context();
    watch_web_process_memory();
    // The sandbox can only be switched on before the first web process starts. Where the
    // platform cannot run it, pages still load, unconfined, and the user is told once.
    if (const auto sandbox = known ? *known : probe_sandbox(); sandbox.usable) {
        webkit_web_context_set_sandbox_enabled(context, TRUE);
    } else {
        std::cerr << g_get_prgname() << ": " << sandbox.reason
                  << ": web pages run without the engine's sandbox" << std::endl;
    }
    // Set here rather than left to the engine's default, which an embedder may change: a
    // certificate the engine cannot verify fails the load, always.
    WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context);
    webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_FAIL);
    // The engine keeps cookies for the session only unless told where; beside local storage, so
    // that a login survives a restart.
    WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data);
    if (const char* folder = webkit_website_data_manager_get_base_data_directory(data)) {
        gchar* store = g_build_filename(folder, "cookies.sqlite", nullptr);
        webkit_cookie_manager_set_persistent_storage(cookies, store, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        g_free(store);
    }
    webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    ask_before_downloads(context);
}

WebBrowser::WebBrowser(WebViewSetup setup)
    : home_page_(std::move(setup.home_page)), search_address_(std::move(setup.search_address)) {
    prepare_web_engine(nullptr);
    view_ = new_view();
    g_object_ref_sink(view_);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    open_new_windows_from(view_);
    ask_before_permissions(view_);
    open_other_links_elsewhere(view_);
    take_dropped_files(view_);
    set_new_window_size(view_, setup.width, setup.height);
    show_link_targets(view_);
    // Destroyed with its window, the view is gone even while our reference keeps the object.
    g_signal_connect(view_, "destroy", G_CALLBACK(on_destroy), this);
    guard_page(view_);
    g_object_set_data_full(G_OBJECT(view_), kHomePageKey, g_strdup(home_page_.c_str()), g_free);
    tools_ = std::make_unique<PageTools>(view_, [this](PageAction action) { navigate_for_user(action); });
    g_signal_connect(view_, "draw", G_CALLBACK(paint_page_background), nullptr);  // before the engine's
    hung_page_ = std::make_unique<HungPage>(
        view_,
        [](WebKitWebView* view, const std::string& address) {
            show_notice(view, "Page stopped", "This page stopped responding",
                        "The process that showed it did not respond and was ended.", address);
        },
        [this](const WebViewCall& call) {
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

WebBrowser::~WebBrowser() { release_view(); }

void WebBrowser::release_view() {
    if (!view_) return;
    WebKitWebView* view = std::exchange(view_, nullptr);
    tools_.reset();
    g_signal_handlers_disconnect_by_data(view, this);
    g_object_unref(view);
}

GtkWidget* WebBrowser::widget() { return view_ ? frame_view(view_) : nullptr; }

void WebBrowser::set_owner(GtkWindow* owner) {
    hung_page_->set_owner(owner);
    show_downloads_on_key(owner);
}

void WebBrowser::navigate_for_user(PageAction action) {
    try {
        switch (action) {
            case PageAction::Reload: user_call(web_view_call<web_view::Refresh2>(std::optional<std::int32_t>{})); break;
            case PageAction::ReloadBypassingCache: user_call(web_view_call<web_view::Refresh2>(kRefreshCompletely)); break;
            case PageAction::GoBack: user_call(web_view_call<web_view::GoBack>()); break;
            case PageAction::GoForward: user_call(web_view_call<web_view::GoForward>()); break;
            case PageAction::GoHome: user_call(web_view_call<web_view::GoHome>()); break;
            case PageAction::Stop: user_call(web_view_call<web_view::Stop>()); break;
            case PageAction::Find: user_call(web_view_call<web_view::Find>()); break;
            case PageAction::FindNext: user_call(web_view_call<web_view::FindNext>()); break;
            case PageAction::FindPrevious: user_call(web_view_call<web_view::FindPrevious>()); break;
            case PageAction::ZoomIn: user_call(web_view_call<web_view::ZoomIn>()); break;
            case PageAction::ZoomOut: user_call(web_view_call<web_view::ZoomOut>()); break;
            case PageAction::ZoomReset: user_call(web_view_call<web_view::ZoomReset>()); break;
            case PageAction::Print: user_call(web_view_call<web_view::Print>()); break;
        }
    } catch (const Error& error) {
        // From a key, not a procedure of the form's: nobody to hand it to.
        std::cerr << g_get_prgname() << ": " << error.what() << std::endl;
    }
}

void WebBrowser::load(const std::string& typed) {
    const auto address = complete_address(typed, search_address_);
    if (!address) return;  // nothing typed: nothing to load
    address_typed(view_, *address);
    webkit_web_view_load_uri(view_, address->c_str());
}

Value WebBrowser::invoke(int id, CallKind kind, const std::vector<Value>& args) {
    user_call(web_view_call(id, kind, args));
    return {};
}

void WebBrowser::user_call(const WebViewCall& call) {
    if (!view_) throw Error(call.row->name, "the web view is gone");
    // Leaving the page, its dialog goes first: the page's process waits for its answer.
    if (acts_of(call) != Acts::Stops && acts_of(call) != Acts::Nothing) user_leaves_page(view_);
    if (hung_page_->before_user_call(call)) return;  // a hung page carries out no call
    user_acted_on(view_);
    call.apply(*this);
    hung_page_->after_user_call();
}

void WebBrowser::go_back() {
    if (webkit_web_view_can_go_back(view_)) webkit_web_view_go_back(view_);
}

void WebBrowser::go_forward() {
    if (webkit_web_view_can_go_forward(view_)) webkit_web_view_go_forward(view_);
}

void WebBrowser::go_home() { load(home_page_); }
void WebBrowser::navigate(const std::string& address) { load(address); }
void WebBrowser::refresh2(std::optional<std::int32_t> level) {
    if (level == kRefreshCompletely)
        webkit_web_view_reload_bypass_cache(view_);
    else
        webkit_web_view_reload(view_);
}
void WebBrowser::stop() { webkit_web_view_stop_loading(view_); }
void WebBrowser::navigate2(const std::string& address) { load(address); }
void WebBrowser::find() { tools_->use_tool(PageAction::Find); }
void WebBrowser::find_next() { tools_->use_tool(PageAction::FindNext); }
void WebBrowser::find_previous() { tools_->use_tool(PageAction::FindPrevious); }
void WebBrowser::zoom_in() { tools_->use_tool(PageAction::ZoomIn); }
void WebBrowser::zoom_out() { tools_->use_tool(PageAction::ZoomOut); }
void WebBrowser::zoom_reset() { tools_->use_tool(PageAction::ZoomReset); }
void WebBrowser::print() { tools_->use_tool(PageAction::Print); }

void WebBrowser::on_destroy(GtkWidget*, gpointer self) { static_cast<WebBrowser*>(self)->release_view(); }

void WebBrowser::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                           gpointer self) {
    static_cast<WebBrowser*>(self)->new_process_ = true;
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    const char* uri = webkit_web_view_get_uri(view);
    // The engine ends a process above its limit itself; one ended by our watch looks like a crash.
    const bool memory = web_process_ended_by_watch() || reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
    show_notice(view, "Page stopped", memory ? "This page used too much memory" : "This page stopped unexpectedly",
                "The process that showed it has ended.", uri ? uri : "");
}

void WebBrowser::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_FINISHED || !std::exchange(static_cast<WebBrowser*>(self)->new_process_, false)) return;
    // The engine's fault, with no API to ask for a paint: the first page of a new web process is
    // not painted where something covered the view meanwhile (the Open dialog over it stays white
    // once it closes, as EngineFaults' "with the Open dialog up" case shows). A change of the
    // background colour has all of it painted.
    g_timeout_add(100, repaint, g_object_ref(view));
}

gboolean WebBrowser::repaint(gpointer data) {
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

gboolean WebBrowser::on_load_failed(WebKitWebView* view, WebKitLoadEvent, const char* uri, GError* error,
                                    gpointer) {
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

void WebBrowser::show_notice(WebKitWebView* view, const std::string& title, const std::string& heading,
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
