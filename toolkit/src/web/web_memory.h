#pragma once

// How much memory a web process may take before it is ended, so that no page can run the machine
// out of memory. The engine measures each web process on that process's own main loop and ends
// one above its limit, after trying to shrink it; a page that allocates without ever yielding is
// never measured there, so the component also watches the processes' resident size from this
// side and ends one that passes a ceiling above the engine's limit.

#include <webkit2/webkit2.h>

#include <cstdint>

#include "tunables.h"

namespace toolkit {


// Scaled to the machine's memory: 40 % of it, at least 512 MiB and at most 4 GiB.
WebMemoryLimits web_memory_limits_for(std::uint64_t physical_bytes);

// The tunables' limits, or else this machine's.
WebMemoryLimits web_memory_limits();

// The engine's settings for the limits; the caller frees them.
WebKitMemoryPressureSettings* new_memory_pressure_settings(const WebMemoryLimits& limits);

// Starts watching this process's web processes (once).
void watch_web_process_memory();

// Whether the web process that the engine reports as crashed to a view was one the watch ended,
// asked from that report. The engine names no process there; it reports an end to the views of
// that process before any later one, so the watch's record of an end is claimed by the next report.
bool web_process_ended_by_watch();

}  // namespace toolkit
