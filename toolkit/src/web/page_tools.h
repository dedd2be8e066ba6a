#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "view_keys.h"

namespace toolkit {

// What one web view has around it: the page area, over whose edges float its find bar, its load
// progress line and its zoom level; and what the user's keys, mouse buttons and wheel ask of the
// page there, in the window that holds it, wherever the focus is in that window.
class PageTools {
public:
    // navigate carries out what the view's owner does for its buttons: reloads, history, home,
    // stop. Everything else the tools do themselves.
    using Navigate = std::function<void(PageAction)>;

    PageTools(WebKitWebView* view, Navigate navigate);
    ~PageTools();
    PageTools(const PageTools&) = delete;
    PageTools& operator=(const PageTools&) = delete;

    // The view in its page area: what to place in a window.
    GtkWidget* area() const { return area_; }
    // What a key or mouse button asks for: all of it through the owner's navigate.
    void act(PageAction action) { navigate_(action); }
    // The tools' own actions: find, print, zoom.
    void use_tool(PageAction action);

    void zoom(PageAction action);  // ZoomIn, ZoomOut, ZoomReset
    void open_find();
    void find_next();
    void find_previous();
    void close_find();

    // For the component's own tests.
    struct Parts {
        GtkWidget* find_bar;
        GtkEntry* find_entry;
        GtkLabel* find_status;
        GtkLabel* zoom_level;
        GtkProgressBar* progress;
    };
    Parts parts() const;

private:
    void build();
    void search();
    void show_status();
    void show_zoom(double level);
    void apply_site_zoom();
    void listen_to(GtkWindow* window);
    FocusPlace focus_place() const;
    bool find_open() const;

    static void on_hierarchy_changed(GtkWidget* view, GtkWidget*, gpointer self);
    static gboolean on_key(GtkWidget* window, GdkEventKey* key, gpointer self);
    static gboolean on_button(GtkWidget* view, GdkEventButton* button, gpointer self);
    static gboolean on_scroll(GtkWidget* view, GdkEventScroll* scroll, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void on_loading(WebKitWebView* view, GParamSpec*, gpointer self);
    static void on_progress(WebKitWebView* view, GParamSpec*, gpointer self);
    static void on_found(WebKitFindController*, guint count, gpointer self);
    static void on_not_found(WebKitFindController*, gpointer self);
    static void on_counted(WebKitFindController*, guint count, gpointer self);

    WebKitWebView* view_;
    Navigate navigate_;
    GtkWidget* area_ = nullptr;  // a reference of ours
    GtkWidget* find_bar_ = nullptr;
    GtkWidget* find_entry_ = nullptr;
    GtkWidget* find_status_ = nullptr;
    GtkWidget* zoom_label_ = nullptr;
    GtkWidget* progress_ = nullptr;
    GtkWindow* window_ = nullptr;  // weak: the window whose keys we hear
    gulong key_handler_ = 0;
    guint progress_timer_ = 0;
    guint zoom_timer_ = 0;
    std::string site_;          // of the page shown, for its zoom level
    double scrolled_ = 0;       // smooth wheel movement not yet a zoom step
    unsigned matches_ = 0;      // of the text searched for
    unsigned current_ = 0;      // the match shown, from 1; 0 for none
    bool not_found_ = false;
};

// On a view: the address its Alt+Home loads, a string the view owns. Windows that pages open
// take their opener's.
constexpr const char* kHomePageKey = "lumarin-home-page";

// The tools of a view that a page opened, which go with it.
PageTools* page_tools_of(WebKitWebView* view);

// Gives a view that a page opened its tools; its navigation goes straight to the view. The area
// is what its window holds.
GtkWidget* give_page_tools(WebKitWebView* view);

}  // namespace toolkit
