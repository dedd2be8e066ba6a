/*
 * Draws and lays out widgets that show pictures and text: a button with its picture centred over
 * its normal look, a label and a picture that paint onto their parent's window, and a layout that
 * holds children at fixed rectangles. The setters store a value and queue a redraw, and the
 * drawing methods read it when they next run. The layout records a rectangle when a child is
 * placed and applies it again at each allocation.
 */
#include "widgets.h"

#include <cmath>

#include "conversions.h"

namespace toolkit {

PictureButton::PictureButton(Picture picture) : picture_(std::move(picture)) {
    get_style_context()->add_class("picture");
}

// An area with no width or height makes draw_focus_ring use the whole button. Coordinates are the
// button's own.
void PictureButton::set_uncovered(const Gdk::Rectangle& area) {
    uncovered_ = area;
    queue_draw();
}

bool PictureButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    Gtk::Button::on_draw(cr);
    const int width = get_allocated_width();
    const int height = get_allocated_height();
    cr->save();
    cr->rectangle(1, 1, width - 2, height - 2);
    cr->clip();
    // A picture larger than the button gets a negative offset and is cropped on both sides: at
    // width 100, one 140 wide starts at -20.
    picture_.paint(cr, (width - picture_.width()) / 2, (height - picture_.height()) / 2, get_scale_factor());
    cr->restore();
    // As GTK shows focus: once the keyboard is in use in the window.
    if (has_visible_focus()) draw_focus_ring(cr);
    return true;
}

namespace {

// Relative luminance as WCAG defines it, 0 for black and 1 for white; the channels are made linear
// before they are weighted.
double luminance(const Gdk::RGBA& c) {
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.get_red()) + 0.7152 * linear(c.get_green()) + 0.0722 * linear(c.get_blue());
}

}  // namespace

void PictureButton::draw_focus_ring(const Cairo::RefPtr<Cairo::Context>& cr) {
    Gdk::Rectangle area = uncovered_;
    if (area.has_zero_area()) area = Gdk::Rectangle(0, 0, get_allocated_width(), get_allocated_height());
    // With at least 10 pixels each way, the inner rectangle's w - 7 and h - 7 stay at 3 or more.
    if (area.get_width() < 10 || area.get_height() < 10) return;
    Gdk::RGBA accent;
    if (!get_style_context()->lookup_color("theme_selected_bg_color", accent)) accent.set("#3584e4");
    // A theme's colour may be translucent, which would let the picture show through the ring.
    accent.set_alpha(1.0);
    // Two tones, so that the ring stands out from any picture: the accent outside and, within
    // it, a line of whichever of black and white lies farther from the accent.
    Gdk::RGBA halo;
    // Near 0.18 black and white contrast equally with the accent. The fallback #3584e4 comes to
    // about 0.23, so its inner line is black.
    halo.set(luminance(accent) > 0.18 ? "#000000" : "#ffffff");
    cr->save();
    const double x = area.get_x(), y = area.get_y(), w = area.get_width(), h = area.get_height();
    cr->set_line_width(2);
    Gdk::Cairo::set_source_rgba(cr, accent);
    cr->rectangle(x + 2, y + 2, w - 4, h - 4);  // pixels 1 and 2 from the edge
    cr->stroke();
    cr->set_line_width(1);
    Gdk::Cairo::set_source_rgba(cr, halo);
    // A stroke straddles its path, so the half pixel keeps this line on whole pixels, from 3 to 4,
    // right where the accent's stroke from 1 to 3 ends.
    cr->rectangle(x + 3.5, y + 3.5, w - 7, h - 7);  // pixel 3
    cr->stroke();
    cr->restore();
}

SurfaceLabel::SurfaceLabel(std::string text, Pango::FontDescription font)
    : Glib::ObjectBase("LumarinSurfaceLabel"), text_(std::move(text)), font_(std::move(font)) {
    set_has_window(false);
    AtkObject* accessible = gtk_widget_get_accessible(Gtk::Widget::gobj());
    atk_object_set_role(accessible, ATK_ROLE_LABEL);
    atk_object_set_name(accessible, text_.c_str());
}

void SurfaceLabel::set_text(std::string text) {
    text_ = std::move(text);
    // The text is painted, not held by a GTK label, so assistive technologies learn of a change
    // only through this name.
    atk_object_set_name(gtk_widget_get_accessible(Gtk::Widget::gobj()), text_.c_str());
    queue_draw();
}

void SurfaceLabel::set_color(std::optional<ColorValue> color) {
    color_ = color;
    queue_draw();
}

