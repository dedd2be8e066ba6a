#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>

#include "pictures.h"
#include "toolkit/units.h"

namespace toolkit {

// A button that shows a picture, centred and clipped, and no text. Its focus ring is drawn over
// the picture, within the part of the button that the controls in front of it leave in sight.
class PictureButton : public Gtk::Button {
public:
    explicit PictureButton(Picture picture);
    // In the button's own pixels; empty: the whole button.
    void set_uncovered(const Gdk::Rectangle& area);

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

private:
    void draw_focus_ring(const Cairo::RefPtr<Cairo::Context>& cr);

    Picture picture_;
    Gdk::Rectangle uncovered_;
};

// One centred line of text drawn straight onto the window surface: no window, no background.
class SurfaceLabel : public Gtk::Widget {
public:
    SurfaceLabel(std::string text, Pango::FontDescription font);
    void set_text(std::string text);
    const std::string& text() const { return text_; }
    void set_color(std::optional<ColorValue> color);

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    void get_preferred_width_vfunc(int& minimum, int& natural) const override;
    void get_preferred_height_vfunc(int& minimum, int& natural) const override;

private:
    std::string text_;
    Pango::FontDescription font_;
    std::optional<ColorValue> color_;
};

// A picture drawn at its natural size from the top-left corner, straight onto the window
// surface: no window, and no font work (Gtk::Image measures font metrics for its baseline, which
// would load the fonts before the window could show).
class SurfacePicture : public Gtk::Widget {
public:
    explicit SurfacePicture(Picture picture);

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    void get_preferred_width_vfunc(int& minimum, int& natural) const override;
    void get_preferred_height_vfunc(int& minimum, int& natural) const override;

private:
    Picture picture_;
};

// The window's own client surface: paints the background colour, keeps every child at its
// design rectangle, and reports pointer presses and movements in its own coordinates.
class Surface : public Gtk::Layout {
public:
    Surface();
    void place(Gtk::Widget& child, const Gdk::Rectangle& rect);
    void set_background(std::optional<ColorValue> color);

    std::function<void(GdkEventMotion*, double x, double y)> on_pointer_move;
    std::function<void(GdkEventButton*, double x, double y)> on_pointer_press;

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    void on_size_allocate(Gtk::Allocation& allocation) override;
    bool on_motion_notify_event(GdkEventMotion* event) override;
    bool on_button_press_event(GdkEventButton* event) override;

private:
    void to_surface(double x_root, double y_root, double& x, double& y);
    std::vector<std::pair<Gtk::Widget*, Gdk::Rectangle>> placed_;
    std::optional<ColorValue> background_;
};

}  // namespace toolkit
