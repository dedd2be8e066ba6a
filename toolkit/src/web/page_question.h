#pragma once

#include <gtk/gtk.h>

#include <string>

#include "dialogs.h"

namespace toolkit {

// A question a page asked, over its window but not modal to it: the window's own buttons, its
// close button and the address box keep working while it is up.
inline void place_page_question(GtkWidget* question, GtkWidget* view) {
    gtk_window_set_modal(GTK_WINDOW(question), FALSE);
    if (GtkWindow* window = window_of(view)) {
        gtk_window_set_transient_for(GTK_WINDOW(question), window);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(question), TRUE);
        gtk_window_set_position(GTK_WINDOW(question), GTK_WIN_POS_CENTER_ON_PARENT);
    }
}

}  // namespace toolkit
