#pragma once

#include <gtkmm.h>

#include "toolkit/design.h"

namespace toolkit {

// Gives a control's widget what assistive technologies read: its name, role and description,
// taken from the design of the control and of its window. Labels keep their own name in step
// with their text.
void describe_control(Gtk::Widget& widget, const ControlDesign& control, const FormDesign& form);

}  // namespace toolkit
