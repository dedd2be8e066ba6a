#pragma once

// Input as the window system sends it, given straight to GTK in this process.

#include <gtk/gtk.h>

namespace testing_support {

// A press and release of a button at (x, y) of a widget's window, with modifiers held.
inline void click_in(GtkWidget* widget, double x, double y, guint button = 1, unsigned modifiers = 0) {
    GdkWindow* target = gtk_widget_get_window(widget);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(target)));
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->button.window = GDK_WINDOW(g_object_ref(target));
        event->button.send_event = TRUE;
        event->button.time = GDK_CURRENT_TIME;
        event->button.x = x;
        event->button.y = y;
        int origin_x = 0, origin_y = 0;
        gdk_window_get_origin(target, &origin_x, &origin_y);
        event->button.x_root = origin_x + x;
        event->button.y_root = origin_y + y;
        event->button.button = button;
        // Released, the button is among those held, as X reports it.
        const bool held = type == GDK_BUTTON_RELEASE && button >= 1 && button <= 5;
        event->button.state = modifiers | (held ? GDK_BUTTON1_MASK << (button - 1) : 0);
        gdk_event_set_device(event, pointer);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
}

// A press and release of a key, with modifiers held, to whatever has the focus in a window.
inline void press_key(GtkWidget* window, guint keyval, unsigned modifiers = 0) {
    GdkWindow* target = gtk_widget_get_window(window);
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(target)), keyval, &keys, &n);
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(target)));
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(target));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = keyval;
        event->key.state = modifiers;
        event->key.hardware_keycode = n > 0 ? keys[0].keycode : 0;
        gdk_event_set_device(event, keyboard);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    g_free(keys);
}

// A key press given straight to a widget, which takes the focus first, past its window's own
// handling of keys. The engine sees a page hang only once it waits for the page to take one.
inline void press_key_on(GtkWidget* widget, guint keyval) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n);
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.hardware_keycode = n > 0 ? keys[0].keycode : 0;
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_widget_grab_focus(widget);
    gtk_widget_event(widget, event);
    gdk_event_free(event);
}

}  // namespace testing_support
