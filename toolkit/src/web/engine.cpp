#include "engine.h"

#include <iostream>
#include <utility>

#include "downloads_window.h"
#include "graphics_device.h"
#include "sandbox.h"
#include "spelling.h"
#include "web_downloads.h"
#include "web_memory.h"

namespace toolkit {
namespace {

Engine* the_engine = nullptr;

// Our own rather than the engine's default, which cannot be given memory limits.
WebKitWebContext* new_context(bool graphics_device) {
    if (!graphics_device) {
        // The views draw on the CPU path (see the settings), and the engine's renderer for GPU
        // buffers has nothing to draw: its check, made with the context, would start a GL display
        // on the software rasterizer on the main thread, as long as all the rest of the engine's
        // start there. Set before any web process, so that all agree.
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
        // The engine tells each web process which device renders. Left to find out, it opens an
        // EGL display here, only to learn that there is none; given a name that no device has, it
        // asks nothing.
        g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/none", FALSE);
    }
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
}

}  // namespace

Engine::Engine(const SandboxSupport* known) : settings_(webkit_settings_new()) {
    const bool graphics_device = graphics_device_present();
    context_ = new_context(graphics_device);
    // Without a graphics device the engine's GPU path runs on a software rasterizer: slower than
    // its own CPU path, and it loads a GL driver and its compiler into two processes (some 60 MB).
    // WebGL works either way.
    if (!graphics_device)
        webkit_settings_set_hardware_acceleration_policy(settings_, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // The sandbox can only be switched on before the first web process starts. Where the
    // platform cannot run it, pages still load, unconfined, and the user is told once.
    if (const auto sandbox = known ? *known : probe_sandbox(); sandbox.usable) {
        webkit_web_context_set_sandbox_enabled(context_, TRUE);
    } else {
        std::cerr << g_get_prgname() << ": " << sandbox.reason
                  << ": web pages run without the engine's sandbox" << std::endl;
    }
    // Set here rather than left to the engine's default, which an embedder may change: a
    // certificate the engine cannot verify fails the load, always.
    WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context_);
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
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_WEB_BROWSER);
}

Engine::~Engine() {
    if (downloads_window.ticking) g_source_remove(downloads_window.ticking);
    if (memory.told) g_source_remove(memory.told);
    g_clear_object(&printing.settings);
    g_clear_object(&printing.page_setup);
    g_clear_object(&spare_view_);
    g_object_unref(settings_);
    g_object_unref(context_);
}

WebKitWebView* Engine::view_in_context() {
    return spelling_after_first_page(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings_, nullptr)));
}

WebKitWebView* Engine::new_view() {
    view_made_ = true;
    if (!spare_view_) return view_in_context();
    // In the spare's process and with its settings.
    auto* view = spelling_after_first_page(WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(spare_view_)));
    g_clear_object(&spare_view_);  // the process stays: the new view lives in it
    return view;
}

void Engine::prewarm() {
    if (prewarmed_ || view_made_) return;
    prewarmed_ = true;
    spare_view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(view_in_context()));
    webkit_web_view_load_uri(spare_view_, "about:blank");  // launches its process; requests nothing
}

// The spell checker's dictionaries take about as long to load as the engine's context, on the
// main thread: they load once a first page has come in (no one types before that), so that the
// first page's start never waits for them, nor the web process's launch meanwhile.
WebKitWebView* Engine::spelling_after_first_page(WebKitWebView* view) {
    if (!spelling_asked_) g_signal_connect(view, "load-changed", G_CALLBACK(on_first_page_load_changed), this);
    return view;
}

void Engine::on_first_page_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* self = static_cast<Engine*>(data);
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_first_page_load_changed), self);
    if (!std::exchange(self->spelling_asked_, true)) g_idle_add_full(G_PRIORITY_LOW, start_spelling, self, nullptr);
}

gboolean Engine::start_spelling(gpointer self) {
    check_spelling(static_cast<Engine*>(self)->context_);
    return G_SOURCE_REMOVE;
}

void prepare_web_engine(const SandboxSupport* known) {
    if (the_engine) return;
    the_engine = new Engine(known);
    watch_web_process_memory();
    ask_before_downloads(the_engine->context());
}

Engine& engine() {
    if (!the_engine) prepare_web_engine(nullptr);
    return *the_engine;
}

void end_web_engine() {
    if (!the_engine) return;
    remove_unfinished_downloads();
    delete std::exchange(the_engine, nullptr);
}

}  // namespace toolkit
