#include "toolkit/application.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <map>

#include "common_dialog.h"
#include "modal_dialog.h"
#include "runtime.h"
#include "toolkit/form.h"
#include "web_engine.h"

namespace toolkit {
namespace {

struct State {
    std::string program_name = "lumarin";
    std::string web_view_home_page = "about:blank";
    std::unique_ptr<Gtk::Main> main;
    std::vector<Form*> forms;
    std::map<ControlKind, ComponentFactory> factories;
    std::function<void(const std::string&, const Error&)> unhandled;
    // Pictures of the first window, decoding on helper threads while GTK starts.
    std::map<std::string, std::shared_future<GdkPixbuf*>> prefetched;
};

State& state() {
    static State s;
    return s;
}

const char* kPictures = "/org/lumarin/pictures/";

void prefetch_pictures(const FormDesign& design) {
    std::vector<std::string> names;
    if (!design.icon.empty()) names.push_back(design.icon);
    for (const auto& control : design.controls)
        if (!control.picture.empty()) names.push_back(control.picture);
    for (const auto& name : names) {
        if (state().prefetched.count(name)) continue;
        // Plain gdk-pixbuf, which is safe on any thread; the wrapper comes on the main thread.
        state().prefetched[name] = std::async(std::launch::async, [path = kPictures + name] {
                                       return gdk_pixbuf_new_from_resource(path.c_str(), nullptr);
                                   }).share();
    }
}

const char* kStyle = R"css(
button.picture { padding: 0; min-width: 0; min-height: 0; }
)css";

// The accessibility bus is found through its own address or through the session bus; with
// neither, no assistive technology can listen, and GTK's bridge would only spend start-up time
// looking for it.
bool accessibility_bus_reachable() {
    if (g_getenv("AT_SPI_BUS_ADDRESS") || g_getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    const std::string user_bus = std::string(g_get_user_runtime_dir()) + "/bus";
    return g_file_test(user_bus.c_str(), G_FILE_TEST_EXISTS);
}

}  // namespace

void initialize(int& argc, char**& argv, const std::string& name) {
    auto& s = state();
    if (s.main) return;
    s.program_name = name;
    g_set_prgname(name.c_str());
    if (!accessibility_bus_reachable()) g_setenv("NO_AT_BRIDGE", "1", FALSE);
    s.main = std::make_unique<Gtk::Main>(argc, argv, false);
    // The file dialogs only yield a name: GTK is not to keep a recently-used list of them on disk.
    Gtk::Settings::get_default()->property_gtk_recent_files_enabled() = false;
    auto css = Gtk::CssProvider::create();
    css->load_from_data(kStyle);
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

const std::string& program_name() { return state().program_name; }
const std::string& web_view_home_page() { return state().web_view_home_page; }
void set_web_view_home_page(const std::string& address) { state().web_view_home_page = address; }

void set_component_factory(ControlKind kind, ComponentFactory factory) {
    if (factory)
        state().factories[kind] = std::move(factory);
    else
        state().factories.erase(kind);
}

std::unique_ptr<Component> make_component(const ControlDesign& design) {
    if (auto it = state().factories.find(design.kind); it != state().factories.end())
        return it->second(design);
    switch (design.kind) {
        case ControlKind::WebView: return web_engine::make_browser(web_view_home_page());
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

std::string stand_in_face(const std::string& face) {
    // Metric-compatible faces for the designs' faces, where the platform lacks them.
    static const std::map<std::string, std::string> faces = {
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
        {"Times New Roman", "Liberation Serif"},
    };
    auto it = faces.find(face);
    return it == faces.end() ? face : it->second;
}

Glib::RefPtr<Gdk::Pixbuf> load_picture(const std::string& resource_name) {
    auto& prefetched = state().prefetched;
    if (auto it = prefetched.find(resource_name); it != prefetched.end()) {
        GdkPixbuf* pixbuf = it->second.get();
        prefetched.erase(it);
        if (pixbuf) return Glib::wrap(pixbuf);  // takes over the reference
        // A failed decode is tried again below, which reports why.
    }
    try {
        return Gdk::Pixbuf::create_from_resource(kPictures + resource_name);
    } catch (const Glib::Error& e) {
        throw Error("load picture " + resource_name, e.what());
    }
}

Gdk::RGBA to_rgba(ColorValue value) {
    const auto rgb = to_rgb(value);
    Gdk::RGBA rgba;
    rgba.set_rgba(rgb.red / 255.0, rgb.green / 255.0, rgb.blue / 255.0, 1.0);
    return rgba;
}

ColorValue from_rgba(const Gdk::RGBA& rgba) {
    const auto channel = [](double c) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
    };
    return to_color_value(Rgb{channel(rgba.get_red()), channel(rgba.get_green()), channel(rgba.get_blue())});
}

namespace {

// Loads and prepares the web engine while the user looks at the first window: once its first
// frame is drawn, so that it never delays it, and before a web view needs it. Nothing of any
// later window is made and nothing is requested.
void prepare_web_engine_after_first_frame(Gtk::Window& window) {
    auto drawn = std::make_shared<sigc::connection>();
    *drawn = window.signal_draw().connect(
        [drawn](const Cairo::RefPtr<Cairo::Context>&) {
            drawn->disconnect();
            Glib::signal_idle().connect_once(
                [] {
                    try {
                        web_engine::prepare();
                    } catch (const Error&) {
                        // The first web view reports it, when one is needed.
                    }
                },
                Glib::PRIORITY_LOW);
            return false;
        },
        true);
}

}  // namespace

void run(int argc, char** argv, const ProgramDescription& program) {
    try {
        prefetch_pictures(program.startup_form().design());
    } catch (const std::exception&) {
        // The start-up sequence below meets the same failure and reports it.
    }
    initialize(argc, argv, program.name);
    set_web_view_home_page(program.web_view_home_page);
    dispatch_event("Startup", [&] { program.startup_form().Show(); });
    if (!any_form_visible()) end_program();
    if (auto* window = active_window()) prepare_web_engine_after_first_frame(*window);
    Gtk::Main::run();
    end_program();
}

void end_program() {
    // At once: no window closes first, no procedure runs. The engine's child processes end on
    // their own when their connection to this process goes.
    std::fflush(nullptr);
    std::_Exit(0);
}

void MsgBox(const std::string& text, int style, const std::string& title) {
    Gtk::MessageType type = Gtk::MESSAGE_OTHER;
    switch (style & 0x70) {
        case 16: type = Gtk::MESSAGE_ERROR; break;
        case 32: type = Gtk::MESSAGE_QUESTION; break;
        case 48: type = Gtk::MESSAGE_WARNING; break;
        case 64: type = Gtk::MESSAGE_INFO; break;
        default: break;
    }
    if ((style & 0x0F) != 0) throw Error("MsgBox", "only the OK button is offered");
    std::unique_ptr<Gtk::MessageDialog> dialog;
    if (auto* owner = active_window())
        dialog = std::make_unique<Gtk::MessageDialog>(*owner, text, false, type, Gtk::BUTTONS_OK, true);
    else
        dialog = std::make_unique<Gtk::MessageDialog>(text, false, type, Gtk::BUTTONS_OK, true);
    dialog->set_title(title);
    run_modal(*dialog);
}

void set_unhandled_handler(std::function<void(const std::string&, const Error&)> handler) {
    state().unhandled = std::move(handler);
}

void handle_unhandled(const std::string& procedure, const Error& error) {
    if (state().unhandled) return state().unhandled(procedure, error);
    std::cerr << program_name() << ": " << procedure << ": " << error.what() << std::endl;
    try {
        MsgBox(procedure + ": " + error.operation() + " failed.\n" + error.reason(), 16, program_name());
    } catch (const std::exception&) {
        // The line on stderr stands.
    }
}

void dispatch_event(const std::string& procedure, const std::function<void()>& body) {
    try {
        body();
    } catch (const Error& error) {
        handle_unhandled(procedure, error);
    } catch (const Glib::Error& error) {
        handle_unhandled(procedure, Error(procedure, error.what()));
    } catch (const std::exception& error) {
        handle_unhandled(procedure, Error(procedure, error.what()));
    }
}

}  // namespace toolkit
