#include "sandbox.h"

#include <glib.h>
#include <unistd.h>

namespace toolkit {

SandboxSupport probe_sandbox(const std::string& bwrap) {
    if (::access(bwrap.c_str(), X_OK) != 0) return {false, "bubblewrap (" + bwrap + ") is missing"};

    const char* argv[] = {bwrap.c_str(), "--ro-bind",      "/",           "/",
                          "--unshare-pid", "--unshare-ipc", "--unshare-uts", "--unshare-net",
                          "--",            "true",          nullptr};
    gchar* errors = nullptr;
    gint status = 0;
    GError* error = nullptr;
    const bool spawned = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                                      nullptr, nullptr, nullptr, &errors, &status, &error);
    SandboxSupport support{true, {}};
    if (!spawned) {
        support = {false, std::string("bubblewrap does not start: ") + error->message};
        g_error_free(error);
    } else if (!g_spawn_check_wait_status(status, nullptr)) {
        std::string said = errors ? errors : "";
        if (const auto end = said.find('\n'); end != std::string::npos) said.resize(end);
        support = {false, "bubblewrap cannot create namespaces here" + (said.empty() ? "" : ": " + said)};
    }
    g_free(errors);
    return support;
}

}  // namespace toolkit
