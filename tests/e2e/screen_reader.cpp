/*
 * Drives libatspi as an assistive client on a private session bus, so that tests can look at a
 * program's accessible tree and follow its focus. The bus has to be up before the client, which
 * takes the bus's environment into its own process before connecting. Lookups poll or walk the
 * tree and park what they find in a list that holds one reference per result until the client is
 * destroyed. Focus events arrive through the default main context, so announcements grow as the
 * pumping methods run it.
 */
#include "screen_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace testing_support {
namespace {

// Takes ownership of a string from the library and frees it; null becomes an empty string.
std::string text_of(gchar* text) {
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// Errors are not asked for, so a property that cannot be read shows up as empty text.
Seen seen(AtspiAccessible* a) {
    return {text_of(atspi_accessible_get_role_name(a, nullptr)), text_of(atspi_accessible_get_name(a, nullptr)),
            text_of(atspi_accessible_get_description(a, nullptr))};
}

// An accessible whose states cannot be fetched counts as not having the state.
bool has_state(AtspiAccessible* a, AtspiStateType state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(a);
    const bool result = states && atspi_state_set_contains(states, state);
    if (states) g_object_unref(states);
    return result;
}

// Calls visit on root and everything under it, depth first, until it returns true; the
// accessible it stopped at is returned with a reference, or null.
template <class Visit>
AtspiAccessible* walk(AtspiAccessible* root, Visit&& visit, int depth = 0) {
    // The extra reference keeps the result alive when the caller's loop below drops its own
    // reference to the same child.
    if (visit(root)) return static_cast<AtspiAccessible*>(g_object_ref(root));
    // The limit is tested after the visit: with the root at depth 0, accessibles at depth 25 are
    // still visited, but their children are not.
    if (depth > 24) return nullptr;
    const int count = atspi_accessible_get_child_count(root, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(root, i, nullptr);
        if (!child) continue;
        AtspiAccessible* found = walk(child, visit, depth + 1);
        // Released whether or not it is the match, since a match carries the reference taken by
        // the inner walk.
        g_object_unref(child);
        if (found) return found;
    }
    return nullptr;
}

void pump_for(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (true) {
        // Handles what is pending without blocking. The clock is read afterwards, so a duration of
        // zero still drains the queue once.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (std::chrono::steady_clock::now() >= until) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

AccessibilityBus::AccessibilityBus(const std::string& display) {
    char dir[] = "/tmp/lumarin-a11y-XXXXXX";
    if (!::mkdtemp(dir)) throw std::runtime_error("mkdtemp");
    runtime_dir_ = dir;
    ::chmod(dir, 0700);
    const std::string socket = runtime_dir_ + "/bus";
    address_ = "unix:path=" + socket;
    // The launcher and the registry it starts inherit this environment, and stay in the daemon's
    // process group, so they go with it.
    daemon_.emplace(std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                                             "--address=" + address_},
                    std::vector<std::string>{"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + runtime_dir_,
                                             "DBUS_SESSION_BUS_ADDRESS=" + address_});
    // The daemon creates the socket file itself, so its appearance is the sign that clients can be
    // started.
    if (!eventually([&] { return ::access(socket.c_str(), F_OK) == 0; }, std::chrono::seconds(10)))
        throw std::runtime_error("the session bus did not start");
}

AccessibilityBus::~AccessibilityBus() {
    // The daemon ends before its folder is removed, because its socket lies in there.
    daemon_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(runtime_dir_, ignored);
}

std::vector<std::string> AccessibilityBus::environment() const {
    // The last entry overrides an inherited setting that would turn the toolkit's accessibility
    // bridge off. DISPLAY is not included.
    return {"DBUS_SESSION_BUS_ADDRESS=" + address_, "XDG_RUNTIME_DIR=" + runtime_dir_, "NO_AT_BRIDGE=0"};
}

ScreenReader::ScreenReader(const AccessibilityBus& bus) {
    // Changes this process's own environment, and must come before the library is initialised,
    // which looks up the bus from it.
    for (const auto& entry : bus.environment()) {
        const auto eq = entry.find('=');
        ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    if (atspi_init() != 0) throw std::runtime_error("the client could not reach the accessibility bus");
    // A frozen program fails a call within this, rather than the library's long default.
    atspi_set_timeout(3000, 15000);
    // A screen reader listens for focus: only then does the program's bridge forward every key
    // press to the registry, which is where a call that never returns shows.
    listener_ = atspi_event_listener_new(&ScreenReader::on_focus, this, nullptr);
    GError* error = nullptr;
    if (!atspi_event_listener_register(listener_, "object:state-changed:focused", &error)) {
        const std::string why = error ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("focus listener: " + why);
    }
}

ScreenReader::~ScreenReader() {
    if (listener_) {
        // The listener holds a pointer to this object, so it is deregistered first; the library is
        // shut down last, after the references are released.
        atspi_event_listener_deregister(listener_, "object:state-changed:focused", nullptr);
        g_object_unref(listener_);
    }
    for (auto* a : owned_) g_object_unref(a);
    atspi_exit();
}

void ScreenReader::on_focus(AtspiEvent* event, void* self) {
    auto& reader = *static_cast<ScreenReader*>(self);
    // A detail of 1 means the state was gained; the 0 sent when focus leaves is skipped.
    if (event->detail1 == 1 && event->source) {
        std::string name = text_of(atspi_accessible_get_name(event->source, nullptr));
        // Only neighbouring repeats are merged: A, A, B, A is kept as A, B, A.
        if (reader.announced_.empty() || reader.announced_.back() != name) reader.announced_.push_back(name);
    }
    // The callback owns the event it is given, so it is freed on both paths.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

AtspiAccessible* ScreenReader::application(const std::string& name, std::chrono::milliseconds timeout) {
    AtspiAccessible* found = nullptr;
    // The result is not needed, as the pointer tells whether the search succeeded. Each try
    // fetches the desktop anew and stops at the first match.
    eventually(
        [&] {
            AtspiAccessible* desktop = atspi_get_desktop(0);
            const int count = atspi_accessible_get_child_count(desktop, nullptr);
            for (int i = 0; i < count && !found; ++i) {
                AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
                if (!app) continue;
                if (text_of(atspi_accessible_get_name(app, nullptr)) == name)
                    found = app;
                else
                    g_object_unref(app);
            }
            g_object_unref(desktop);
            return found != nullptr;
        },
        timeout);
    // The reference kept from the search moves to the list; finding the same application twice
    // adds two entries, each released once.
    if (found) owned_.push_back(found);
    return found;
}

AtspiAccessible* ScreenReader::window(AtspiAccessible* application, const std::string& name,
                                      std::chrono::milliseconds timeout) {
    AtspiAccessible* found = nullptr;
    eventually(
        [&] {
            const int count = atspi_accessible_get_child_count(application, nullptr);
            for (int i = 0; i < count && !found; ++i) {
                AtspiAccessible* w = atspi_accessible_get_child_at_index(application, i, nullptr);
                if (!w) continue;
                // A hidden window of the same name is passed over, so the wait goes on until one
                // is showing.
                if (text_of(atspi_accessible_get_name(w, nullptr)) == name && has_state(w, ATSPI_STATE_SHOWING))
                    found = w;
                else
                    g_object_unref(w);
            }
            return found != nullptr;
        },
        timeout);
    if (found) owned_.push_back(found);
    return found;
}

int ScreenReader::showing_windows(AtspiAccessible* application) {
    // Drops cached data first, so that windows opened or closed since the last call are counted
    // correctly.
    atspi_accessible_clear_cache(application);
    int showing = 0;
    const int count = atspi_accessible_get_child_count(application, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* w = atspi_accessible_get_child_at_index(application, i, nullptr);
        if (!w) continue;
        if (has_state(w, ATSPI_STATE_SHOWING)) ++showing;
        g_object_unref(w);
    }
    return showing;
}

AtspiAccessible* ScreenReader::find(AtspiAccessible* root, const std::string& role, const std::string& name) {
    // The root itself can be the match, and both role and name must be equal in full.
    AtspiAccessible* found = walk(root, [&](AtspiAccessible* a) {
        const auto s = seen(a);
        return s.role == role && s.name == name;
    });
    if (found) owned_.push_back(found);
    return found;
}

std::vector<Seen> ScreenReader::all(AtspiAccessible* root) {
    std::vector<Seen> result;
    walk(root, [&](AtspiAccessible* a) {
        result.push_back(seen(a));
        // Returning false keeps the walk going to the end, so it yields no reference to release.
        return false;
    });
    return result;
}

std::optional<Seen> ScreenReader::focused(AtspiAccessible* root) {
    std::optional<Seen> deepest;
    walk(root, [&](AtspiAccessible* a) {
        // Each later match replaces the earlier one. A parent is visited before its children, so
        // with a focused window and a focused entry inside it, the entry is returned.
        if (has_state(a, ATSPI_STATE_FOCUSED)) deepest = seen(a);
        return false;
    });
    return deepest;
}

bool ScreenReader::answers(AtspiAccessible* application) {
    // Fresh from the program, not from the library's cache.
    atspi_accessible_clear_cache(application);
    GError* error = nullptr;
    const int count = atspi_accessible_get_child_count(application, &error);
    // No children is still an answer; an error, such as a call that timed out, is not.
    const bool ok = !error && count >= 0;
    g_clear_error(&error);
    return ok;
}

const std::vector<std::string>& ScreenReader::focus_announcements() {
    // Collects events already waiting. The reference returned is to the live list, which later
    // pumping can extend.
    pump_for(std::chrono::milliseconds(0));
    return announced_;
}

bool ScreenReader::announced(const std::string& name, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        pump_for(std::chrono::milliseconds(20));
        // Only the latest announcement counts, even one from before the call, so forget earlier
        // ones when the same name is expected again. A timeout of zero still gets one round of
        // pumping.
        if (!announced_.empty() && announced_.back() == name) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
    }
}

void ScreenReader::listen(std::chrono::milliseconds duration) { pump_for(duration); }

}  // namespace testing_support
