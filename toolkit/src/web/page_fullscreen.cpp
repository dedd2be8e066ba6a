#include "page_fullscreen.h"

#include <utility>

namespace toolkit {
namespace {

// One view's fullscreen; lives as long as the view.
struct Fullscreen {
    GtkWidget* view = nullptr;
    // While the page is fullscreen: the window, and what it held, ours until it goes back.
    GtkWidget* window = nullptr;  // weak
    GtkWidget* content = nullptr;
    gulong window_destroy = 0;
    // Where the view was: its container (weak) and, in a layout, its place there.
    GtkWidget* parent = nullptr;
    int x = 0;
    int y = 0;
    bool entered = false;  // ever: the engine may still be on its way in or out

    ~Fullscreen() { forget(); }

    void watch(GtkWidget*& pointer, GtkWidget* widget) {
        pointer = widget;
        g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&pointer));
    }
    void unwatch(GtkWidget*& pointer) {
        if (pointer) g_object_remove_weak_pointer(G_OBJECT(pointer), reinterpret_cast<gpointer*>(&pointer));
        pointer = nullptr;
    }

    // Lets go of the window and the view's container, and of what was kept aside.
    GtkWidget* forget() {
        if (window && window_destroy) g_signal_handler_disconnect(window, window_destroy);
        window_destroy = 0;
        unwatch(window);
        unwatch(parent);
        return std::exchange(content, nullptr);
    }
};

// Whatever was kept aside goes with its window.
void on_window_destroy(GtkWidget*, Fullscreen* fs) {
    if (GtkWidget* content = fs->forget()) {
        gtk_widget_destroy(content);
        g_object_unref(content);
    }
}

gboolean on_enter(WebKitWebView*, Fullscreen* fs) {
    fs->entered = true;
    GtkWidget* view = fs->view;
    GtkWidget* top = gtk_widget_get_toplevel(view);
    GtkWidget* parent = gtk_widget_get_parent(view);
    // Already all there is in its window, or in none.
    if (fs->content || !GTK_IS_WINDOW(top) || !parent || parent == top) return FALSE;
    GtkWidget* content = gtk_bin_get_child(GTK_BIN(top));
    if (!content) return FALSE;
    if (GTK_IS_LAYOUT(parent)) gtk_container_child_get(GTK_CONTAINER(parent), view, "x", &fs->x, "y", &fs->y, nullptr);
    fs->watch(fs->parent, parent);
    fs->watch(fs->window, top);
    fs->content = GTK_WIDGET(g_object_ref(content));
    fs->window_destroy = g_signal_connect(top, "destroy", G_CALLBACK(on_window_destroy), fs);
    g_object_ref(view);
    gtk_container_remove(GTK_CONTAINER(parent), view);
    gtk_container_remove(GTK_CONTAINER(top), content);
    gtk_container_add(GTK_CONTAINER(top), view);
    g_object_unref(view);
    gtk_widget_grab_focus(view);  // keys go to the page, Esc to the engine
    return FALSE;  // the engine goes on and makes the window fullscreen
}

// Everything back in its place; the view too, unless it is going.
void restore(Fullscreen* fs, bool view_stays) {
    GtkWidget* view = fs->view;
    GtkWidget* window = fs->window;
    GtkWidget* parent = fs->parent;
    const int x = fs->x, y = fs->y;
    GtkWidget* content = fs->forget();
    if (!content) return;
    g_object_ref(view);
    if (GtkWidget* holder = gtk_widget_get_parent(view); view_stays && holder)
        gtk_container_remove(GTK_CONTAINER(holder), view);
    if (window && !gtk_bin_get_child(GTK_BIN(window))) gtk_container_add(GTK_CONTAINER(window), content);
    g_object_unref(content);
    if (view_stays && parent && !gtk_widget_get_parent(view)) {
        // A layout's own rectangle for the view stays as it was: it sizes the view again.
        if (GTK_IS_LAYOUT(parent))
            gtk_layout_put(GTK_LAYOUT(parent), view, x, y);
        else
            gtk_container_add(GTK_CONTAINER(parent), view);
        gtk_widget_grab_focus(view);
    }
    g_object_unref(view);
}

gboolean on_leave(WebKitWebView*, Fullscreen* fs) {
    restore(fs, true);
    return FALSE;  // the engine goes on and gives the window back its size
}

gboolean unref_view(gpointer view) {
    g_object_unref(view);
    return G_SOURCE_REMOVE;
}

void on_view_destroy(GtkWidget* view, Fullscreen* fs) {
    restore(fs, false);
    // The engine, closing a page that has been fullscreen, still calls on the view from the main
    // loop: freed before that, the program crashes.
    if (std::exchange(fs->entered, false)) g_idle_add_full(G_PRIORITY_LOW, unref_view, g_object_ref(view), nullptr);
}

void free_fullscreen(gpointer fs) { delete static_cast<Fullscreen*>(fs); }

}  // namespace

void follow_page_fullscreen(WebKitWebView* web_view) {
    auto* fs = new Fullscreen;
    fs->view = GTK_WIDGET(web_view);
    g_object_set_data_full(G_OBJECT(web_view), "lumarin-page-fullscreen", fs, free_fullscreen);
    g_signal_connect(web_view, "enter-fullscreen", G_CALLBACK(on_enter), fs);
    g_signal_connect(web_view, "leave-fullscreen", G_CALLBACK(on_leave), fs);
    g_signal_connect(web_view, "destroy", G_CALLBACK(on_view_destroy), fs);
}

}  // namespace toolkit
