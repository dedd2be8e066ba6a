#pragma once

#include <gtkmm.h>

#include <string>

#include "toolkit/units.h"

namespace toolkit {

// A colour value and GDK's colour, both ways; GDK's channels are rounded to the nearest byte.
Gdk::RGBA to_rgba(ColorValue value);
ColorValue from_rgba(const Gdk::RGBA& rgba);

// The face that stands in for a designed face the platform lacks.
std::string stand_in_face(const std::string& face);

}  // namespace toolkit
