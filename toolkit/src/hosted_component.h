#pragma once

#include <gtk/gtk.h>

#include "toolkit/dispatch.h"

namespace toolkit {

// What the form asks of a real component beyond its calls: the visible part to place at the
// control's design rectangle, and the window that owns its modal dialogs. A component a test
// made is a plain Dispatch and has neither.
class HostedComponent : public Dispatch {
public:
    // Null: nothing to show.
    virtual GtkWidget* widget() { return nullptr; }
    // The part of it that assistive technologies know as the control.
    virtual GtkWidget* named_widget() { return widget(); }
    // The form's window, once it exists.
    virtual void set_owner(GtkWindow* /*owner*/) {}
};

}  // namespace toolkit
