/*
 * Gives one web view its zoom, find bar, load progress line and shortcut keys, with the widgets
 * floating in an overlay over the page. Keys caught at the window and the mouse's back and forward
 * buttons become calls handed to user_call_, while Ctrl and the wheel zoom directly. Zoom levels
 * belong to sites, not views: they are kept in engine() and passed to every registered PageTools
 * on the same site. The find state (matches_, current_, not_found_) is changed by the user's steps
 * and by the find controller's signals, and show_status draws it. Timers carry a bare pointer to
 * the object, so the destructor has to remove them.
 */
#include "page_tools.h"

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "engine.h"
#include "page_print.h"
#include "page_site.h"
#include "signals.h"
#include "view_frame.h"

namespace toolkit {
namespace {

// The zoom levels the keys and the wheel step through.
constexpr double kZoomSteps[] = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0};
constexpr guint kZoomShownMs = 1500;
// Loads quicker than this show no progress line: it would only flicker.
constexpr guint kProgressDelayMs = 150;
constexpr guint kMostMatchesCounted = 1000;
// find_next and find_previous count round the ends in the same way as the wrap-around here; change
// one and the shown position goes wrong.
constexpr auto kFindOptions = WebKitFindOptions(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);

// Each site's level, for this run only: nothing of it is written anywhere.
std::map<std::string, double>& site_zoom() { return engine().answers.zoom; }
// Plain pointers to the living objects: the constructor adds each, the destructor takes it out,
// and zoom_to walks them.
std::set<PageTools*>& every_tools() { return engine().tools; }

// The first step clearly above the current level: 1.0 gives 1.1, and 1.05 gives 1.1 too. The
// margin of 0.005 keeps a level that comes back as 1.0999 from being "raised" to 1.1, which would
// look like a dead key.
double zoom_step_in(double current) {
    for (double step : kZoomSteps)
        if (step > current + 0.005) return step;
    // Already at the top: stays at 3.0.
    return kZoomSteps[std::size(kZoomSteps) - 1];
}

// The mirror of zoom_step_in, searched from the largest step down: 1.15 gives 1.1, and 0.3 stays
// 0.3.
double zoom_step_out(double current) {
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < current - 0.005) return *it;
    return kZoomSteps[0];
}

void add_style() {
    // The style goes to the whole screen, so once serves all views; adding it for each would pile
    // up equal providers.
    static bool added = false;
    if (added) return;
    added = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    ".lumarin-find-bar { background-color: @theme_bg_color; padding: 4px;"
                                    "  border: 1px solid @borders; border-top-width: 0; border-radius: 0 0 5px 5px; }"
                                    ".lumarin-find-bar label { min-width: 6em; }"
                                    ".lumarin-zoom-level { background-color: rgba(0, 0, 0, 0.75); color: white;"
                                    "  border-radius: 5px; padding: 6px 12px; font-weight: bold; }"
                                    "progressbar.lumarin-load-progress trough,"
                                    "progressbar.lumarin-load-progress progress {"
                                    "  min-height: 3px; border: none; border-radius: 0; }"
                                    "progressbar.lumarin-load-progress trough { background: transparent; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference from here on.
    g_object_unref(css);
}

void add_class(GtkWidget* widget, const char* name) {
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}

// ATK_ROLE_INVALID means that the widget keeps the role GTK gave it.
void name_for_screen_readers(GtkWidget* widget, const char* name, AtkRole role = ATK_ROLE_INVALID) {
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    atk_object_set_name(accessible, name);
    if (role != ATK_ROLE_INVALID) atk_object_set_role(accessible, role);
}

// The button shows no text, so its name serves both as tooltip and for screen readers.
GtkWidget* icon_button(const char* icon, const char* name) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_MENU);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_widget_set_tooltip_text(button, name);
    name_for_screen_readers(button, name);
    return button;
}

}  // namespace

