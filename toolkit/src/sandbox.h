#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace toolkit {

// Whether the engine's sandbox can run on this machine. The engine starts every web process
// through bubblewrap, which needs to create namespaces; where it cannot, a sandboxed engine
// would start no page at all.
struct SandboxSupport {
    bool usable = false;
    std::string reason;  // why not, when not usable
};

// One try of the helper: a trivial command in fresh pid, ipc, uts and network namespaces. It
// starts at once and runs on its own; answer() waits for it. A helper that has not answered by
// the deadline counts as unusable and is ended, with whatever it started.
class SandboxProbe {
public:
    explicit SandboxProbe(const std::string& bwrap = "/usr/bin/bwrap");
    ~SandboxProbe();
    SandboxProbe(const SandboxProbe&) = delete;
    SandboxProbe& operator=(const SandboxProbe&) = delete;

    // The verdict, waiting for it no later than `deadline` after the start; the same verdict on
    // every call.
    SandboxSupport answer(std::chrono::milliseconds deadline);

private:
    void end_helper();

    std::chrono::steady_clock::time_point started_;
    pid_t pid_ = -1;
    int errors_ = -1;  // read end of the helper's stderr
    bool answered_ = false;
    SandboxSupport verdict_;
};

inline constexpr std::chrono::milliseconds kSandboxProbeDeadline{2000};

// Starts a probe and waits for its answer.
SandboxSupport probe_sandbox(const std::string& bwrap = "/usr/bin/bwrap",
                             std::chrono::milliseconds deadline = kSandboxProbeDeadline);

}  // namespace toolkit
