#pragma once

// An assistive-technology client for one test: its own session bus, through which the accessibility
// bus launcher and registry start, and a client on that bus (libatspi) that listens for focus the
// way a screen reader does.

#include <atspi/atspi.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "x_session.h"

namespace testing_support {

// A private session bus: the accessibility bus it starts keeps its socket in a runtime folder of
// this bus's own, never in the account's.
class AccessibilityBus {
public:
    explicit AccessibilityBus(const std::string& display);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // What a program needs in its environment to be seen on this bus.
    std::vector<std::string> environment() const;

private:
    std::string runtime_dir_;
    std::string address_;
    std::optional<Process> daemon_;
};

// One accessible as the client sees it.
struct Seen {
    std::string role;
    std::string name;
    std::string description;
};

// The client. Only one per process: libatspi keeps one connection.
class ScreenReader {
public:
    explicit ScreenReader(const AccessibilityBus& bus);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // The application registered under the name, waiting for it; null if it does not come.
    AtspiAccessible* application(const std::string& name, std::chrono::milliseconds timeout);
    // The first showing window of the application with this name, waiting for it; null if none.
    AtspiAccessible* window(AtspiAccessible* application, const std::string& name,
                            std::chrono::milliseconds timeout);
    // How many of the application's windows are on the screen.
    int showing_windows(AtspiAccessible* application);
    // The first accessible under root, depth first, with this role name and name; null if none.
    AtspiAccessible* find(AtspiAccessible* root, const std::string& role, const std::string& name);
    // Everything under root, depth first.
    std::vector<Seen> all(AtspiAccessible* root);
    // The accessible whose state says it has the focus, deepest first; empty if none.
    std::optional<Seen> focused(AtspiAccessible* root);
    bool answers(AtspiAccessible* application);

    // Names of the accessibles that gained the focus, in order, as focus events announced them;
    // repeats of one announcement in a row count once.
    const std::vector<std::string>& focus_announcements();
    void forget_announcements() { announced_.clear(); }
    // Runs the client's event loop until the last announcement is the name, or the timeout passes.
    bool announced(const std::string& name, std::chrono::milliseconds timeout);
    // Runs the client's event loop for a while.
    void listen(std::chrono::milliseconds duration);

private:
    static void on_focus(AtspiEvent* event, void* self);
    std::vector<AtspiAccessible*> owned_;  // released with the client
    AtspiEventListener* listener_ = nullptr;
    std::vector<std::string> announced_;
};

}  // namespace testing_support
