#include "web_new_windows.h"

#include <algorithm>

#include "dialogs.h"
#include "engine.h"
#include "page_view.h"

namespace toolkit {
namespace {

// What a new window takes from its opener's window, as it was when the page asked.
struct Opening {
    int width = 800;
    int height = 600;
    bool by_script = false;  // only a script can ask for a size
};

// The link whose "Open Link in New Window" the user picked from the context menu, on the view.
constexpr const char* kPickedLink = "lumarin-picked-link";
// The client area of a window its pages open, on the view: packed width and height.
constexpr const char* kWindowSize = "lumarin-new-window-size";

gboolean count_press(GtkWidget*, GdkEvent* event, gpointer) {
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_KEY_PRESS || event->type == GDK_TOUCH_BEGIN)
        ++engine().presses.made;
    return FALSE;  // the view handles it as ever
}

// One window per gesture, as the mainstream browsers do, or one click could open windows without
// end: false where this press opened one already.
bool spend_press_on_window() {
    auto& presses = engine().presses;
    if (presses.spent_on_window == presses.made) return false;
    presses.spent_on_window = presses.made;
    return true;
}

void free_opening(gpointer opening, GClosure*) { delete static_cast<Opening*>(opening); }

void show_title(WebKitWebView* view, GParamSpec*, gpointer window) {
    // Until the page has a title, its address says what the window is.
    const char* title = webkit_web_view_get_title(view);
    if (!title || !*title) title = webkit_web_view_get_uri(view);
    gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
}

void on_close(WebKitWebView* view, gpointer);

// A window for a page that the opener's page opens, its view related to the opener's: the same
// web process, settings and home page, so that window.opener and postMessage work; given all that
// the opener's view has.
GtkWidget* new_window_for(WebKitWebView* opener) {
    PageView* page = PageView::opened_from(opener);
    WebKitWebView* view = page->view();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);  // transient for nothing: a window of its own
    gtk_container_add(GTK_CONTAINER(window), page->area());  // it holds the view from here on
    page->set_owner(GTK_WINDOW(window));
    if (GtkWindow* own = window_of(GTK_WIDGET(opener))) {
        GList* icons = gtk_window_get_icon_list(own);
        gtk_window_set_icon_list(GTK_WINDOW(window), icons);
        g_list_free(icons);
    }
    g_signal_connect(view, "close", G_CALLBACK(on_close), nullptr);
    g_signal_connect(view, "notify::title", G_CALLBACK(show_title), window);
    g_signal_connect(view, "notify::uri", G_CALLBACK(show_title), window);
    return GTK_WIDGET(view);
}

// The size the opener's view gives the windows its pages open: its designed one where it has
// one, else its own window's.
void size_like_opener(WebKitWebView* opener, Opening& opening) {
    const auto packed = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(opener), kWindowSize));
    if (packed) {
        opening.width = static_cast<int>(packed >> 16);
        opening.height = static_cast<int>(packed & 0xFFFF);
        return;
    }
    if (GtkWindow* own = window_of(GTK_WIDGET(opener))) gtk_window_get_size(own, &opening.width, &opening.height);
}

// No larger than the screen can show, and not so small that the user misses it.
void show_window(GtkWindow* window, int width, int height) {
    GdkRectangle screen{0, 0, width, height};
    if (GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default()))
        gdk_monitor_get_workarea(monitor, &screen);
    width = std::clamp(width, std::min(100, screen.width), screen.width);
    height = std::clamp(height, std::min(100, screen.height), screen.height);
    gtk_window_set_default_size(window, width, height);
    gtk_widget_show_all(GTK_WIDGET(window));
}

void on_ready_to_show(WebKitWebView* view, gpointer data) {
    const auto* opening = static_cast<const Opening*>(data);
    GtkWindow* window = window_of(GTK_WIDGET(view));
    if (!window) return;
    GdkRectangle asked{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
    // For a script the engine has put the size it asked for over the opener window's; for a link
    // it gives its smallest window, which nobody asked for.
    const bool sized = opening->by_script && asked.width > 0 && asked.height > 0;
    show_window(window, sized ? asked.width : opening->width, sized ? asked.height : opening->height);
}

void on_close(WebKitWebView* view, gpointer) {
    if (GtkWindow* window = window_of(GTK_WIDGET(view))) gtk_widget_destroy(GTK_WIDGET(window));
}

GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction* action, gpointer) {
    // Whatever way the page took, no gesture, no window; and one window for each.
    gchar* picked = static_cast<gchar*>(g_object_steal_data(G_OBJECT(opener), kPickedLink));
    const char* requested = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool from_menu = picked && requested && g_strcmp0(picked, requested) == 0;
    g_free(picked);
    if (!from_menu) {
        if (!webkit_navigation_action_is_user_gesture(action) || !spend_press_on_window()) return nullptr;
    }
    auto* view = WEBKIT_WEB_VIEW(new_window_for(opener));
    auto* opening = new Opening;
    opening->by_script =
        !from_menu && webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER;
    size_like_opener(opener, *opening);
    g_signal_connect_data(view, "ready-to-show", G_CALLBACK(on_ready_to_show), opening, free_opening,
                          GConnectFlags(0));
    return GTK_WIDGET(view);
}

// A link the user asked to open in a window of its own: the middle button, or Ctrl or Shift with
// the first.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) return FALSE;
    const guint button = webkit_navigation_action_get_mouse_button(action);
    const guint modifiers = webkit_navigation_action_get_modifiers(action);
    if (button != 2 && !(button == 1 && (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)))) return FALSE;
    // A page's own click, or a second window for one press, is no asking.
    if (!webkit_navigation_action_is_user_gesture(action) || !spend_press_on_window()) return FALSE;
    webkit_policy_decision_ignore(decision);
    auto* opened = WEBKIT_WEB_VIEW(new_window_for(view));
    Opening opening;
    size_like_opener(view, opening);
    webkit_web_view_load_request(opened, webkit_navigation_action_get_request(action));
    show_window(window_of(GTK_WIDGET(opened)), opening.width, opening.height);
    return TRUE;
}

void on_open_link_picked(GSimpleAction* action, GVariant*, gpointer view) {
    const auto* link = static_cast<const char*>(g_object_get_data(G_OBJECT(action), kPickedLink));
    g_object_set_data_full(G_OBJECT(view), kPickedLink, g_strdup(link), g_free);
}

// The engine reports the window that the context menu's "Open Link in New Window" opens as asked
// for by no gesture: the pick itself, which no page can make, stands for it.
gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                         gpointer) {
    const char* link = webkit_hit_test_result_get_link_uri(hit);
    if (!link) return FALSE;
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
        if (webkit_context_menu_item_get_stock_action(item) != WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW)
            continue;
        GAction* action = webkit_context_menu_item_get_gaction(item);
        if (!G_IS_SIMPLE_ACTION(action)) continue;
        g_object_set_data_full(G_OBJECT(action), kPickedLink, g_strdup(link), g_free);
        g_signal_connect_object(action, "activate", G_CALLBACK(on_open_link_picked), view, GConnectFlags(0));
    }
    return FALSE;
}

}  // namespace

void set_new_window_size(WebKitWebView* view, int width, int height) {
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
    g_object_set_data(G_OBJECT(view), kWindowSize,
                      GUINT_TO_POINTER((static_cast<guint>(width) << 16) | static_cast<guint>(height)));
}

void open_new_windows_from(WebKitWebView* view) {
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "event", G_CALLBACK(count_press), nullptr);
}

}  // namespace toolkit