// Asks for no room, so a long text never forces the widget wider; a size request, such as
// Surface::place makes, decides alone.
void SurfaceLabel::get_preferred_width_vfunc(int& minimum, int& natural) const {
    minimum = natural = 0;
}

void SurfaceLabel::get_preferred_height_vfunc(int& minimum, int& natural) const {
    minimum = natural = 0;
}

bool SurfaceLabel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    const int width = get_allocated_width();
    const int height = get_allocated_height();
    auto layout = create_pango_layout("");
    layout->set_text(text_);  // plain text, never markup
    layout->set_font_description(font_);
    layout->set_alignment(Pango::ALIGN_CENTER);
    // Pango measures in its own units, PANGO_SCALE to a pixel. The width is what lines wrap at and
    // are centred in.
    layout->set_width(width * PANGO_SCALE);
    Gdk::RGBA color = color_ ? to_rgba(*color_) : get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
    cr->save();
    cr->rectangle(0, 0, width, height);
    cr->clip();
    Gdk::Cairo::set_source_rgba(cr, color);
    cr->move_to(0, 0);
    layout->show_in_cairo_context(cr);
    cr->restore();
    return false;
}

SurfacePicture::SurfacePicture(Picture picture)
    : Glib::ObjectBase("LumarinSurfacePicture"), picture_(std::move(picture)) {
    set_has_window(false);
}

void SurfacePicture::get_preferred_width_vfunc(int& minimum, int& natural) const {
    minimum = natural = picture_.width();
}

void SurfacePicture::get_preferred_height_vfunc(int& minimum, int& natural) const {
    minimum = natural = picture_.height();
}

bool SurfacePicture::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    cr->save();
    cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
    cr->clip();
    picture_.paint(cr, 0, 0, get_scale_factor());
    cr->restore();
    return false;
}

Surface::Surface() {
    add_events(Gdk::POINTER_MOTION_MASK | Gdk::BUTTON_PRESS_MASK);
    set_can_focus(false);
}

void Surface::place(Gtk::Widget& child, const Gdk::Rectangle& rect) {
    child.set_size_request(rect.get_width(), rect.get_height());
    put(child, rect.get_x(), rect.get_y());
    placed_.emplace_back(&child, rect);
    guint width = 0, height = 0;
    get_size(width, height);
    // The surface only ever grows here: at 200 by 100, a child 50 by 30 placed at (180, 20) makes
    // it 230 by 100.
    set_size(std::max<guint>(width, rect.get_x() + rect.get_width()),
             std::max<guint>(height, rect.get_y() + rect.get_height()));
}

void Surface::set_background(std::optional<ColorValue> color) {
    background_ = color;
    queue_draw();
}

bool Surface::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    // A layout's children live in its bin window, so the background is painted only when that
    // window is drawn, and before the children.
    if (background_ && should_draw_window(cr, get_bin_window())) {
        // Only the surface's own rectangle: the context may reach beyond it, over the menu bar.
        cr->save();
        Gdk::Cairo::set_source_rgba(cr, to_rgba(*background_));
        cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
        cr->fill();
        cr->restore();
    }
    return Gtk::Layout::on_draw(cr);
}

void Surface::on_size_allocate(Gtk::Allocation& allocation) {
    // Has to run first, since it allocates the children too and would otherwise undo the exact
    // rectangles set below.
    Gtk::Layout::on_size_allocate(allocation);
    // The layout gives children their preferred size; the design's rectangle is what holds.
    for (auto& [child, rect] : placed_) {
        if (!child->get_visible()) continue;
        Gtk::Allocation exact(rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height());
        child->size_allocate(exact);
    }
}

// Root coordinates do not depend on which window the event came through. With the bin window's
// origin at (300, 200), a pointer at (340, 260) becomes (40, 60).
void Surface::to_surface(double x_root, double y_root, double& x, double& y) {
    int origin_x = 0, origin_y = 0;
    if (auto bin = get_bin_window()) bin->get_origin(origin_x, origin_y);
    x = x_root - origin_x;
    y = y_root - origin_y;
}

bool Surface::on_motion_notify_event(GdkEventMotion* event) {
    if (!on_pointer_move) return false;
    double x = 0, y = 0;
    to_surface(event->x_root, event->y_root, x, y);
    on_pointer_move(event, x, y);
    return true;
}

bool Surface::on_button_press_event(GdkEventButton* event) {
    if (!on_pointer_press) return false;
    double x = 0, y = 0;
    to_surface(event->x_root, event->y_root, x, y);
    on_pointer_press(event, x, y);
    // Unlike a motion, a press is passed on for further handling even after the callback has seen
    // it.
    return false;
}

}  // namespace toolkit
