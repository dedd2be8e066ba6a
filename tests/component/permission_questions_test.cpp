// A page's requests for more than it may do by itself, on the real engine: the question bar over
// the view, its answers, and what the page gets.
#include <gtest/gtest.h>

#include <memory>

#include "gtk_pump.h"
#include "http_server.h"
#include "synthetic_input.h"
#include "web_view_fixture.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::pump_until;

enum class Answer { Allow, Deny, Escape };

struct Case {
    const char* what;
    std::string script;    // asks, then puts what the page got into its title
    std::string question;  // after the host
    Answer answer;
    std::string got;       // the page's title afterwards; a leading '!' means anything but the rest
};

class PermissionQuestions : public testing_support::WebViewFixture {
protected:
    PermissionQuestions() : WebViewFixture({.width = 500, .height = 400}) {
        // The engine's own stand-ins for a camera and a microphone.
        WebKitSettings* settings = webkit_web_view_get_settings(view());
        webkit_settings_set_enable_media_stream(settings, TRUE);
        webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
    }

    void open(HttpServer& site, const std::string& path = "/") {
        HttpServer::Response page;
        page.body = "<!DOCTYPE html><html><head><title>ready</title></head><body>page</body></html>";
        site.route("/", page);
        site.route("/other", page);
        call(toolkit::web_view::Navigate, {site.url(path)});
        ASSERT_TRUE(pump_until([&] { return title() == "ready" && !loading(); }, 20s));
    }
    void run_script(const std::string& script) {
        webkit_web_view_evaluate_javascript(view(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    void press_escape() { testing_support::press_key_on(GTK_WIDGET(view()), GDK_KEY_Escape); }
    bool got(const std::string& expected) {
        return pump_until([&] {
            const auto t = title();
            if (t == "ready") return false;
            return expected[0] == '!' ? t != expected.substr(1) : t == expected;
        }, 20s);
    }
};

const std::string notifications = "Notification.requestPermission().then(p => document.title = p)";
const std::string location =
    "navigator.geolocation.getCurrentPosition(() => document.title = 'position',"
    " e => document.title = 'error ' + e.code, {timeout: 3000})";
const std::string camera_and_microphone =
    "navigator.mediaDevices.getUserMedia({video: true, audio: true})"
    ".then(s => document.title = 'tracks ' + s.getTracks().length, e => document.title = e.name)";
const std::string camera =
    "navigator.mediaDevices.getUserMedia({video: true})"
    ".then(s => document.title = 'tracks ' + s.getTracks().length, e => document.title = e.name)";

// Each case on a site of its own: asked, answered, and the answer held for the site.
TEST_F(PermissionQuestions, EachKindIsAskedAndTheAnswerHoldsForTheSite) {
    const Case cases[] = {
        {"notifications allowed", notifications, "wants to show notifications", Answer::Allow, "granted"},
        {"notifications denied", notifications, "wants to show notifications", Answer::Deny, "denied"},
        {"location allowed", location, "wants to know your location", Answer::Allow, "!error 1"},
        {"location refused with Esc", location, "wants to know your location", Answer::Escape, "error 1"},
        {"camera and microphone allowed", camera_and_microphone, "wants to use your camera and microphone",
         Answer::Allow, "tracks 2"},
        {"camera denied", camera, "wants to use your camera", Answer::Deny, "NotAllowedError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpServer site;
        open(site);
        if (HasFatalFailure()) return;
        run_script(c.script);
        ASSERT_TRUE(pump_until([&] { return bar() != nullptr; }, 20s)) << "not asked; the page got " << title();
        EXPECT_EQ(bar_text(), "127.0.0.1 " + c.question);
        EXPECT_EQ(title(), "ready") << "answered before the user";
        switch (c.answer) {
            case Answer::Allow: gtk_info_bar_response(bar(), 0); break;
            case Answer::Deny: gtk_info_bar_response(bar(), 1); break;
            case Answer::Escape: press_escape(); break;
        }
        EXPECT_TRUE(got(c.got)) << title();
        EXPECT_EQ(bar(), nullptr);
        // The same site again, on a new page: the answer holds, without a question.
        open(site, "/other");
        run_script(c.script);
        EXPECT_TRUE(got(c.got)) << "again: " << title();
        EXPECT_EQ(bar(), nullptr) << "asked again";
    }
}

// A question the user has not answered goes with its page, and is asked again on the next.
TEST_F(PermissionQuestions, AQuestionLeftOpenGoesWithItsPage) {
    HttpServer site;
    open(site);
    run_script(notifications);
    ASSERT_TRUE(pump_until([&] { return bar() != nullptr; }, 20s));
    open(site, "/other");
    EXPECT_EQ(bar(), nullptr) << "outlived its page";
    run_script(notifications);
    ASSERT_TRUE(pump_until([&] { return bar() != nullptr; }, 20s)) << "the page's leaving was taken for an answer";
    gtk_info_bar_response(bar(), 1);
    EXPECT_TRUE(got("denied"));
}

// Many requests at once make one question per kind, in the order asked.
TEST_F(PermissionQuestions, OneQuestionAtATime) {
    HttpServer site;
    open(site);
    for (int i = 0; i < 5; ++i) run_script(notifications);
    run_script(location);
    ASSERT_TRUE(pump_until([&] { return bar() != nullptr; }, 20s));
    EXPECT_EQ(bar_text(), "127.0.0.1 wants to show notifications");
    gtk_info_bar_response(bar(), 0);
    ASSERT_TRUE(pump_until([&] { return bar() != nullptr; }, 20s));
    EXPECT_EQ(bar_text(), "127.0.0.1 wants to know your location") << "the notifications asked again";
    gtk_info_bar_response(bar(), 1);
    EXPECT_TRUE(pump_until([&] { return title() == "error 1"; }, 20s)) << title();
    EXPECT_EQ(bar(), nullptr);
}

}  // namespace
