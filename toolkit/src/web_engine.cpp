#include "web_engine.h"

#include <dlfcn.h>
#include <glibmm.h>
#include <gmodule.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "library_order.h"
#include "sandbox.h"
#include "toolkit/error.h"
#include "tunables.h"
#include "web_view_stand_in.h"

// A process that links the web view (the component's tests) has the entry points; the program
// has none and loads the module.
#pragma weak lumarin_web_engine_prepare
#pragma weak lumarin_web_engine_prewarm
#pragma weak lumarin_web_engine_make_browser
#pragma weak lumarin_web_engine_end

namespace toolkit::web_engine {
namespace {

struct Module {
    decltype(&lumarin_web_engine_prepare) prepare = nullptr;
    decltype(&lumarin_web_engine_prewarm) prewarm = nullptr;
    decltype(&lumarin_web_engine_make_browser) make_browser = nullptr;
    decltype(&lumarin_web_engine_end) end = nullptr;
};

// The installed module, found from the program's own place, else the one in the build tree.
std::string module_path() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto installed = program.parent_path() / LUMARIN_WEB_ENGINE_INSTALLED;
        if (access(installed.c_str(), R_OK) == 0) return installed;
    }
    return LUMARIN_WEB_ENGINE_BUILT;
}

// On the helper thread, a pause after each library: the loader's lock is not fair, and a thread
// that waits for it (GTK and Pango start threads while the window is built) would starve.
enum class Pace { AtOnce, MakingWay };

// Where the system's libraries are: beside GTK's.
std::vector<std::string> library_dirs() {
    Dl_info where{};
    if (dladdr(reinterpret_cast<void*>(&gtk_init), &where) && where.dli_fname)
        return {std::filesystem::path(where.dli_fname).parent_path()};
    return {};
}

// Whether Mesa is the graphics vendor: first in the vendor lists of the GL dispatch library.
bool mesa_drives_graphics() {
    std::vector<std::string> vendors;
    for (const char* dir : {"/etc/glvnd/egl_vendor.d", "/usr/share/glvnd/egl_vendor.d"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir, error))
            if (entry.path().extension() == ".json") vendors.push_back(entry.path().filename());
    }
    std::sort(vendors.begin(), vendors.end());
    return !vendors.empty() && vendors.front().find("mesa") != std::string::npos;
}

// The graphics stack the engine opens on the main thread, when its context is made or, where it
// draws without GPU buffers, when its first web process starts: loaded here, that takes half as
// long there. The drivers of one Mesa build are one file under many names, so the software one
// stands for them all; where another vendor's driver is used, only the dispatch library is common
// to both.
std::vector<std::string> graphics_libraries(const std::vector<std::string>& dirs) {
    std::vector<std::string> names = {"libGL.so.1", "libGLESv2.so.2"};
    if (!mesa_drives_graphics()) return names;
    names.insert(names.end(), {"libGLX_mesa.so.0", "libEGL_mesa.so.0"});
    for (const auto& dir : dirs) names.push_back(dir + "/dri/swrast_dri.so");
    return names;
}

// Through GModule, which holds its own lock around the loader's: some of the engine's libraries
// open modules from their constructors (under the loader's lock), while GTK's threads open
// theirs (the picture loaders) under GModule's lock and then wait for the loader's. Taken in
// that one order, the two locks cannot hold each other up.
GModule* open_library(const std::string& path) { return g_module_open(path.c_str(), G_MODULE_BIND_LOCAL); }