PageTools::PageTools(WebKitWebView* view, UserCall user_call) : view_(view), user_call_(std::move(user_call)) {
    // First, since the handlers connected below use the widgets made here.
    build();
    every_tools().insert(this);
    g_signal_connect(view_, "hierarchy-changed", G_CALLBACK(on_hierarchy_changed), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(view_, "scroll-event", G_CALLBACK(on_scroll), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "notify::is-loading", G_CALLBACK(on_loading), this);
    g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(on_progress), this);
    WebKitFindController* find = webkit_web_view_get_find_controller(view_);
    g_signal_connect(find, "found-text", G_CALLBACK(on_found), this);
    g_signal_connect(find, "failed-to-find-text", G_CALLBACK(on_not_found), this);
    g_signal_connect(find, "counted-matches", G_CALLBACK(on_counted), this);
    // The view may already be in a window, and then no signal would tell of it.
    on_hierarchy_changed(GTK_WIDGET(view_), nullptr, this);
}

PageTools::~PageTools() {
    every_tools().erase(this);
    // Takes the key handler off the window and removes the weak pointer, through which GTK would
    // otherwise write into this object after its end.
    listen_to(nullptr);
    // A timer still waiting would call into the freed object.
    if (progress_timer_) g_source_remove(progress_timer_);
    if (zoom_timer_) g_source_remove(zoom_timer_);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(view_), this);
    for (GtkWidget* w : {find_bar_, find_entry_})
        if (w) g_signal_handlers_disconnect_by_data(w, this);
    // Our reference from build(); a container that still holds the area keeps it alive.
    g_object_unref(area_);
}

void PageTools::build() {
    add_style();
    // A reference of our own, so that the area lasts as long as this object even when it is taken
    // out of its container.
    area_ = GTK_WIDGET(g_object_ref_sink(frame_view(view_)));
    // The focus a window gives its page area belongs to the page inside it.
    g_signal_connect_swapped(area_, "grab-focus", G_CALLBACK(gtk_widget_grab_focus), view_);
    // Named empty first: ATK tells of a name (to screen readers too) only once there was one
    // before, and the frame passes the name it is given on to the page.
    atk_object_set_name(gtk_widget_get_accessible(area_), "");
    atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(view_)), "");

    progress_ = gtk_progress_bar_new();
    add_class(progress_, "lumarin-load-progress");
    gtk_widget_set_valign(progress_, GTK_ALIGN_START);
    gtk_widget_set_halign(progress_, GTK_ALIGN_FILL);
    name_for_screen_readers(progress_, "Loading");

    zoom_label_ = gtk_label_new("");
    add_class(zoom_label_, "lumarin-zoom-level");
    // Top left, as the find bar: the part of the view that a small window still shows, the bar's
    // height below the top so that both can show.
    gtk_widget_set_valign(zoom_label_, GTK_ALIGN_START);
    gtk_widget_set_halign(zoom_label_, GTK_ALIGN_START);
    gtk_widget_set_margin_start(zoom_label_, 12);
    gtk_widget_set_margin_top(zoom_label_, 48);
    // Read out as it shows.
    atk_object_set_role(gtk_widget_get_accessible(zoom_label_), ATK_ROLE_NOTIFICATION);

    find_bar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    add_class(find_bar_, "lumarin-find-bar");
    gtk_widget_set_valign(find_bar_, GTK_ALIGN_START);
    gtk_widget_set_halign(find_bar_, GTK_ALIGN_START);
    gtk_widget_set_margin_start(find_bar_, 8);
    name_for_screen_readers(find_bar_, "Find in page", ATK_ROLE_TOOL_BAR);
    find_entry_ = gtk_search_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(find_entry_), 24);
    name_for_screen_readers(find_entry_, "Find in page");
    find_status_ = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(find_status_), 0);
    // Read as the state of the search ("3 of 12"), empty while there is none.
    atk_object_set_role(gtk_widget_get_accessible(find_status_), ATK_ROLE_STATUSBAR);
    gtk_container_add(GTK_CONTAINER(find_bar_), find_entry_);
    gtk_container_add(GTK_CONTAINER(find_bar_), find_status_);
    GtkWidget* previous = icon_button("go-up-symbolic", "Previous match");
    GtkWidget* next = icon_button("go-down-symbolic", "Next match");
    GtkWidget* close = icon_button("window-close-symbolic", "Close find bar");
    connect<&PageTools::find_previous>(previous, "clicked", this);
    connect<&PageTools::find_next>(next, "clicked", this);
    connect<&PageTools::close_find>(close, "clicked", this);
    for (GtkWidget* button : {previous, next, close}) gtk_container_add(GTK_CONTAINER(find_bar_), button);
    gtk_widget_show_all(find_bar_);
    // GtkSearchEntry sends this a moment after the typing pauses, so not each letter starts a
    // search.
    connect<&PageTools::search>(find_entry_, "search-changed", this);
    connect<&PageTools::find_next>(find_entry_, "activate", this);
    connect<&PageTools::close_find>(find_entry_, "stop-search", this);
    // For Shift+Enter: "activate" does not tell which modifiers were held.
    connect<&PageTools::on_find_key>(find_entry_, "key-press-event", this);

    for (GtkWidget* floating : {progress_, zoom_label_, find_bar_}) {
        gtk_overlay_add_overlay(GTK_OVERLAY(area_), floating);
        // Hidden until wanted, also when the window shows all it holds.
        gtk_widget_set_no_show_all(floating, TRUE);
        gtk_widget_hide(floating);
    }
    // The pointer goes through to the page.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(area_), progress_, TRUE);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(area_), zoom_label_, TRUE);
    gtk_widget_show(area_);
}

