#pragma once

#include <gtkmm.h>

#include <string>

#include "toolkit/design.h"

namespace toolkit {

// Starts decoding the pictures and the icon of a window on helper threads, so that they are
// ready when the window is built.
void prefetch_pictures(const FormDesign& design);

// A picture from the program's resources, by its name in the design.
Glib::RefPtr<Gdk::Pixbuf> load_picture(const std::string& resource_name);

}  // namespace toolkit
