#include "page_fullscreen.h"

#include <chrono>
#include <string>
#include <utility>

#include "page_question.h"
#include "page_site.h"
#include "view_state.h"

namespace toolkit {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds notice_time{4000};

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
    bool full = false;     // between the engine's enter and leave
    GtkWidget* notice = nullptr;  // how to leave, over the top of the screen
    guint notice_timer = 0;
    // The user's Esc took the page out at left: it may come back only on a press of the user's
    // (a key, a button) more than a second later.
    bool left_by_user = false;
    Clock::time_point left{};
    Clock::time_point pressed{};

    ~Fullscreen() {
        forget();
        hide_notice();
    }

    void hide_notice() {
        if (notice_timer) g_source_remove(std::exchange(notice_timer, 0));
        if (notice) gtk_widget_destroy(std::exchange(notice, nullptr));
    }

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

void on_notice_destroy(GtkWidget*, Fullscreen* fs) { fs->notice = nullptr; }

gboolean on_notice_time(gpointer data) {
    auto* fs = static_cast<Fullscreen*>(data);
    fs->notice_timer = 0;
    fs->hide_notice();
    return G_SOURCE_REMOVE;
}

// Says, for a few seconds, whose page fills the screen and how to leave it: a page could draw a
// whole browser window of its own there.
void show_notice(Fullscreen* fs) {
    fs->hide_notice();
    std::string host = Site::of(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(fs->view))).host;
    if (host.empty()) host = "This page";
    GtkWidget* notice = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_type_hint(GTK_WINDOW(notice), GDK_WINDOW_TYPE_HINT_NOTIFICATION);
    if (GtkWindow* window = window_of(fs->view)) gtk_window_set_transient_for(GTK_WINDOW(notice), window);
    GtkWidget* label = gtk_label_new((host + " is now full screen. Press Esc to leave.").c_str());  // plain text
    gtk_widget_set_margin_start(label, 18);
    gtk_widget_set_margin_end(label, 18);
    gtk_widget_set_margin_top(label, 10);
    gtk_widget_set_margin_bottom(label, 10);
    gtk_container_add(GTK_CONTAINER(notice), label);
    // Light on dark, whatever the page draws under it.
    static GtkCssProvider* look = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "window { background-color: #202020; } label { color: #ffffff; }", -1,
                                        nullptr);
        return css;
    }();
    for (GtkWidget* part : {notice, label})
        gtk_style_context_add_provider(gtk_widget_get_style_context(part), GTK_STYLE_PROVIDER(look),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    AtkObject* accessible = gtk_widget_get_accessible(notice);
    atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
    atk_object_set_name(accessible, gtk_label_get_text(GTK_LABEL(label)));
    gtk_widget_show_all(notice);
    // Across the top, in the middle of the monitor the view is on.
    GdkRectangle area{0, 0, 0, 0};
    GdkDisplay* display = gtk_widget_get_display(fs->view);
    GdkWindow* shown_on = gtk_widget_get_window(fs->view);
    if (GdkMonitor* monitor = shown_on ? gdk_display_get_monitor_at_window(display, shown_on)
                                       : gdk_display_get_primary_monitor(display))
        gdk_monitor_get_geometry(monitor, &area);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(notice), &width, &height);
    gtk_window_move(GTK_WINDOW(notice), area.x + (area.width - width) / 2, area.y + 24);
    fs->notice = notice;
    g_signal_connect(notice, "destroy", G_CALLBACK(on_notice_destroy), fs);
    fs->notice_timer = g_timeout_add(static_cast<guint>(notice_time.count()), on_notice_time, fs);
}

gboolean on_event(GtkWidget*, GdkEvent* event, Fullscreen* fs) {
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_TOUCH_BEGIN) fs->pressed = Clock::now();
    if (event->type == GDK_KEY_PRESS) {
        if (event->key.keyval == GDK_KEY_Escape && fs->full) {
            fs->left_by_user = true;
            fs->left = Clock::now();
        } else {
            fs->pressed = Clock::now();
        }
    }
    return FALSE;  // the view handles it as ever
}

gboolean on_enter(WebKitWebView*, Fullscreen* fs) {
    using namespace std::chrono_literals;
    // Sent out by the user, a page comes back only on a new press of the user's.
    if (fs->left_by_user && fs->pressed <= fs->left + 1s) {
        // Refused here, the engine would wait for the window ever after: the page is taken out again
        // at once, by the engine's own call in a world of ours that the page's script cannot change.
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(fs->view), "document.exitFullscreen().catch(() => {})", -1,
                                            "lumarin-fullscreen", nullptr, nullptr, nullptr, nullptr);
        return TRUE;
    }
    fs->left_by_user = false;
    fs->entered = true;
    fs->full = true;
    show_notice(fs);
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
    fs->full = false;
    fs->hide_notice();
    restore(fs, true);
    return FALSE;  // the engine goes on and gives the window back its size
}

gboolean unref_view(gpointer view) {
    g_object_unref(view);
    return G_SOURCE_REMOVE;
}

void on_view_destroy(GtkWidget* view, Fullscreen* fs) {
    fs->hide_notice();
    restore(fs, false);
    // The engine, closing a page that has been fullscreen, still calls on the view from the main
    // loop: freed before that, the program crashes.
    if (std::exchange(fs->entered, false)) g_idle_add_full(G_PRIORITY_LOW, unref_view, g_object_ref(view), nullptr);
}

}  // namespace

void follow_page_fullscreen(WebKitWebView* web_view) {
    auto* fs = &attach_state<Fullscreen>(web_view);
    fs->view = GTK_WIDGET(web_view);
    g_signal_connect(web_view, "enter-fullscreen", G_CALLBACK(on_enter), fs);
    g_signal_connect(web_view, "event", G_CALLBACK(on_event), fs);
    g_signal_connect(web_view, "leave-fullscreen", G_CALLBACK(on_leave), fs);
    g_signal_connect(web_view, "destroy", G_CALLBACK(on_view_destroy), fs);
}

}  // namespace toolkit
