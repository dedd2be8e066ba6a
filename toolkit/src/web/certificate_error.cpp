#include "certificate_error.h"

#define GCR_API_SUBJECT_TO_CHANGE
#include <gcr/gcr.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "notice_html.h"
#include "page_question.h"
#include "page_site.h"
#include "view_state.h"

namespace toolkit {
namespace {

// The notice's own links: unguessable, so that no page can follow one for the user.
constexpr const char* kScheme = "lumarin-certificate";

// The certificate a load of the view was refused for; lives as long as the view.
struct Refused {
    GtkWidget* view = nullptr;
    std::string uri;
    std::string host;
    GTlsCertificate* certificate = nullptr;
    GTlsCertificateFlags errors = GTlsCertificateFlags(0);
    std::string token;  // of the notice shown for it
    bool way_on = false;
    GtkWidget* viewer = nullptr;
    // The engine's cancel of a load, below: the address loaded once more, until a page comes.
    std::string reloaded;
    guint reload = 0;

    ~Refused() {
        forget();
        if (reload) g_source_remove(reload);
    }

    // Without a token and a certificate, on_decide_policy() acts on none of the old notice's
    // links. The address and the host stay until the next refusal overwrites them.
    void forget() {
        if (viewer) gtk_widget_destroy(viewer);  // its destroy handler clears it
        g_clear_object(&certificate);
        token.clear();
    }
};

// The flags are bits that can come together: EXPIRED with BAD_IDENTITY gives two lines. The list
// is never empty, since flags that match no test still get the last line.
std::vector<std::string> problems(GTlsCertificateFlags errors, const std::string& host) {
    std::vector<std::string> said;
    if (errors & G_TLS_CERTIFICATE_UNKNOWN_CA) said.push_back("It is not issued by an authority that this system trusts.");
    if (errors & G_TLS_CERTIFICATE_BAD_IDENTITY) said.push_back("It is issued for another name than " + host + ".");
    if (errors & G_TLS_CERTIFICATE_NOT_ACTIVATED) said.push_back("It is not valid yet.");
    if (errors & G_TLS_CERTIFICATE_EXPIRED) said.push_back("It has expired.");
    if (errors & G_TLS_CERTIFICATE_REVOKED) said.push_back("It has been revoked by its issuer.");
    if (errors & G_TLS_CERTIFICATE_INSECURE) said.push_back("It uses an insecure algorithm.");
    if (said.empty() || (errors & G_TLS_CERTIFICATE_GENERIC_ERROR)) said.push_back("It could not be checked.");
    return said;
}

// The address is built from scheme, token and action, the form that on_decide_policy() takes
// apart, so the two must change together. Only text is escaped; kind and action go in as they are
// and have to be plain words.
std::string link(const Refused& r, const char* action, const std::string& text, const char* kind = "button") {
    return "<a class=\"" + std::string(kind) + "\" href=\"" + std::string(kScheme) + "://" + r.token + "/" + action + "\">" +
           escape_html(text) + "</a>";
}

void show_notice(Refused& r) {
    // Made before the links, since link() writes it into their addresses. A new one for each
    // notice leaves the links of an earlier notice without effect.
    gchar* token = g_uuid_string_random();
    r.token = token;
    g_free(token);
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Certificate not trusted</title><style>"
        "body{font-family:sans-serif;margin:3em;color:#333;background:#eeeeec;max-width:48em}"
        ".button{display:inline-block;margin:0 .6em .6em 0;padding:.45em 1em;border:1px solid #999;"
        "border-radius:4px;background:#fff;color:#222;text-decoration:none}"
        ".button:focus{outline:2px solid #3584e4}.risk{color:#a51d2d}"
        "</style></head><body><h1>This connection is not secure</h1><p>The certificate that " +
        escape_html(r.host) + " gave to prove who it is could not be trusted:</p><ul>";
    for (const auto& problem : problems(r.errors, r.host)) html += "<li>" + escape_html(problem) + "</li>";
    html += "</ul><p>Someone may be trying to read or change what you send to it and what it sends back.</p><p>" +
            link(r, "view", "View Certificate") + link(r, "back", "Go Back") + "</p>";
    // Without a way on, the notice says why: the revocation if that flag is set, else the host's
    // strict policy, the other condition for which on_policies() clears way_on.
    if (r.way_on)
        html += "<p>" + link(r, "continue", "Continue to " + r.host + " (not recommended)", "button risk") + "</p>";
    else
        html += "<p>" + std::string(r.errors & G_TLS_CERTIFICATE_REVOKED
                                        ? "A revoked certificate cannot be accepted."
                                        : escape_html(r.host) + " accepts secure connections only.") +
                "</p>";
    html += "</body></html>";
    // In place of the page, so that a reload tries that page again.
    webkit_web_view_load_alternate_html(WEBKIT_WEB_VIEW(r.view), html.c_str(), r.uri.c_str(), nullptr);
}

// A date the certificate does not give comes as null and shows as an empty field.
std::string time_text(GDateTime* time) {
    if (!time) return "";
    gchar* text = g_date_time_format(time, "%Y-%m-%d %H:%M:%S UTC");
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

void on_viewer_destroy(GtkWidget*, Refused* r) { r->viewer = nullptr; }

void view_certificate(Refused& r) {
    // One dialog per view: following the link again raises the one that is open.
    if (r.viewer) {
        gtk_window_present(GTK_WINDOW(r.viewer));
        return;
    }
    GByteArray* der = nullptr;
    // This hands over a reference to the encoded bytes, given back below once the fingerprint and
    // the certificate for the details have been made from them.
    g_object_get(r.certificate, "certificate", &der, nullptr);
    if (!der) return;
    GtkWidget* viewer = gtk_dialog_new_with_buttons(("Certificate of " + r.host).c_str(), nullptr,
                                                    GTK_DIALOG_DESTROY_WITH_PARENT, "Close", GTK_RESPONSE_CLOSE,
                                                    nullptr);
    gtk_window_set_default_size(GTK_WINDOW(viewer), 560, 520);
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    g_object_set(grid, "margin", 12, nullptr);
    gchar* subject = g_tls_certificate_get_subject_name(r.certificate);
    gchar* issuer = g_tls_certificate_get_issuer_name(r.certificate);
    GDateTime* from = g_tls_certificate_get_not_valid_before(r.certificate);
    GDateTime* until = g_tls_certificate_get_not_valid_after(r.certificate);
    gchar* sha256 = g_compute_checksum_for_data(G_CHECKSUM_SHA256, der->data, der->len);
    std::string fingerprint;
    // The checksum is 64 hexadecimal digits, taken in pairs with a colon before each pair but the
    // first: 0aff becomes 0A:FF. The even length keeps i + 1 within the text.
    for (std::size_t i = 0; sha256[i]; i += 2) {
        if (i) fingerprint += ':';
        fingerprint += g_ascii_toupper(sha256[i]);
        fingerprint += g_ascii_toupper(sha256[i + 1]);
    }
    const std::pair<const char*, std::string> rows[] = {
        {"Subject", subject ? subject : ""},   {"Issuer", issuer ? issuer : ""},
        {"Valid from", time_text(from)},        {"Valid until", time_text(until)},
        {"SHA-256 fingerprint", fingerprint},
    };
    int row = 0;
    for (const auto& [name, value] : rows) {
        GtkWidget* key = gtk_label_new(name);
        gtk_widget_set_halign(key, GTK_ALIGN_END);
        gtk_widget_set_valign(key, GTK_ALIGN_START);
        GtkWidget* text = gtk_label_new(value.c_str());  // plain text: the certificate's own words
        gtk_label_set_selectable(GTK_LABEL(text), TRUE);
        gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(text), PANGO_WRAP_WORD_CHAR);
        gtk_label_set_xalign(GTK_LABEL(text), 0);
        gtk_label_set_width_chars(GTK_LABEL(text), 48);  // wrapped lines of a sensible width
        gtk_widget_set_hexpand(text, TRUE);
        // Tells assistive technologies which name belongs to this value; the grid only shows it by
        // position.
        atk_object_add_relationship(gtk_widget_get_accessible(text), ATK_RELATION_LABELLED_BY,
                                    gtk_widget_get_accessible(key));
        gtk_grid_attach(GTK_GRID(grid), key, 0, row, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), text, 1, row++, 1, 1);
    }
    g_free(subject);
    g_free(issuer);
    if (from) g_date_time_unref(from);
    if (until) g_date_time_unref(until);
    g_free(sha256);
    // Everything else the certificate says, as the desktop shows certificates.
    GcrCertificate* gcr = gcr_simple_certificate_new(der->data, der->len);
    g_byte_array_unref(der);
    GtkWidget* details = GTK_WIDGET(gcr_certificate_widget_new(gcr));
    g_object_unref(gcr);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), 240);
    gtk_container_add(GTK_CONTAINER(scrolled), details);
    // The loop has left row at 5, the first free one; the details span both columns there.
    gtk_grid_attach(GTK_GRID(grid), scrolled, 0, row, 2, 1);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(viewer))), grid, TRUE, TRUE, 0);
    place_page_question(viewer, r.view);
    r.viewer = viewer;
    g_signal_connect(viewer, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    // The handler may use the record because forget(), which its destructor calls, destroys the
    // dialog first.
    g_signal_connect(viewer, "destroy", G_CALLBACK(on_viewer_destroy), &r);
    gtk_widget_show_all(viewer);
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          Refused* r) {
    // FALSE leaves the decision to other handlers and the engine; TRUE says that it has been made
    // here.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Case is ignored, as it is in URI schemes; the full prefix with the token is compared exactly
    // below.
    if (!uri || g_ascii_strncasecmp(uri, kScheme, strlen(kScheme)) != 0) return FALSE;
    // Decided before the checks, so that an address of this scheme is never loaded, even when its
    // link is not acted on.
    webkit_policy_decision_ignore(decision);
    // Only the user, on the notice that is shown.
    const std::string prefix = std::string(kScheme) + "://" + r->token + "/";
    // With an empty token the prefix would match an address with nothing between the slashes, so
    // that case is ruled out first.
    if (r->token.empty() || !r->certificate || !webkit_navigation_action_is_user_gesture(action) ||
        std::string(uri).rfind(prefix, 0) != 0)
        return TRUE;
    const std::string what = std::string(uri).substr(prefix.size());
    if (what == "view") {
        view_certificate(*r);
    } else if (what == "back") {
        // A view with no earlier page gets a blank one, so that the notice goes away in either
        // case.
        if (webkit_web_view_can_go_back(view))
            webkit_web_view_go_back(view);
        else
            webkit_web_view_load_uri(view, "about:blank");
    } else if (what == "continue" && r->way_on) {
        // The exception covers this certificate for this host only. It has to be in place before
        // the load below, which would otherwise be refused again.
        webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view), r->certificate,
                                                          r->host.c_str());
        const std::string address = r->uri;
        // Closes an open certificate dialog and ends the notice's links before the page is tried
        // again.
        r->forget();
        webkit_web_view_load_uri(view, address.c_str());
    }
    return TRUE;
}