PageTools::Parts PageTools::parts() const {
    return {find_bar_, GTK_ENTRY(find_entry_), GTK_LABEL(find_status_), GTK_LABEL(zoom_label_),
            GTK_PROGRESS_BAR(progress_)};
}

void PageTools::print() { print_page(view_); }

// --- keys and the mouse

void PageTools::on_hierarchy_changed(GtkWidget* view, GtkWidget*, gpointer self) {
    // For a view that is in no window this is merely its topmost container, hence the check for a
    // real window below.
    GtkWidget* top = gtk_widget_get_toplevel(view);
    static_cast<PageTools*>(self)->listen_to(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
}

// Moves the key handler from the window listened to so far to the given one; null only lets go.
// The same window again is left alone, or its keys would be handled twice.
void PageTools::listen_to(GtkWindow* window) {
    if (window == window_) return;
    // If the old window has been freed, the weak pointer has made this null and its handler went
    // with it.
    if (window_) {
        g_signal_handler_disconnect(window_, key_handler_);
        g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    }
    window_ = window;
    key_handler_ = 0;
    if (!window_) return;
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    // Ahead of the window's own handling, which hands the key to the focus: no page can keep
    // these keys from the user.
    key_handler_ = g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key), this);
}

// Tells call_for_key where the typing goes, as the same key can mean different things there. No
// window or no focus counts as Elsewhere.
FocusPlace PageTools::focus_place() const {
    GtkWidget* focus = window_ ? gtk_window_get_focus(window_) : nullptr;
    if (focus && (focus == GTK_WIDGET(view_) || gtk_widget_is_ancestor(focus, GTK_WIDGET(view_))))
        return FocusPlace::Page;
    if (focus && gtk_widget_is_ancestor(focus, find_bar_)) return FocusPlace::FindBar;
    return FocusPlace::Elsewhere;
}

bool PageTools::find_open() const { return gtk_widget_get_visible(find_bar_); }

