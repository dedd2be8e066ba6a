#pragma once

#include <gtkmm.h>

#include <string>

#include "toolkit/design.h"

namespace toolkit {

// The name assistive technologies read for a control: the design's accessible name, else its
// tooltip (a picture button shows no text), else its text.
const std::string& accessible_name(const ControlDesign& control);

// Gives a control's widget its accessible name, its role by its kind, and its tooltip as the
// description where the name is another. Labels keep their own name in step with their text.
void describe_control(Gtk::Widget& widget, const ControlDesign& control);

}  // namespace toolkit
