#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <optional>

namespace toolkit {

// Whether code runs inside GTK's handling of the user's own input, told from GTK's current event.
// A procedure reached otherwise, such as through an assistive technology's action (a D-Bus call
// on a source of its own), must not open a dialog inside that call.

// True while the main loop runs something other than GTK's handling of an input event: a call
// that came in from outside, an idle or timeout callback, also inside a dialog's loop that the
// handling of an event opened, until a new event comes. False from GTK's event handling, and from
// code that no source of the main loop called (start-up, tests).
bool outside_input_dispatch();

// Held while a dialog's loop of ours runs: GTK's current event stays the one whose handling
// opened the dialog, but what the loop runs is not that event's handling.
class DialogLoop {
public:
    DialogLoop();
    ~DialogLoop();
    DialogLoop(const DialogLoop&) = delete;
    DialogLoop& operator=(const DialogLoop&) = delete;
};

// The key presses a window passes on to its web view. The engine hands a key its page left
// unused back to the window, as the same event, after the page has seen it.
class KeysForEngine {
public:
    // Each key press the window gets, before it handles it, with whether the focus is in the web
    // view (which is then given it). True for a key the engine handed back.
    bool handed_back(const GdkEventKey* key, bool focus_in_view);
    // True while GTK handles the last key handed back.
    bool handling_handed_back() const;

private:
    struct Key {
        GdkWindow* window;
        guint32 time;
        guint state;
        guint keyval;
        guint16 keycode;
        bool operator==(const Key&) const = default;
    };
    static Key key_of(const GdkEventKey* key);

    std::deque<Key> given_;  // to the view, not handed back yet
    std::optional<Key> back_;
};

}  // namespace toolkit
