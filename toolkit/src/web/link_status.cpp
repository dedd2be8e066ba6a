#include "link_status.h"
#include "view_state.h"
#include "test_hooks.h"

#include <algorithm>

#include "link_text.h"

namespace toolkit {
namespace {

constexpr int kPadding = 4;

struct LinkStatus {
    std::string text;             // empty: no bar
    double pointer_x = -1;        // in the view, where the pointer last was
    double pointer_y = -1;
    bool on_right = false;
    GdkRectangle area{};          // where the bar was last drawn
    PangoLayout* layout = nullptr;

    ~LinkStatus() {
        if (layout) g_object_unref(layout);
    }
};

LinkStatus* status_of(WebKitWebView* view) {
    return state_of<LinkStatus>(view);
}

// The bar's rectangle for the view's size, on the side given.
GdkRectangle place(GtkWidget* widget, LinkStatus& status, bool right) {
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    // At most half the view wide, so that it never covers the whole of a line.
    pango_layout_set_width(status.layout, std::max(1, width / 2 - 2 * kPadding) * PANGO_SCALE);
    int text_width = 0, text_height = 0;
    pango_layout_get_pixel_size(status.layout, &text_width, &text_height);
    GdkRectangle r{0, 0, text_width + 2 * kPadding, text_height + 2 * kPadding};
    r.y = height - r.height;
    if (right) r.x = width - r.width;
    return r;
}

bool pointer_within(const LinkStatus& status, const GdkRectangle& r) {
    // A little margin: the bar moves away before the pointer reaches it.
    constexpr int margin = 8;
    return status.pointer_x >= r.x - margin && status.pointer_x < r.x + r.width + margin &&
           status.pointer_y >= r.y - margin && status.pointer_y < r.y + r.height + margin;
}

void redraw(GtkWidget* widget, const GdkRectangle& r) {
    if (r.width > 0 && r.height > 0) gtk_widget_queue_draw_area(widget, r.x, r.y, r.width, r.height);
}

// Works out where the bar goes and has what changed drawn again.
void update(WebKitWebView* view, LinkStatus& status) {
    GtkWidget* widget = GTK_WIDGET(view);
    const GdkRectangle old = status.area;
    if (status.text.empty()) {
        status.area = {};
    } else {
        if (!status.layout) {
            status.layout = gtk_widget_create_pango_layout(widget, nullptr);
            pango_layout_set_ellipsize(status.layout, PANGO_ELLIPSIZE_END);
            pango_layout_set_single_paragraph_mode(status.layout, TRUE);
        }
        pango_layout_set_text(status.layout, status.text.c_str(), -1);
        status.on_right = pointer_within(status, place(widget, status, false));
        status.area = place(widget, status, status.on_right);
    }
    if (old.x == status.area.x && old.y == status.area.y && old.width == status.area.width &&
        old.height == status.area.height && status.text.empty())
        return;
    redraw(widget, old);
    redraw(widget, status.area);
}

void on_mouse_target_changed(WebKitWebView* view, WebKitHitTestResult* hit, guint, gpointer) {
    auto* status = status_of(view);
    const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    std::string text = link ? readable_address(link) : std::string();
    if (text == status->text) return;
    status->text = std::move(text);
    update(view, *status);
}

gboolean on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer) {
    auto* status = status_of(WEBKIT_WEB_VIEW(widget));
    status->pointer_x = event->x;
    status->pointer_y = event->y;
    if (!status->text.empty()) {
        const bool right = pointer_within(*status, place(widget, *status, false));
        if (right != status->on_right) update(WEBKIT_WEB_VIEW(widget), *status);
    }
    return FALSE;
}

gboolean on_leave(GtkWidget* widget, GdkEventCrossing* event, gpointer) {
    // Into a child window of the view's own (a popup of the page) is no leaving.
    if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    auto* status = status_of(WEBKIT_WEB_VIEW(widget));
    status->pointer_x = status->pointer_y = -1;
    if (!status->text.empty()) {
        status->text.clear();
        update(WEBKIT_WEB_VIEW(widget), *status);
    }
    return FALSE;
}

// A new page: the link the pointer rested on is gone with the old one.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    auto* status = status_of(view);
    if (event != WEBKIT_LOAD_COMMITTED || status->text.empty()) return;
    status->text.clear();
    update(view, *status);
}

void on_size_allocate(GtkWidget* widget, GdkRectangle*, gpointer) {
    auto* status = status_of(WEBKIT_WEB_VIEW(widget));
    if (!status->text.empty()) update(WEBKIT_WEB_VIEW(widget), *status);
}

// After the engine has drawn the page: the bar goes over it.
gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer) {
    auto* status = status_of(WEBKIT_WEB_VIEW(widget));
    if (status->text.empty() || !status->layout) return FALSE;
    const GdkRectangle& r = status->area;
    const double radius = 3;
    cairo_save(cr);
    // Square where the bar meets the view's edges, round where it floats over the page.
    cairo_new_path(cr);
    if (status->on_right) {
        cairo_move_to(cr, r.x + r.width, r.y);
        cairo_line_to(cr, r.x + r.width, r.y + r.height);
        cairo_line_to(cr, r.x, r.y + r.height);
        cairo_arc(cr, r.x + radius + 0.5, r.y + radius + 0.5, radius, G_PI, 1.5 * G_PI);
    } else {
        cairo_move_to(cr, r.x, r.y);
        cairo_arc(cr, r.x + r.width - radius - 0.5, r.y + radius + 0.5, radius, 1.5 * G_PI, 2 * G_PI);
        cairo_line_to(cr, r.x + r.width, r.y + r.height);
        cairo_line_to(cr, r.x, r.y + r.height);
    }
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.965, 0.961, 0.957, 0.97);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.18, 0.2, 0.21);
    cairo_move_to(cr, r.x + kPadding, r.y + kPadding);
    pango_cairo_show_layout(cr, status->layout);
    cairo_restore(cr);
    return FALSE;
}

}  // namespace

void show_link_targets(WebKitWebView* view) {
    attach_state<LinkStatus>(view);
    gtk_widget_add_events(GTK_WIDGET(view), GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(view, "mouse-target-changed", G_CALLBACK(on_mouse_target_changed), nullptr);
    g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), nullptr);
    g_signal_connect(view, "leave-notify-event", G_CALLBACK(on_leave), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect_after(view, "size-allocate", G_CALLBACK(on_size_allocate), nullptr);
    g_signal_connect_after(view, "draw", G_CALLBACK(on_draw), nullptr);
}

LinkStatusShown link_status_shown(WebKitWebView* view) {
    const auto* status = status_of(view);
    if (!status || status->text.empty()) return {};
    return {status->text, status->area};
}

}  // namespace toolkit