void load_one_by_one(const std::vector<std::string>& objects, const std::vector<std::string>& dirs, Pace pace) {
    for (const auto& library : libraries_to_load(objects, dirs)) {
        open_library(library);  // a failure that matters shows below
        if (pace == Pace::MakingWay) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// Where the web view is linked in, its entry points are used as they are, so that one copy of
// its state lives in the process.
Module linked_module() {
    Module m;
    if (&lumarin_web_engine_prepare && &lumarin_web_engine_prewarm && &lumarin_web_engine_make_browser) {
        m.prepare = &lumarin_web_engine_prepare;
        m.prewarm = &lumarin_web_engine_prewarm;
        m.make_browser = &lumarin_web_engine_make_browser;
        m.end = &lumarin_web_engine_end;
    }
    return m;
}

Module load_module(Pace pace) {
    const auto dirs = library_dirs();
    if (auto linked = linked_module(); linked.prepare) {
        load_one_by_one(graphics_libraries(dirs), dirs, pace);
        return linked;
    }
    const auto path = module_path();
    // A module that is not there fails at once, before any window needs it.
    if (::access(path.c_str(), R_OK) == 0) load_one_by_one({path}, dirs, pace);
    // All relocations now, so that the first web view pays for none of them.
    GModule* handle = open_library(path);
    if (!handle) throw Error("load the web engine", g_module_error());
    const auto entry = [handle](const char* name) {
        gpointer address = nullptr;
        return g_module_symbol(handle, name, &address) ? address : nullptr;
    };
    Module m;
    m.prepare = reinterpret_cast<decltype(m.prepare)>(entry("lumarin_web_engine_prepare"));
    m.prewarm = reinterpret_cast<decltype(m.prewarm)>(entry("lumarin_web_engine_prewarm"));
    m.make_browser = reinterpret_cast<decltype(m.make_browser)>(entry("lumarin_web_engine_make_browser"));
    m.end = reinterpret_cast<decltype(m.end)>(entry("lumarin_web_engine_end"));
    if (!m.prepare || !m.prewarm || !m.make_browser || !m.end)
        throw Error("load the web engine", path + " lacks its entry points");
    load_one_by_one(graphics_libraries(dirs), dirs, pace);
    return m;
}

enum class Stage { NotStarted, Loading, Loaded, Ready, Failed };

// The engine's state, on the main thread only.
struct Loader {
    Stage stage = Stage::NotStarted;
    Module module;
    SandboxSupport sandbox;
    std::string failure;
    bool first_frame = false;  // drawn, or no longer waited for
    bool prepare_scheduled = false;
    bool settled = false;  // a web process was started: views join it at once
    struct Waiting {
        WebViewStandIn* stand_in;
        WebViewSetup setup;
    };
    std::vector<Waiting> waiting;
};

Loader& loader() {
    static Loader l;
    return l;
}

// What the helper thread hands to the main loop.
struct Loaded {
    Module module;
    SandboxSupport sandbox;
    std::string failure;
};

std::unique_ptr<HostedComponent> real_browser(const WebViewSetup& setup) {
    return std::unique_ptr<HostedComponent>(loader().module.make_browser(&setup));
}

std::unique_ptr<HostedComponent> refusing(const std::string& name, const std::string& reason) {
    auto stand_in = std::make_unique<WebViewStandIn>(name);
    stand_in->refuse(reason);
    return stand_in;
}

void fail(const std::string& reason) {
    auto& l = loader();
    l.stage = Stage::Failed;
    l.failure = reason;
    for (auto& w : std::exchange(l.waiting, {})) {
        w.stand_in->on_gone = nullptr;
        w.stand_in->refuse(reason);
    }
}

// First a web process, started from a view in no window; then the views that wait join, each in
// a step of its own. A first view that starts its process from a window already on the screen
// delays its page's first request by up to a second (the engine's drawing waits for the new
// process); a view that joins a process already starting does not.
void after_ready() {
    auto& l = loader();
    if (!std::exchange(l.settled, true)) {
        l.module.prewarm();
    } else if (!l.waiting.empty()) {
        auto w = l.waiting.front();
        l.waiting.erase(l.waiting.begin());
        w.stand_in->on_gone = nullptr;
        try {
            w.stand_in->join(real_browser(w.setup));
        } catch (const std::exception& e) {
            w.stand_in->refuse(e.what());
        }
    }
    if (!l.waiting.empty()) Glib::signal_idle().connect_once(sigc::ptr_fun(after_ready), Glib::PRIORITY_LOW);
}

void prepare() {
    auto& l = loader();
    l.prepare_scheduled = false;
    if (l.stage != Stage::Loaded) return;
    try {
        l.module.prepare(&l.sandbox, &tunables());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    l.stage = Stage::Ready;
    Glib::signal_idle().connect_once(sigc::ptr_fun(after_ready), Glib::PRIORITY_LOW);
}

// The engine's work on the main loop comes after the first window's first frame, and after
// anything the user does (a low-priority idle).
void schedule_prepare() {
    auto& l = loader();
    if (l.stage != Stage::Loaded || !l.first_frame || l.prepare_scheduled) return;
    l.prepare_scheduled = true;
    Glib::signal_idle().connect_once(sigc::ptr_fun(prepare), Glib::PRIORITY_LOW);
}

gboolean deliver(gpointer data) {
    std::unique_ptr<Loaded> result(static_cast<Loaded*>(data));
    auto& l = loader();
    if (!result->failure.empty()) {
        fail(result->failure);
    } else {
        l.module = result->module;
        l.sandbox = result->sandbox;
        l.stage = Stage::Loaded;
        schedule_prepare();
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

void start_loading() {
    auto& l = loader();
    if (l.stage != Stage::NotStarted) return;
    l.stage = Stage::Loading;
    // A first window that is not drawn soon (a window manager that does not map it, say) keeps
    // the engine's start waiting for long.
    g_timeout_add(
        1000,
        [](gpointer) {
            first_frame_drawn();
            return G_SOURCE_REMOVE;
        },
        nullptr);
    std::thread([] {
        auto result = std::make_unique<Loaded>();
        SandboxProbe probe;  // runs on its own meanwhile
        try {
            result->module = load_module(Pace::MakingWay);
        } catch (const Error& e) {
            result->failure = e.reason();
        }
        result->sandbox = probe.answer(kSandboxProbeDeadline);
        g_idle_add_full(G_PRIORITY_DEFAULT, deliver, result.release(), nullptr);
    }).detach();
}

void first_frame_drawn() {
    auto& l = loader();
    if (l.first_frame) return;
    l.first_frame = true;
    schedule_prepare();
}

void program_ends() {
    if (auto& l = loader(); l.module.end) l.module.end();
}

std::unique_ptr<HostedComponent> make_browser(const std::string& name, const WebViewSetup& setup) {
    auto& l = loader();
    if (l.stage == Stage::NotStarted) {
        try {
            l.module = load_module(Pace::AtOnce);
            l.module.prepare(nullptr, &tunables());
            l.stage = Stage::Ready;
            l.settled = true;
        } catch (const Error& e) {
            fail(e.reason());
        }
    }
    if (l.stage == Stage::Failed) return refusing(name, l.failure);
    // Until a web process has been started (after_ready), a view waits as it does while the
    // engine loads, and joins that process once it starts.
    if (l.stage == Stage::Ready && l.settled) {
        try {
            return real_browser(setup);
        } catch (const std::exception& e) {
            return refusing(name, e.what());
        }
    }
    auto stand_in = std::make_unique<WebViewStandIn>(name);
    auto* waiting = stand_in.get();
    l.waiting.push_back({waiting, setup});
    stand_in->on_gone = [waiting] {
        auto& w = loader().waiting;
        w.erase(std::remove_if(w.begin(), w.end(), [&](const auto& e) { return e.stand_in == waiting; }), w.end());
    };
    // The first window has made way for this one: no frame of it is left to wait for.
    first_frame_drawn();
    return stand_in;
}

}  // namespace toolkit::web_engine
