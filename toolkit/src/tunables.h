#pragma once

// The program's tunables: every wait, limit and folder the toolkit and its web view module go by,
// each default written once, here. There is one object per process: the program's, which the
// module is handed when it is loaded; tests set its fields (testing_support::ScopedTunables puts
// the previous ones back).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace toolkit {

struct WebMemoryLimits {
    std::uint64_t limit_mib = 0;    // the engine's limit per process
    std::uint64_t ceiling_mib = 0;  // resident size at which the component ends a process itself
    double poll_seconds = 10;       // how often the engine measures a process
};

struct Tunables {
    // How long a page stays hung, with no call of the user's, before the user is asked.
    std::chrono::milliseconds hung_page_question_delay{10000};
    // How soon after a call the engine's verdict that the page is hung must come for the call to
    // be carried out again.
    std::chrono::milliseconds hung_page_redo_window{5000};
    // Where downloads are offered to go; empty: the user's download folder, else home.
    std::string download_folder;
    // The web processes' memory limits; none: scaled to this machine's memory. Read when the
    // engine is prepared.
    std::optional<WebMemoryLimits> web_memory_limits;
};

// This process's tunables.
Tunables& tunables();

// In the web view module: go by the program's tunables from now on.
void share_tunables(Tunables& program);

}  // namespace toolkit
