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
    // user_call carries out a web view call for the user's key or mouse button, as the view's
    // owner carries out a button's.
    using UserCall = std::function<void(const WebViewCall&)>;

    PageTools(WebKitWebView* view, UserCall user_call);
    ~PageTools();
    PageTools(const PageTools&) = delete;
    PageTools& operator=(const PageTools&) = delete;

    // The view in its page area: what to place in a window.
    GtkWidget* area() const { return area_; }
    void zoom_in();
    void zoom_out();
    void zoom_reset();
    void print();
    void open_find();
    void find_next();
    void find_previous();
    void close_find();
    void search();  // for what the find bar holds now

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
    gboolean on_find_key(GdkEventKey* key);  // Shift+Enter: the previous match
    gboolean hide_zoom();
    gboolean show_progress();
    void show_status();
    void zoom_to(double level);  // for the site shown, in each of its views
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
    UserCall user_call_;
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

}  // namespace toolkit
