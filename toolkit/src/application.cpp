#include "toolkit/application.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

#if defined(__SANITIZE_ADDRESS__)
#define LUMARIN_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMARIN_LEAK_CHECK 1
#endif
#endif
#ifdef LUMARIN_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#include "common_dialog.h"
#include "pictures.h"
#include "runtime.h"
#include "toolkit/form.h"
#include "toolkit/testing.h"
#include "unhandled.h"
#include "web_engine.h"

namespace toolkit {
namespace {

struct State {
    std::string program_name = "lumarin";
    std::string display_name = "Lumarin";
    std::string web_view_home_page = "about:blank";
    std::string web_view_search_address;
    std::unique_ptr<Gtk::Main> main;
    std::vector<Form*> forms;
    std::map<ControlKind, ComponentFactory> factories;
};

State& state() {
    static State s;
    return s;
}

const char* kStyle = R"css(
button.picture { padding: 0; min-width: 0; min-height: 0; }
button.picture:focus { outline-style: none; }
)css";

// The accessibility bus is found through its own address or through the session bus; with
// neither, no assistive technology can listen, and GTK's bridge would only spend start-up time
// looking for it.
bool accessibility_bus_reachable() {
    if (g_getenv("AT_SPI_BUS_ADDRESS") || g_getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    const std::string user_bus = std::string(g_get_user_runtime_dir()) + "/bus";
    return g_file_test(user_bus.c_str(), G_FILE_TEST_EXISTS);
}

// As GLib looks for the session bus: its address given, or the user's bus socket.
bool session_bus_reachable() {
    if (const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const std::string user_bus = std::string(g_get_user_runtime_dir()) + "/bus";
    struct stat bus;
    return ::stat(user_bus.c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode) && bus.st_uid == ::geteuid();
}

// What GLib, GTK and the engine's processes read from the environment; once, before any thread.
void prepare_environment() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    if (!accessibility_bus_reachable()) g_setenv("NO_AT_BRIDGE", "1", FALSE);
    // With no session bus, GLib would start one on the X display (dbus-launch) for the first
    // D-Bus call, and an accessibility bus and dconf-service with it, all outliving the program.
    // An address that no library can connect to stops that; settings that only the bus could
    // store stay in memory.
    if (!session_bus_reachable()) {
        g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
        g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
    }
}

// Why no display could be opened, in one line; GTK's own warning names none when DISPLAY is unset.
std::string no_display_reason() {
    for (const char* name : {gdk_get_display_arg_name(), g_getenv("DISPLAY"), g_getenv("WAYLAND_DISPLAY")})
        if (name && *name) return std::string("cannot open display '") + name + "'";
    return "no display: DISPLAY is not set";
}

}  // namespace

void initialize(int& argc, char**& argv, const std::string& name) {
    auto& s = state();
    if (s.main) return;
    s.program_name = name;
    g_set_prgname(name.c_str());
    prepare_environment();
    // GTK sets the user's locale, so that its own words (the dialogs' buttons and labels) come in
    // the user's language; the program's own texts are not translated, and no number of ours is
    // read or written through the locale.
    if (!gtk_init_check(&argc, &argv)) {
        std::cerr << name << ": " << no_display_reason() << std::endl;
        // At once: the engine may be loading on its helper thread, which exit's destructors
        // would pull the libraries from under.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    s.main = std::make_unique<Gtk::Main>(argc, argv, true);  // GTK is up: gtkmm only wraps it
    // The file dialogs only yield a name: GTK is not to keep a recently-used list of them on disk.
    Gtk::Settings::get_default()->property_gtk_recent_files_enabled() = false;
    auto css = Gtk::CssProvider::create();
    css->load_from_data(kStyle);
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

const std::string& program_name() { return state().program_name; }
const std::string& display_name() { return state().display_name; }
void set_display_name(const std::string& name) { state().display_name = name; }
const std::string& web_view_home_page() { return state().web_view_home_page; }
void set_web_view_home_page(const std::string& address) { state().web_view_home_page = address; }
const std::string& web_view_search_address() { return state().web_view_search_address; }
void set_web_view_search_address(const std::string& address) { state().web_view_search_address = address; }

void set_component_factory(ControlKind kind, ComponentFactory factory) {
    if (factory)
        state().factories[kind] = std::move(factory);
    else
        state().factories.erase(kind);
}

std::unique_ptr<Dispatch> make_component(const ControlDesign& design) {
    if (auto it = state().factories.find(design.kind); it != state().factories.end())
        return it->second(design);
    switch (design.kind) {
        case ControlKind::WebView:
            return web_engine::make_browser(design.name, {web_view_home_page(), web_view_search_address(),
                                                          twips_to_pixels(design.width),
                                                          twips_to_pixels(design.height)});
        case ControlKind::CommonDialog: return std::make_unique<CommonDialog>();
        default: throw Error(design.name, "not a component");
    }
}

void register_form(Form& form) {
    auto& forms = state().forms;
    if (std::find(forms.begin(), forms.end(), &form) == forms.end()) forms.push_back(&form);
}

void unregister_form(Form& form) {
    auto& forms = state().forms;
    forms.erase(std::remove(forms.begin(), forms.end(), &form), forms.end());
}

bool any_form_visible() {
    return std::any_of(state().forms.begin(), state().forms.end(),
                       [](Form* f) { return form_visible(*f); });
}

void window_closed(Form&) {
    // A hidden window does not keep the program alive.
    if (!any_form_visible()) end_program();
}

Gtk::Window* active_window() {
    Gtk::Window* visible = nullptr;
    for (Form* f : state().forms) {
        if (!form_visible(*f)) continue;
        auto* w = window_of(*f);
        if (w->is_active()) return w;
        visible = w;
    }
    return visible;
}

namespace {

// The engine's work waits for the first window's first frame, so that it never delays it.
void tell_engine_after_first_frame(Gtk::Window& window) {
    auto drawn = std::make_shared<sigc::connection>();
    *drawn = window.signal_draw().connect(
        [drawn](const Cairo::RefPtr<Cairo::Context>&) {
            drawn->disconnect();
            // Once this frame is out.
            Glib::signal_idle().connect_once([] { web_engine::first_frame_drawn(); }, Glib::PRIORITY_LOW);
            return false;
        },
        true);
}

}  // namespace

void run(int argc, char** argv, const ProgramDescription& program) {
    prepare_environment();  // before the pictures' threads
    try {
        prefetch_pictures(program.startup_form().design());
    } catch (const std::exception&) {
        // The start-up sequence below meets the same failure and reports it.
    }
    // The engine's libraries load while GTK starts and the first window comes up; nothing of any
    // later window is made and nothing is requested.
    web_engine::start_loading();
    initialize(argc, argv, program.name);
    set_web_view_home_page(program.web_view_home_page);
    set_web_view_search_address(program.search_address);
    if (!program.display_name.empty()) set_display_name(program.display_name);
    dispatch_event("Startup", [&] { program.startup_form().show(); });
    if (!any_form_visible()) end_program(1);
    if (auto* window = active_window()) tell_engine_after_first_frame(*window);
    Gtk::Main::run();
    end_program();
}

void end_program(int status) {
    // At once: no window closes first, no procedure runs. The engine's child processes end on
    // their own when their connection to this process goes.
    web_engine::program_ends();
    std::fflush(nullptr);
#ifdef LUMARIN_LEAK_CHECK
    // _Exit skips the sanitizer's check at exit: ask for it here, while all the program holds is
    // still reachable.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

}  // namespace toolkit
