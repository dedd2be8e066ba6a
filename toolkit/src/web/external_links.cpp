/*
 * Takes over navigations and new-window requests whose scheme the engine does not load, and hands
 * their addresses to the desktop's default application for that scheme. The policy handler sorts
 * by scheme, drops the navigation, and goes on only for a user gesture or an address just typed.
 * From there the link is launched at once if its site and scheme have a standing permission,
 * otherwise after a question in the view's bar. Those permissions live in the process-wide engine,
 * so every view shares them.
 */
#include "external_links.h"

#include <set>
#include <string>

#include "dialogs.h"
#include "engine.h"
#include "page_site.h"
#include "question_bar.h"

namespace toolkit {
namespace {

// The schemes the engine loads itself, and the program's own for its notices' links.
bool engine_scheme(const std::string& scheme) {
    static const std::set<std::string> own = {"http", "https", "file", "data", "about", "blob"};
    // rfind with position 0 can match only at the start: "lumarin-x" gives 0 and is ours,
    // "x-lumarin-" gives npos and is not.
    return own.count(scheme) > 0 || scheme.rfind("lumarin-", 0) == 0;
}

constexpr const char* kTyped = "lumarin-typed-address";

// Sites and schemes the user chose "Always for this site" for, until the program ends.
std::set<std::string>& always() { return engine().answers.always_open; }

void launch(GAppInfo* app, const std::string& uri, GtkWidget* near) {
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gtk_widget_get_display(near));
    // A one-element list on the stack, borrowing the string's buffer: the call only reads it, so
    // nothing here is freed.
    GList uris{const_cast<char*>(uri.c_str()), nullptr, nullptr};
    GError* error = nullptr;
    if (!g_app_info_launch_uris(app, &uris, G_APP_LAUNCH_CONTEXT(context), &error)) {
        show_message(window_of(near), {.type = GTK_MESSAGE_ERROR,
                                       .title = g_get_application_name(),
                                       .text = std::string(g_app_info_get_display_name(app)) + " did not open the link.",
                                       .detail = error->message});
        g_error_free(error);
    }
    g_object_unref(context);
}

void follow(WebKitWebView* view, const std::string& uri, const std::string& scheme) {
    GAppInfo* app = g_app_info_get_default_for_uri_scheme(scheme.c_str());
    if (!app) {
        show_message(window_of(GTK_WIDGET(view)),
                     {.type = GTK_MESSAGE_INFO,
                      .title = g_get_application_name(),
                      .text = "No application is set to open \"" + scheme + "\" links.",
                      .detail = "The link was not opened."});
        return;
    }
    const Site site = Site::of(webkit_web_view_get_uri(view));
    // Built before the question goes up, so that a lasting yes is stored for the page that asked,
    // even if the view has moved on by the time of the answer.
    const std::string key = site.origin() + "|" + scheme;
    if (always().count(key)) {
        launch(app, uri, GTK_WIDGET(view));
        g_object_unref(app);
        return;
    }
    Question q;
    q.text = std::string("Open this link with ") + g_app_info_get_display_name(app) + "?";
    q.buttons = {"Open", "Cancel"};
    q.refusal = 1;
    q.check = "Always for this site";
    // The answer may come long after this function returns: the view's extra reference and the one
    // on the application are held until then, and released only in the callback, whichever button
    // was chosen.
    g_object_ref(view);
    q.answered = [app, uri, key, view](int answer, bool checked) {
        if (answer == 0) {
            if (checked) always().insert(key);
            launch(app, uri, GTK_WIDGET(view));
        }
        g_object_unref(app);
        g_object_unref(view);
    };
    ask_in_bar(view, std::move(q));
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    gchar* scheme = uri ? g_uri_parse_scheme(uri) : nullptr;
    if (!scheme) return FALSE;
    // Schemes ignore case: "MAILTO:" must find the same application and the same stored permission
    // as "mailto:".
    gchar* lower = g_ascii_strdown(scheme, -1);
    const std::string name = lower;
    g_free(lower);
    g_free(scheme);
    if (engine_scheme(name)) return FALSE;
    // Typed by the user: where no application takes it, the engine's error page says so.
    gchar* typed = static_cast<gchar*>(g_object_steal_data(G_OBJECT(view), kTyped));
    const bool by_user = typed && g_strcmp0(typed, uri) == 0;
    g_free(typed);
    if (by_user) {
        GAppInfo* app = g_app_info_get_default_for_uri_scheme(name.c_str());
        if (!app) return FALSE;
        g_object_unref(app);
    }
    webkit_policy_decision_ignore(decision);  // the page stays as it was
    // Only for the user's own click or key, and for a frame of the page as for the page.
    if (by_user || webkit_navigation_action_is_user_gesture(action)) follow(view, uri, name);
    return TRUE;
}

}  // namespace

void address_typed(WebKitWebView* view, const std::string& address) {
    g_object_set_data_full(G_OBJECT(view), kTyped, g_strdup(address.c_str()), g_free);
}

void open_other_links_elsewhere(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace toolkit
