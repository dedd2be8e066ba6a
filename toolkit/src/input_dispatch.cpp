#include "input_dispatch.h"

#include <algorithm>
#include <vector>

namespace toolkit {
namespace {

struct Current {
    GdkEvent* event = gtk_get_current_event();  // a copy, or null
    ~Current() {
        if (event) gdk_event_free(event);
    }
};

bool same_event(const GdkEvent* a, const GdkEvent* b) {
    if (a->type != b->type || a->any.window != b->any.window || gdk_event_get_time(a) != gdk_event_get_time(b))
        return false;
    guint a_key = 0, b_key = 0, a_button = 0, b_button = 0;
    gdk_event_get_keyval(a, &a_key);
    gdk_event_get_keyval(b, &b_key);
    gdk_event_get_button(a, &a_button);
    gdk_event_get_button(b, &b_button);
    return a_key == b_key && a_button == b_button;
}

// The event each dialog's loop of ours was opened inside the handling of, innermost last; null:
// none. Only the main thread shows dialogs.
std::vector<GdkEvent*>& loop_events() {
    static std::vector<GdkEvent*> events;
    return events;
}

}  // namespace

bool outside_input_dispatch() {
    if (!g_main_current_source()) return false;
    const Current current;
    if (!current.event) return true;
    return std::any_of(loop_events().begin(), loop_events().end(),
                       [&](const GdkEvent* opened) { return opened && same_event(opened, current.event); });
}

DialogLoop::DialogLoop() { loop_events().push_back(gtk_get_current_event()); }

DialogLoop::~DialogLoop() {
    if (GdkEvent* opened = loop_events().back()) gdk_event_free(opened);
    loop_events().pop_back();
}

KeysForEngine::Key KeysForEngine::key_of(const GdkEventKey* key) {
    return {key->window, key->time, key->state, key->keyval, key->hardware_keycode};
}

bool KeysForEngine::handed_back(const GdkEventKey* key, bool focus_in_view) {
    const Key k = key_of(key);
    if (auto it = std::find(given_.begin(), given_.end(), k); it != given_.end()) {
        given_.erase(given_.begin(), it + 1);  // the engine answers in order: those before are done
        back_ = k;
        return true;
    }
    if (focus_in_view) {
        given_.push_back(k);
        if (given_.size() > 64) given_.pop_front();  // the page took them
    }
    return false;
}

bool KeysForEngine::handling_handed_back() const {
    if (!back_) return false;
    const Current current;
    return current.event && current.event->type == GDK_KEY_PRESS && key_of(&current.event->key) == *back_;
}

}  // namespace toolkit
