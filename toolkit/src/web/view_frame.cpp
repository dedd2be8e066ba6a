#include "view_frame.h"

namespace toolkit {
namespace {

constexpr const char* kFrame = "lumarin-view-frame";

}  // namespace

GtkWidget* frame_view(WebKitWebView* view) {
    if (GtkOverlay* made = view_frame(view)) return GTK_WIDGET(made);
    GtkWidget* frame = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(frame), GTK_WIDGET(view));
    gtk_widget_show(frame);
    gtk_widget_show(GTK_WIDGET(view));
    // Weak both ways: either may go first.
    g_object_set_data(G_OBJECT(view), kFrame, frame);
    g_signal_connect_object(frame, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer view) {
                                g_object_set_data(G_OBJECT(view), kFrame, nullptr);
                            }),
                            view, GConnectFlags(0));
    return frame;
}

GtkOverlay* view_frame(WebKitWebView* view) {
    auto* frame = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(view), kFrame));
    return frame ? GTK_OVERLAY(frame) : nullptr;
}

}  // namespace toolkit
