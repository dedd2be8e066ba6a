#pragma once

#include <functional>
#include <memory>

#include "toolkit/design.h"
#include "toolkit/dispatch.h"

struct _GtkWidget;
struct _GtkWindow;

namespace toolkit {

// A component hosted on a form: late-bound calls, and optionally a visible part.
class Component : public Dispatch {
public:
    // The visible part to place at the control's design rectangle, or null.
    virtual _GtkWidget* widget() { return nullptr; }
    // The form's window, once it exists: the owner of modal dialogs.
    virtual void set_owner(_GtkWindow* /*owner*/) {}
};

using ComponentFactory = std::function<std::unique_ptr<Component>(const ControlDesign&)>;

// Replaces how components of a kind are made (tests put recording fakes here); an empty
// factory restores the real component.
void set_component_factory(ControlKind kind, ComponentFactory factory);

}  // namespace toolkit