// TRUE ends the key's way here, FALSE lets the window pass it on to the focus. A call that stops
// loading is also passed on while the find bar is open, so that Esc reaches the search entry,
// whose "stop-search" closes the bar.
gboolean PageTools::on_key(GtkWidget*, GdkEventKey* key, gpointer data) {
    auto* self = static_cast<PageTools*>(data);
    const auto call = call_for_key(key, self->focus_place());
    if (!call) return FALSE;
    // Esc is the page's own unless there is a load to stop.
    if (acts_of(*call) == Acts::Stops && (self->find_open() || !webkit_web_view_is_loading(self->view_))) return FALSE;
    self->user_call_(*call);
    return TRUE;
}

gboolean PageTools::on_button(GtkWidget*, GdkEventButton* button, gpointer self) {
    // Buttons 8 and 9 are back and forward. A quick second press also brings a GDK_2BUTTON_PRESS
    // event, which is passed over so that two presses go two pages, not three.
    if (button->type != GDK_BUTTON_PRESS || (button->button != 8 && button->button != 9)) return FALSE;
    static_cast<PageTools*>(self)->user_call_(button->button == 8 ? web_view_call<web_view::GoBack>()
                                                                  : web_view_call<web_view::GoForward>());
    return TRUE;
}

gboolean PageTools::on_scroll(GtkWidget*, GdkEventScroll* scroll, gpointer data) {
    // Ctrl alone counts: with Shift as well the page gets the event. The mask leaves out Caps Lock
    // and Num Lock, which would otherwise turn the zoom off.
    if ((scroll->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return FALSE;
    auto* self = static_cast<PageTools*>(data);
    double steps = 0;
    switch (scroll->direction) {
        case GDK_SCROLL_UP: steps = -1; break;
        case GDK_SCROLL_DOWN: steps = 1; break;
        case GDK_SCROLL_SMOOTH:
            // A touchpad's small movements add up to a step.
            self->scrolled_ += scroll->delta_y;
            // Three movements of -0.4 add up to -1.2 and give one step in; the rest of -0.2 is
            // dropped, and a single large movement is one step as well.
            if (std::abs(self->scrolled_) >= 1) steps = std::exchange(self->scrolled_, 0);
            break;
        // Sideways scrolling with Ctrl held is swallowed without any zoom.
        default: return TRUE;
    }
    // Negative is up, away from the user, and makes the page larger.
    if (steps < 0) self->zoom_in();
    if (steps > 0) self->zoom_out();
    return TRUE;  // the page does not scroll meanwhile
}

// --- zoom

void PageTools::zoom_in() { zoom_to(zoom_step_in(webkit_web_view_get_zoom_level(view_))); }
void PageTools::zoom_out() { zoom_to(zoom_step_out(webkit_web_view_get_zoom_level(view_))); }
void PageTools::zoom_reset() { zoom_to(1.0); }

// Sets the level for the site of the last committed page, in this view and in the others showing
// it.
void PageTools::zoom_to(double level) {
    // 100 % is what a site without an entry gets, so it is stored as no entry. The exact
    // comparison holds because zoom_reset and the table of steps both give a literal 1.0.
    if (level == 1.0)
        site_zoom().erase(site_);
    else
        site_zoom()[site_] = level;
    // Every page of the site takes it at once.
    for (PageTools* tools : every_tools())
        if (tools->site_ == site_) webkit_web_view_set_zoom_level(tools->view_, level);
    show_zoom(level);
}

// Makes site_ follow the view's address and takes over that site's level. The key is the host
// alone, so http and https pages of one host share a level, as do all files under "file:".
void PageTools::apply_site_zoom() {
    site_ = Site::of(webkit_web_view_get_uri(view_)).name();
    const auto it = site_zoom().find(site_);
    const double level = it == site_zoom().end() ? 1.0 : it->second;
    if (webkit_web_view_get_zoom_level(view_) != level) webkit_web_view_set_zoom_level(view_, level);
}

void PageTools::show_zoom(double level) {
    // Rounded, not cut: 1.33 times 100 may come out just below 133 and would then read 132 %.
    const std::string text = std::to_string(static_cast<int>(std::lround(level * 100))) + " %";
    gtk_label_set_text(GTK_LABEL(zoom_label_), text.c_str());
    atk_object_set_name(gtk_widget_get_accessible(zoom_label_), text.c_str());
    // Hidden first, so that a screen reader hears each new level as it shows.
    gtk_widget_hide(zoom_label_);
    gtk_widget_show(zoom_label_);
    // Each new step starts the time afresh, so the label goes 1.5 seconds after the last one.
    if (zoom_timer_) g_source_remove(zoom_timer_);
    zoom_timer_ = after<&PageTools::hide_zoom>(kZoomShownMs, this);
}

gboolean PageTools::hide_zoom() {
    // Returning G_SOURCE_REMOVE ends this timer; an id kept beyond that would make show_zoom or
    // the destructor remove a source that no longer exists.
    zoom_timer_ = 0;
    gtk_widget_hide(zoom_label_);
    return G_SOURCE_REMOVE;
}

// --- load progress

void PageTools::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<PageTools*>(data);
    // From the commit on, the view's address is the new page's; earlier the old page would be
    // given the new site's zoom.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    self->apply_site_zoom();
    // A new page: what was found was on the one before.
    if (self->find_open()) self->close_find();
}

// Each change of the loading state first cancels the waiting timer. A load that ends after 100 ms
// thus removes it before its 150 ms are over, and the line never appears.
void PageTools::on_loading(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* self = static_cast<PageTools*>(data);
    if (self->progress_timer_) g_source_remove(std::exchange(self->progress_timer_, 0));
    if (!webkit_web_view_is_loading(view)) {
        gtk_widget_hide(self->progress_);
        return;
    }
    self->progress_timer_ = after<&PageTools::show_progress>(kProgressDelayMs, self);
}

gboolean PageTools::show_progress() {
    progress_timer_ = 0;
    // Brought up to date before it shows, so the line does not start from an old value.
    on_progress(view_, nullptr, this);
    gtk_widget_show(progress_);
    return G_SOURCE_REMOVE;
}

void PageTools::on_progress(WebKitWebView* view, GParamSpec*, gpointer self) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(static_cast<PageTools*>(self)->progress_),
                                  webkit_web_view_get_estimated_load_progress(view));
}