// Whether the engine's data hold a strict transport security policy for host or a domain above it.
bool strict(GList* data, const std::string& host) {
    for (GList* l = data; l; l = l->next) {
        const std::string name = webkit_website_data_get_name(static_cast<WebKitWebsiteData*>(l->data));
        if (host == name || (host.size() > name.size() && host.compare(host.size() - name.size(), name.size(), name) == 0 &&
                             host[host.size() - name.size() - 1] == '.'))
            return true;
    }
    return false;
}

struct Asking {
    WebKitWebView* view;  // a reference, for as long as the engine takes to answer
    std::string uri;
};

void on_policies(GObject* manager, GAsyncResult* result, gpointer data) {
    auto* asking = static_cast<Asking*>(data);
    GList* policies = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
    auto* r = state_of<Refused>(asking->view);
    // Not over a page the user has gone on to meanwhile.
    if (r && r->certificate && r->uri == asking->uri && !webkit_web_view_is_loading(asking->view)) {
        r->way_on = !(r->errors & G_TLS_CERTIFICATE_REVOKED) && !strict(policies, r->host);
        show_notice(*r);
    }
    g_list_free_full(policies, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
    g_object_unref(asking->view);
    delete asking;
}

gboolean on_tls_errors(WebKitWebView* view, const char* uri, GTlsCertificate* certificate, GTlsCertificateFlags errors,
                       Refused* r) {
    r->forget();
    r->uri = uri ? uri : "";
    r->host = Site::of(uri).host;
    r->certificate = G_TLS_CERTIFICATE(g_object_ref(certificate));
    r->errors = errors;
    webkit_website_data_manager_fetch(webkit_web_view_get_website_data_manager(view), WEBKIT_WEBSITE_DATA_HSTS_CACHE,
                                      nullptr, on_policies, new Asking{WEBKIT_WEB_VIEW(g_object_ref(view)), r->uri});
    return TRUE;  // the notice comes once the engine has said whether the host has such a policy
}

// The engine's fault: a main-frame load of an https address whose certificate it cannot trust
// now and then fails with GIO's "Operation was cancelled" instead of the certificate error, and
// its error page stands where the notice belongs (about one load in thirty on a busy machine; the
// program loads the address once, so the cancel is the network process's own). The user's Stop or
// new address, and a page's own navigation, fail a load with the engine's cancelled error instead,
// in its own domain: this one is loaded once more, unless another load started meanwhile.
// Certificates.AcceptedForTheRunOnlyAndRefusedAgainInANewRun fails without it.
gboolean reload_cancelled(gpointer data) {
    auto* r = static_cast<Refused*>(data);
    r->reload = 0;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(r->view), r->reloaded.c_str());
    return G_SOURCE_REMOVE;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, Refused* r) {
    if (!uri || !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) || r->reloaded == uri || r->reload)
        return FALSE;
    r->reloaded = uri;
    // Once the engine is done with the failed load; a load started before then goes first.
    r->reload = g_idle_add(reload_cancelled, r);
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, Refused* r) {
    if (event == WEBKIT_LOAD_STARTED && r->reload) g_source_remove(std::exchange(r->reload, 0));
    if (event == WEBKIT_LOAD_COMMITTED) r->reloaded.clear();
}


}  // namespace

void explain_certificate_errors(WebKitWebView* view) {
    auto* r = &attach_state<Refused>(view);
    r->view = GTK_WIDGET(view);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), r);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), r);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), r);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), r);
}

}  // namespace toolkit
