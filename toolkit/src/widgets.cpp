#include "widgets.h"

#include "conversions.h"

namespace toolkit {

PictureButton::PictureButton(Glib::RefPtr<Gdk::Pixbuf> picture) : picture_(std::move(picture)) {
    get_style_context()->add_class("picture");
}

bool PictureButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    Gtk::Button::on_draw(cr);
    if (!picture_) return true;
    const int width = get_allocated_width();
    const int height = get_allocated_height();
    cr->save();
    cr->rectangle(1, 1, width - 2, height - 2);
    cr->clip();
    Gdk::Cairo::set_source_pixbuf(cr, picture_, (width - picture_->get_width()) / 2,
                                  (height - picture_->get_height()) / 2);
    cr->paint();
    cr->restore();
    return true;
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
    atk_object_set_name(gtk_widget_get_accessible(Gtk::Widget::gobj()), text_.c_str());
    queue_draw();
}

void SurfaceLabel::set_color(std::optional<ColorValue> color) {
    color_ = color;
    queue_draw();
}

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

SurfacePicture::SurfacePicture(Glib::RefPtr<Gdk::Pixbuf> picture)
    : Glib::ObjectBase("LumarinSurfacePicture"), picture_(std::move(picture)) {
    set_has_window(false);
}

void SurfacePicture::get_preferred_width_vfunc(int& minimum, int& natural) const {
    minimum = natural = picture_ ? picture_->get_width() : 0;
}

void SurfacePicture::get_preferred_height_vfunc(int& minimum, int& natural) const {
    minimum = natural = picture_ ? picture_->get_height() : 0;
}

bool SurfacePicture::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    if (!picture_) return false;
    cr->save();
    cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
    cr->clip();
    Gdk::Cairo::set_source_pixbuf(cr, picture_, 0, 0);
    cr->paint();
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
    set_size(std::max<guint>(width, rect.get_x() + rect.get_width()),
             std::max<guint>(height, rect.get_y() + rect.get_height()));
}

void Surface::set_background(std::optional<ColorValue> color) {
    background_ = color;
    queue_draw();
}

bool Surface::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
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
    Gtk::Layout::on_size_allocate(allocation);
    // The layout gives children their preferred size; the design's rectangle is what holds.
    for (auto& [child, rect] : placed_) {
        if (!child->get_visible()) continue;
        Gtk::Allocation exact(rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height());
        child->size_allocate(exact);
    }
}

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
    return false;
}

}  // namespace toolkit
