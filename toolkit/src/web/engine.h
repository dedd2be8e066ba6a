#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace toolkit {

struct SandboxSupport;
struct Download;
struct DownloadRow;
class PageTools;

// The engine of this process and everything the web view module keeps for the whole run, with one
// owner: made as the engine is prepared, before the first view, and freed at the program's end.
// What a module keeps here, it keeps nowhere else.
class Engine {
public:
    explicit Engine(const SandboxSupport* known);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine's context of every view of ours: its sandbox, data, cache model and memory
    // limits. Nothing may use the engine's default context, which has none of these.
    WebKitWebContext* context() const { return context_; }
    // What every view of ours shares.
    WebKitSettings* settings() const { return settings_; }
    // A view of ours, floating: in our context with our settings, in the process started ahead
    // while that waits for a first view.
    WebKitWebView* new_view();
    // Starts a web process ahead of the first view, which then uses it.
    void prewarm();

    // The user's presses (of a button, a key, a finger) in any view of ours, and the last of them
    // that opened a window: a page's doing that follows none is the page's own.
    struct Presses {
        unsigned made = 0;
        unsigned spent_on_window = 0;
    } presses;

    // The user's answers for a site, for the rest of the run, in memory only; and what waits for
    // a question already put.
    struct Answers {
        std::map<std::string, bool> permissions;  // by origin and kind
        std::map<std::string, std::vector<WebKitPermissionRequest*>> permission_requests;
        std::set<std::string> always_open;  // other programs' links, by origin and scheme
        std::map<std::string, double> zoom;  // by site name
        std::map<std::string, bool> several_downloads;  // by origin
        std::map<std::string, std::vector<Download*>> held_downloads;
    } answers;

    // Every view's tools, so that a site's zoom reaches all its pages at once.
    std::set<PageTools*> tools;

    // What the engine offers to save, one save question at a time, in the order it came; and
    // every temporary file being written, for the program's end.
    struct Downloads {
        std::deque<Download*> waiting;
        Download* asking = nullptr;  // the one whose save question is up
        std::set<std::string> parts;
    } downloads;

    // The window of this run's downloads, made on first use.
    struct DownloadsWindow {
        GtkWidget* window = nullptr;
        GtkWidget* list = nullptr;
        std::vector<std::unique_ptr<DownloadRow>> rows;
        guint ticking = 0;
        std::string file_manager = "org.freedesktop.FileManager1";  // its bus name
        std::function<bool(const std::string& uri)> launcher;  // null: the desktop's
    } downloads_window;

    // What the user chose in the print dialog last: printer, paper, the folder of a file.
    struct Printing {
        GtkPrintSettings* settings = nullptr;
        GtkPageSetup* page_setup = nullptr;
        std::string first_folder;
    } printing;

    // The watch of the web processes' memory: the processes it ended that the engine has not
    // yet reported to a view, and its last look.
    struct MemoryWatch {
        struct Ended {
            int pid;
            std::chrono::steady_clock::time_point gone_since{};
        };
        std::vector<Ended> ended;
        guint told = 0;
        std::map<int, std::uint64_t> cpu_at_last_look;
        std::chrono::steady_clock::time_point last_look;
    } memory;

private:
    WebKitWebView* view_in_context();
    WebKitWebView* spelling_after_first_page(WebKitWebView* view);
    static void on_first_page_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean start_spelling(gpointer self);

    WebKitWebContext* context_ = nullptr;
    WebKitSettings* settings_ = nullptr;
    // Belongs to no window and loads nothing from anywhere: made ahead of the first real view, it
    // starts the web process (and the network process with it), which that view then shares.
    WebKitWebView* spare_view_ = nullptr;
    bool prewarmed_ = false;
    bool view_made_ = false;  // a spare is of use only before the first view
    bool spelling_asked_ = false;
};

// Prepares the engine once, before the first view: the sandbox (probed now unless the verdict is
// given), the cache model, the memory watch.
void prepare_web_engine(const SandboxSupport* known);
// The engine of this process, prepared on first use.
Engine& engine();
// Frees it, at the program's end.
void end_web_engine();

// The engine's context of every view of ours.
inline WebKitWebContext* web_context() { return engine().context(); }
// Prepares the engine and starts a web process ahead of the first view, which then uses it.
inline void prewarm_web_engine() { engine().prewarm(); }
// A view of ours, floating.
inline WebKitWebView* new_engine_view() { return engine().new_view(); }

}  // namespace toolkit
