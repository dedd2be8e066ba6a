#pragma once

// The web view component lives in a module of its own. Linked into the program, the engine's
// hundred libraries would be loaded and relocated before the first window could show; as a
// module they load on a helper thread while the first window is up, and the engine's own start
// (its context, its processes) follows on the main loop when nothing else waits there.

#include <memory>
#include <string>

#include "hosted_component.h"
#include "web_view_setup.h"

namespace toolkit {
struct SandboxSupport;
struct Tunables;
}

namespace toolkit::web_engine {

// Starts probing the sandbox and loading the engine's libraries on a helper thread, at once;
// the main loop then prepares the engine, once the first window's first frame is out, and
// starts a web process for the first view. Without this call the first web view loads and
// prepares the engine itself, there and then.
void start_loading();

// The first window's first frame is out: the engine's work on the main loop may begin.
void first_frame_drawn();

// The web view component for the control `name`: the real one once the engine is ready; while it
// loads, one that holds the calls and hands them to the real one when it is; where the engine
// cannot be made, one that refuses every call.
std::unique_ptr<HostedComponent> make_browser(const std::string& name, const WebViewSetup& setup);

// The program ends at once: the module tidies what must not outlast it (files half written).
void program_ends();

}  // namespace toolkit::web_engine

// The module's entry points, looked up by these names.
extern "C" {
// Prepares the engine with the sandbox verdict given, or probes it when there is none.
void lumarin_web_engine_prepare(const toolkit::SandboxSupport* sandbox, toolkit::Tunables* tunables);
// Starts a web process ahead of the first view, which then uses it.
void lumarin_web_engine_prewarm();
toolkit::HostedComponent* lumarin_web_engine_make_browser(const toolkit::WebViewSetup* setup);
// The program ends: nothing of the engine runs after this.
void lumarin_web_engine_end();
}
