#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

struct SandboxSupport;

// The engine's context of every view of ours: its sandbox, data, cache model and memory limits.
// Nothing may use the engine's default context, which has none of these.
WebKitWebContext* web_context();

// Prepares the engine once, before the first view: the sandbox (probed now unless the verdict is
// given), the cache model, the memory watch.
void prepare_web_engine(const SandboxSupport* known);

// Prepares the engine and starts a web process ahead of the first view, which then uses it.
void prewarm_web_engine();

// A view of ours, floating: in our context with our settings, in the process started ahead while
// that waits for a first view.
WebKitWebView* new_engine_view();

}  // namespace toolkit
