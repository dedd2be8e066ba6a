#pragma once

#include <gtkmm.h>

#include <chrono>
#include <functional>

namespace testing_support {

// Runs the GTK main loop until pred() holds or the timeout passes; returns pred().
inline bool pump_until(const std::function<bool()>& pred,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= until) return pred();
        while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
        if (pred()) return true;
        g_usleep(2000);
    }
    return true;
}

// Runs the main loop for a while, for things that must not happen.
inline void pump_for(std::chrono::milliseconds duration) {
    pump_until([] { return false; }, duration);
}

}  // namespace testing_support
