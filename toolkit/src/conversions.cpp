/*
 * Colours are converted between bytes and GDK's 0 to 1 channels, and known font faces are swapped
 * for metric-compatible ones.
 */
#include "conversions.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace toolkit {

Gdk::RGBA to_rgba(ColorValue value) {
    const auto rgb = to_rgb(value);
    Gdk::RGBA rgba;
    rgba.set_rgba(rgb.red / 255.0, rgb.green / 255.0, rgb.blue / 255.0, 1.0);
    return rgba;
}

ColorValue from_rgba(const Gdk::RGBA& rgba) {
    const auto channel = [](double c) {
        // Clamp before the cast, or 1.2 would become 306 and wrap to 50 instead of 255. Rounding,
        // not truncation, brings a byte sent through to_rgba back unchanged.
        return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
    };
    return to_color_value(Rgb{channel(rgba.get_red()), channel(rgba.get_green()), channel(rgba.get_blue())});
}

std::string stand_in_face(const std::string& face) {
    // Metric-compatible faces for the designs' faces, where the platform lacks them.
    static const std::map<std::string, std::string> faces = {
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
        {"Times New Roman", "Liberation Serif"},
    };
    auto it = faces.find(face);
    // The match is exact, case included; an unlisted face is returned as it came.
    return it == faces.end() ? face : it->second;
}

}  // namespace toolkit
