#pragma once

// What tests put in place of the real thing.

#include <functional>
#include <memory>
#include <string>

#include "toolkit/design.h"
#include "toolkit/dispatch.h"
#include "toolkit/error.h"

namespace toolkit {

using ComponentFactory = std::function<std::unique_ptr<Dispatch>(const ControlDesign&)>;

// Replaces how components of a kind are made (a recording fake, say); an empty factory restores
// the real component. A component made here has no visible part.
void set_component_factory(ControlKind kind, ComponentFactory factory);

// Replaces the default handling of a failure that reached the event dispatch; null restores it.
void set_unhandled_handler(std::function<void(const std::string& procedure, const Error&)> handler);

}  // namespace toolkit
