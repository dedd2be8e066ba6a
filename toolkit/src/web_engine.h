#pragma once

// The web view component lives in a module of its own, loaded on first need. Linking the engine
// into the program would make every start load and relocate its hundred libraries before the
// first window could show; loaded here, that cost falls after the splash window is up.

#include <memory>
#include <string>

#include "hosted_component.h"

namespace toolkit::web_engine {

// Loads the module (once), prepares the engine and starts a web process for the first view;
// throws Error when the module cannot be loaded.
void prepare();

// A new web view component; loads and prepares the engine first if need be.
std::unique_ptr<HostedComponent> make_browser(const std::string& home_page);

}  // namespace toolkit::web_engine

// The module's entry points, looked up by these names.
extern "C" {
void lumarin_web_engine_prepare();
toolkit::HostedComponent* lumarin_web_engine_make_browser(const std::string* home_page);
}
