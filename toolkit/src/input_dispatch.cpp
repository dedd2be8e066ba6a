#include "input_dispatch.h"

#include <gtk/gtk.h>

#include <vector>

namespace toolkit {
namespace {

// The source that dispatched each GDK event GTK is handling now, innermost last: a modal
// dialog's loop handles events inside the handling of the one that opened it.
std::vector<GSource*>& event_sources() {
    static std::vector<GSource*> sources;
    return sources;
}

void handle_event(GdkEvent* event, gpointer) {
    struct Handling {
        Handling() { event_sources().push_back(g_main_current_source()); }
        ~Handling() { event_sources().pop_back(); }
    } handling;
    gtk_main_do_event(event);
}

}  // namespace

void follow_input_dispatch() { gdk_event_handler_set(handle_event, nullptr, nullptr); }

bool outside_input_dispatch() {
    GSource* current = g_main_current_source();
    if (!current) return false;
    return event_sources().empty() || event_sources().back() != current;
}

}  // namespace toolkit