// --- find in page

void PageTools::open_find() {
    // Shows the bar only: its children were made visible in build(), before the bar was shut out
    // of show_all.
    gtk_widget_show(find_bar_);
    gtk_widget_grab_focus(find_entry_);  // selects the text searched for last
    // close_find ended the search but left its text in the entry, so the matches have to be found
    // and marked again.
    if (gtk_entry_get_text_length(GTK_ENTRY(find_entry_)) > 0) search();
}

// Starts afresh for the entry's text. Two requests go out: one marks the matches and moves to the
// first, the other asks for their number, and the answers arrive later in on_found, on_not_found
// and on_counted.
void PageTools::search() {
    WebKitFindController* find = webkit_web_view_get_find_controller(view_);
    const char* text = gtk_entry_get_text(GTK_ENTRY(find_entry_));
    // Cleared before the requests: on_found sets the position to 1, and takes a count, only where
    // these are still 0.
    matches_ = current_ = 0;
    not_found_ = false;
    if (!*text) {
        // An empty entry also takes the marks off the page.
        webkit_find_controller_search_finish(find);
    } else {
        webkit_find_controller_search(find, text, kFindOptions, kMostMatchesCounted);
        webkit_find_controller_count_matches(find, text, kFindOptions, kMostMatchesCounted);
    }
    show_status();
}

