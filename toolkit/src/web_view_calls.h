#pragma once

// The web view's calls as the component accepts them, checked the same way by the component
// and by what stands in for it while the engine loads.

#include <vector>

#include "toolkit/dispatch.h"

namespace toolkit {

// The operation's name; throws Error for an unknown id, a property access or arguments the
// operation does not take.
const char* check_web_view_call(int dispatch_id, CallKind kind, const std::vector<Value>& args);

}  // namespace toolkit
