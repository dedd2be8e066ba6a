#pragma once

#include <string>

namespace toolkit {

// Whether the engine's sandbox can run on this machine. The engine starts every web process
// through bubblewrap, which needs to create namespaces; where it cannot, a sandboxed engine
// would start no page at all.
struct SandboxSupport {
    bool usable = false;
    std::string reason;  // why not, when not usable
};

// Tries the helper once: a trivial command in fresh pid, ipc, uts and network namespaces.
SandboxSupport probe_sandbox(const std::string& bwrap = "/usr/bin/bwrap");

}  // namespace toolkit