// With the bar closed or its entry empty there is nothing to step through, so the call opens the
// bar instead.
void PageTools::find_next() {
    if (!find_open() || gtk_entry_get_text_length(GTK_ENTRY(find_entry_)) == 0) return open_find();
    if (not_found_) return;
    webkit_find_controller_search_next(webkit_web_view_get_find_controller(view_));
    // Of 12 matches, 3 goes to 4 and 12 goes back to 1. Until a count has come matches_ is 0, and
    // the remainder must not be taken.
    if (matches_) current_ = current_ % matches_ + 1;
    show_status();
}

void PageTools::find_previous() {
    if (!find_open() || gtk_entry_get_text_length(GTK_ENTRY(find_entry_)) == 0) return open_find();
    if (not_found_) return;
    webkit_find_controller_search_previous(webkit_web_view_get_find_controller(view_));
    // The other way round: 1 of 12 goes to 12.
    if (matches_) current_ = current_ <= 1 ? matches_ : current_ - 1;
    show_status();
}

gboolean PageTools::on_find_key(GdkEventKey* key) {
    const bool enter =
        key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter || key->keyval == GDK_KEY_ISO_Enter;
    // Enter without Shift goes on to the entry, whose "activate" runs find_next.
    if (!enter || !(key->state & GDK_SHIFT_MASK)) return FALSE;
    find_previous();
    return TRUE;
}

void PageTools::close_find() {
    // Asked before the bar is hidden, since hiding it takes the focus away from the entry.
    const bool had_focus = focus_place() == FocusPlace::FindBar;
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(view_));
    gtk_widget_hide(find_bar_);
    matches_ = current_ = 0;
    not_found_ = false;
    show_status();
    // The page gets the focus only if the bar had it or nothing has it; a user typing elsewhere in
    // the window, while a new page closes the bar, is not interrupted.
    if (had_focus || !window_ || !gtk_window_get_focus(window_)) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

// Comes after a step to the next or previous match as well as after a new search, so a position
// already set is left as it is.
void PageTools::on_found(WebKitFindController*, guint count, gpointer data) {
    auto* self = static_cast<PageTools*>(data);
    self->not_found_ = false;
    if (!self->current_) self->current_ = 1;
    // G_MAXUINT is WebKit's sign for more matches than it was asked to count, not a number to
    // show; a count that is already there is kept.
    if (count && count != G_MAXUINT && !self->matches_) self->matches_ = count;
    self->show_status();
}

void PageTools::on_not_found(WebKitFindController*, gpointer data) {
    auto* self = static_cast<PageTools*>(data);
    self->not_found_ = true;
    self->matches_ = self->current_ = 0;
    self->show_status();
}

void PageTools::on_counted(WebKitFindController*, guint count, gpointer data) {
    auto* self = static_cast<PageTools*>(data);
    if (count == G_MAXUINT) return;
    self->matches_ = count;
    // With the position at 5 and a new count of 3, the status reads "3 of 3" rather than "5 of 3".
    if (self->current_ > count) self->current_ = count;
    self->show_status();
}

// Draws the find state, and has to be called after each change of it. "not found" goes before any
// numbers, and the label is empty while either the position or the count is still 0.
void PageTools::show_status() {
    std::string text;
    if (not_found_) {
        text = "not found";
    } else if (matches_ && current_) {
        text = std::to_string(current_) + " of " + std::to_string(matches_);
        if (matches_ > kMostMatchesCounted) text = std::to_string(current_) + " of more than " +
                                                   std::to_string(kMostMatchesCounted);
    }
    gtk_label_set_text(GTK_LABEL(find_status_), text.c_str());
    // The error look is taken off again on every call without a failed search, so it does not
    // outlast the text that caused it.
    GtkStyleContext* style = gtk_widget_get_style_context(find_entry_);
    if (not_found_)
        gtk_style_context_add_class(style, GTK_STYLE_CLASS_ERROR);
    else
        gtk_style_context_remove_class(style, GTK_STYLE_CLASS_ERROR);
}

}  // namespace toolkit
