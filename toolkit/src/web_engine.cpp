#include "web_engine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "toolkit/error.h"

namespace toolkit::web_engine {
namespace {

struct Module {
    decltype(&lumarin_web_engine_prepare) prepare = nullptr;
    decltype(&lumarin_web_engine_make_browser) make_browser = nullptr;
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

Module load() {
    // All relocations now, so that the first web view pays for none of them.
    const auto path = module_path();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw Error("load the web engine", dlerror());
    Module m;
    m.prepare = reinterpret_cast<decltype(m.prepare)>(dlsym(handle, "lumarin_web_engine_prepare"));
    m.make_browser =
        reinterpret_cast<decltype(m.make_browser)>(dlsym(handle, "lumarin_web_engine_make_browser"));
    if (!m.prepare || !m.make_browser) throw Error("load the web engine", path + " lacks its entry points");
    return m;
}

const Module& module() {
    static const Module m = load();  // a failed load is tried again on the next need
    return m;
}

}  // namespace

void prepare() { module().prepare(); }

std::unique_ptr<HostedComponent> make_browser(const std::string& home_page) {
    return std::unique_ptr<HostedComponent>(module().make_browser(&home_page));
}

}  // namespace toolkit::web_engine
