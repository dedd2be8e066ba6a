#include "dropped_files.h"

#include <string>
#include <vector>

namespace toolkit {
namespace {

constexpr const char* kUris = "lumarin-dropped-uris";
constexpr const char* kWorld = "lumarin-drops";

// The engine hands a page no dropped files of its own, so the files are given to the page from
// here: read by this process, rebuilt as File objects, and dropped where the pointer let go.
// Run in a world of our own so that the page cannot change what the script relies on.
constexpr const char* kDrop = R"JS((function(x, y, files) {
  const made = files.map(f => {
    const bytes = Uint8Array.from(atob(f.data), c => c.charCodeAt(0));
    return new File([bytes], f.name, {type: f.type, lastModified: f.modified});
  });
  const target = document.elementFromPoint(x, y);
  if (!target) return 'none';
  const carry = () => { const t = new DataTransfer(); made.forEach(f => t.items.add(f)); return t; };
  const fire = (type, transfer) => {
    const event = new DragEvent(type, {bubbles: true, cancelable: true, composed: true,
                                       clientX: x, clientY: y, dataTransfer: transfer});
    target.dispatchEvent(event);
    return event.defaultPrevented;
  };
  fire('dragenter', carry());
  if (fire('dragover', carry())) { fire('drop', carry()); return 'page'; }
  let input = target.closest('input[type=file]');
  if (!input && target.closest('label')) input = target.closest('label').control;
  if (!input || input.type !== 'file' || input.disabled) { fire('dragleave', carry()); return 'none'; }
  const given = new DataTransfer();
  (input.multiple ? made : made.slice(0, 1)).forEach(f => given.items.add(f));
  input.files = given.files;
  input.dispatchEvent(new Event('input', {bubbles: true, composed: true}));
  input.dispatchEvent(new Event('change', {bubbles: true}));
  return 'input';
}))JS";

struct Drop {
    WebKitWebView* view;
    std::string first_uri;
};

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f || c >= 0x80) {
            // Bytes beyond ASCII pass as they are (the text is UTF-8); controls are escaped.
            if (c >= 0x80) {
                out += static_cast<char>(c);
                continue;
            }
            char buf[8];
            g_snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The files of a list of addresses, as the script takes them; empty unless every one is a
// readable local file.
std::string files_of(const std::vector<std::string>& uris) {
    // Read whole, here and again in the page: past this, left to the engine rather than risk the
    // memory of both processes on one drop.
    constexpr goffset kMostBytes = 64 * 1024 * 1024;
    goffset total = 0;
    std::string list = "[";
    for (const auto& uri : uris) {
        GFile* file = g_file_new_for_uri(uri.c_str());
        gchar* path = g_file_get_path(file);
        GFileInfo* info = g_file_query_info(file, "standard::*,time::modified", G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
        gchar* contents = nullptr;
        gsize length = 0;
        if (info) total += g_file_info_get_size(info);
        const bool read = path && info && g_file_info_get_file_type(info) == G_FILE_TYPE_REGULAR &&
                          total <= kMostBytes && g_file_get_contents(path, &contents, &length, nullptr);
        if (read) {
            gchar* data = g_base64_encode(reinterpret_cast<const guchar*>(contents), length);
            gchar* name = g_filename_display_basename(path);
            const char* guessed = g_file_info_get_content_type(info);
            gchar* type = guessed ? g_content_type_get_mime_type(guessed) : nullptr;
            if (list.size() > 1) list += ",";
            list += "{\"name\":" + json_string(name) + ",\"type\":" +
                    json_string(type && g_strcmp0(type, "application/octet-stream") ? type : "") +
                    ",\"modified\":" +
                    std::to_string(g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_TIME_MODIFIED) * 1000) +
                    ",\"data\":\"" + data + "\"}";
            g_free(type);
            g_free(name);
            g_free(data);
        }
        g_free(contents);
        if (info) g_object_unref(info);
        g_free(path);
        g_object_unref(file);
        if (!read) return {};
    }
    return list + "]";
}

std::vector<std::string> stashed_uris(GdkDragContext* context) {
    std::vector<std::string> uris;
    if (auto** list = static_cast<gchar**>(g_object_get_data(G_OBJECT(context), kUris)))
        for (gchar** u = list; *u; ++u) uris.emplace_back(*u);
    return uris;
}

void on_data_received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, gpointer) {
    gchar** uris = gtk_selection_data_get_uris(data);
    if (uris) g_object_set_data_full(G_OBJECT(context), kUris, uris, reinterpret_cast<GDestroyNotify>(g_strfreev));
}

void on_dropped(GObject* view, GAsyncResult* result, gpointer data) {
    Drop* drop = static_cast<Drop*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    gchar* where = value ? jsc_value_to_string(value) : nullptr;
    // Where the page takes no files, the first opens in the view, as a drop of it always did.
    if (!value || g_strcmp0(where, "none") == 0) webkit_web_view_load_uri(drop->view, drop->first_uri.c_str());
    g_free(where);
    if (value) g_object_unref(value);
    g_clear_error(&error);
    g_object_unref(drop->view);
    delete drop;
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
    // A drag that starts in a page is the engine's own business: its address list is the page's
    // to write, so it is never read as files.
    GtkWidget* source = gtk_drag_get_source_widget(context);
    if (source && WEBKIT_IS_WEB_VIEW(source)) return FALSE;
    const auto uris = stashed_uris(context);
    if (uris.empty()) return FALSE;
    for (const auto& uri : uris)
        if (!g_str_has_prefix(uri.c_str(), "file:")) return FALSE;
    const std::string files = files_of(uris);
    if (files.empty()) return FALSE;
    gtk_drag_finish(context, TRUE, FALSE, time);
    auto* view = WEBKIT_WEB_VIEW(widget);
    const double zoom = webkit_web_view_get_zoom_level(view);
    const std::string script = std::string(kDrop) + "(" + std::to_string(x / zoom) + "," + std::to_string(y / zoom) +
                               "," + files + ")";
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), kWorld, nullptr,
                                        nullptr, on_dropped, new Drop{WEBKIT_WEB_VIEW(g_object_ref(view)), uris[0]});
    return TRUE;
}

}  // namespace

void take_dropped_files(WebKitWebView* view) {
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), nullptr);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);
}

}  // namespace toolkit
