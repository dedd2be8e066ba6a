#include "view_frame.h"

namespace toolkit {
namespace {

constexpr const char* kFrame = "lumarin-view-frame";

void pass_name_on(AtkObject* framed, GParamSpec*, gpointer view) {
    const char* name = atk_object_get_name(framed);
    if (!name || !*name) return;
    atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(view)), name);
}

void forget_frame(GtkWidget*, gpointer view) { g_object_set_data(G_OBJECT(view), kFrame, nullptr); }

}  // namespace

GtkWidget* frame_view(WebKitWebView* view) {
    if (GtkOverlay* made = view_frame(view)) return GTK_WIDGET(made);
    GtkWidget* frame = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(frame), GTK_WIDGET(view));
    gtk_widget_show(frame);
    gtk_widget_show(GTK_WIDGET(view));
    // The name the window gives its control is the page's too: the focus goes to the view.
    atk_object_set_role(gtk_widget_get_accessible(frame), ATK_ROLE_FILLER);
    g_signal_connect_object(gtk_widget_get_accessible(frame), "notify::accessible-name",
                            G_CALLBACK(pass_name_on), view, GConnectFlags(0));
    // Weak both ways: either may go first.
    g_object_set_data(G_OBJECT(view), kFrame, frame);
    g_signal_connect_object(frame, "destroy", G_CALLBACK(forget_frame), view, GConnectFlags(0));
    return frame;
}

GtkOverlay* view_frame(WebKitWebView* view) {
    auto* frame = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(view), kFrame));
    return frame ? GTK_OVERLAY(frame) : nullptr;
}

}  // namespace toolkit
