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

// The name of a picture's drawing at twice its pixels: back.jpg's is back@2x.jpg, the icon
// lumarin.ico's lumarin@2x.png.
std::string double_picture_name(const std::string& resource_name);

// That drawing, or null where the program has none.
Glib::RefPtr<Gdk::Pixbuf> load_double_picture(const std::string& resource_name);

// A picture as designed, shown pixel for pixel; on a screen of scale 2 or more its drawing at
// twice the pixels takes its place, where it has one, rather than its own pixels enlarged.
class Picture {
public:
    explicit Picture(std::string resource_name);
    // In designed (logical) pixels.
    int width() const { return pixels_->get_width(); }
    int height() const { return pixels_->get_height(); }
    // With its top-left corner at (x, y), for a window of that scale factor.
    void paint(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, int scale) const;

private:
    std::string name_;
    Glib::RefPtr<Gdk::Pixbuf> pixels_;
    mutable Glib::RefPtr<Gdk::Pixbuf> twice_;
    mutable bool looked_for_twice_ = false;  // decoded when a screen first needs it
};

}  // namespace toolkit
