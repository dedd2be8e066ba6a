#include "permission_questions.h"

#include <map>
#include <string>
#include <vector>

#include "engine.h"
#include "page_site.h"
#include "question_bar.h"

namespace toolkit {
namespace {

// What the user answered, by site and kind, and the requests of the same site and kind waiting for
// the one question already put: the engine's answers for the run.
std::map<std::string, bool>& answers() { return engine().answers.permissions; }
std::map<std::string, std::vector<WebKitPermissionRequest*>>& waiting() { return engine().answers.permission_requests; }

struct Kind {
    std::string name;  // the key of the answer
    std::string wants;  // what the page wants, after its host
};

// Null where no question is put: the request is refused, or granted, outright.
bool kind_of(WebKitPermissionRequest* request, Kind& kind) {
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        kind = {"location", "wants to know your location"};
    } else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
        kind = {"notifications", "wants to show notifications"};
    } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        const bool audio = webkit_user_media_permission_is_for_audio_device(media);
        const bool video = webkit_user_media_permission_is_for_video_device(media);
        if (webkit_user_media_permission_is_for_display_device(media))
            kind = {"screen", "wants to share your screen"};
        else if (audio && video)
            kind = {"camera+microphone", "wants to use your camera and microphone"};
        else if (video)
            kind = {"camera", "wants to use your camera"};
        else
            kind = {"microphone", "wants to use your microphone"};
    } else if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
        kind = {"clipboard", "wants to read the clipboard"};
    } else if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) {
        kind = {"pointer", "wants to hide and lock the pointer"};
    } else if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) {
        auto* access = WEBKIT_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request);
        const char* embedded = webkit_website_data_access_permission_request_get_requesting_domain(access);
        kind = {std::string("storage ") + (embedded ? embedded : ""),
                std::string("wants to let ") + (embedded ? embedded : "an embedded site") +
                    " use its cookies and site data here"};
    } else {
        return false;  // encrypted media among them: this engine has no module for it
    }
    return true;
}

void settle(const std::string& key, bool allow) {
    auto requests = std::move(waiting()[key]);
    waiting().erase(key);
    for (auto* request : requests) {
        if (allow)
            webkit_permission_request_allow(request);
        else
            webkit_permission_request_deny(request);
        g_object_unref(request);
    }
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    const Site site = Site::of(webkit_web_view_get_uri(view));
    if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
        // The names of the devices, for a site already let use one.
        const bool known = answers()[site.origin() + "|camera"] || answers()[site.origin() + "|microphone"] ||
                           answers()[site.origin() + "|camera+microphone"];
        known ? webkit_permission_request_allow(request) : webkit_permission_request_deny(request);
        return TRUE;
    }
    Kind kind;
    if (!site.has_host() || !kind_of(request, kind)) {
        webkit_permission_request_deny(request);
        return TRUE;
    }
    const std::string key = site.origin() + "|" + kind.name;
    if (const auto answer = answers().find(key); answer != answers().end()) {
        answer->second ? webkit_permission_request_allow(request) : webkit_permission_request_deny(request);
        return TRUE;
    }
    auto& queued = waiting()[key];
    queued.push_back(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)));
    if (queued.size() > 1) return TRUE;  // asked already: one answer for all of them
    Question q;
    q.text = site.host + " " + kind.wants;
    q.buttons = {"Allow", "Deny"};
    q.refusal = 1;
    q.answered = [key](int answer, bool) {
        if (answer != kGone) answers()[key] = answer == 0;
        settle(key, answer == 0);
    };
    ask_in_bar(view, std::move(q));
    return TRUE;
}

}  // namespace

void ask_before_permissions(WebKitWebView* view) {
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

}  // namespace toolkit
