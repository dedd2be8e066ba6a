// Links for other programs, on the real engine, with a mail handler of the test's own registered
// on the desktop as GIO finds it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "gtk_pump.h"
#include "http_server.h"
#include "read_text.h"
#include "web_view_fixture.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::pump_until;
namespace fs = std::filesystem;

// The desktop's folders, the test's own, before anything of GIO reads them: a handler for mailto:
// that writes the address it was given into a file.
struct Desktop {
    fs::path root;
    fs::path launched;
    // Builds a data and a config folder and points the XDG variables at them. GLib reads these
    // variables once and keeps the result, so they must be set before its first lookup.
    Desktop() {
        gchar* made = g_dir_make_tmp("lumarin-desktop-XXXXXX", nullptr);
        root = made;
        g_free(made);
        launched = root / "launched";
        fs::create_directories(root / "data/applications");
        fs::create_directories(root / "config");
        const fs::path handler = root / "handler";
        // Appends one line for each launch, so opening the same address twice leaves two lines and
        // repeats can be counted.
        std::ofstream(handler) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << launched.string() << "'\n";
        ::chmod(handler.c_str(), 0755);
        // %u becomes the address, which the script receives as $1. The Name given here is what the
        // question in the bar shows.
        std::ofstream(root / "data/applications/lumarin-test-mail.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test Mail\nExec=" << handler.string()
            << " %u\nMimeType=x-scheme-handler/mailto;\n";
        std::ofstream(root / "config/mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/mailto=lumarin-test-mail.desktop\n";
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    ~Desktop() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // The file appears with the first launch; until then the answer is an empty string.
    std::string launches() const { return fs::exists(launched) ? testing_support::read_text(launched) : ""; }
};
// Built before main, and so before any test starts GTK or the engine. One folder serves the whole
// run, so launches add up from test to test.
const Desktop desktop;

class ExternalLinks : public testing_support::WebViewFixture {
protected:
    ExternalLinks() : WebViewFixture({.width = 500, .height = 400}) {}
    void TearDown() override {
        // The loop's condition also frees the list: once w is null, the comma expression frees it
        // and yields false. The list is a copy of GTK's own, so destroying a window does not
        // disturb the walk. A message box left open would otherwise be found by the next test.
        for (GList* all = gtk_window_list_toplevels(), *w = all; w || (g_list_free(all), false); w = w->next)
            if (GTK_IS_MESSAGE_DIALOG(w->data)) gtk_widget_destroy(GTK_WIDGET(w->data));
    }
    // A page whose whole area is the link, and which follows it by itself when told.
    void open(const std::string& link, bool by_itself = false) {
        // With by_itself set, a script follows the link from a timer, so no click or key press
        // stands behind the navigation.
        HttpServer::Response page;
        page.body = "<!DOCTYPE html><html><head><title>ready</title><style>a{display:block;height:100vh}</style>"
                    "</head><body><a href=\"" + link + "\">link</a>" +
                    (by_itself ? "<script>setTimeout(() => location.href = '" + link + "', 0)</script>" : "") +
                    "</body></html>";
        server.route("/", page);
        call(toolkit::web_view::Navigate, {server.url("/")});
        ASSERT_TRUE(pump_until([&] { return title() == "ready" && !loading(); }, 20s));
    }
    // The link is a block as tall as the view, so this point, well inside the body's margin, falls
    // on it.
    void click_link() { click(50, 50); }
};

TEST_F(ExternalLinks, AClickedMailLinkOpensTheMailProgramOnceTheUserSaysSo) {
    struct Case {
        const char* what;
        int answer;  // the bar's: 0 Open, 1 Cancel
        bool always;
        std::string launched;  // every address the handler was given so far
    };
    // The order matters: the handler's file is never emptied, so each case expects the lines of
    // those before it plus its own. Cancel adds none, the first Open makes one line and the second
    // makes two.
    const Case cases[] = {
        {"cancelled", 1, false, ""},
        {"opened", 0, false, "mailto:someone@example.org\n"},
        {"opened, always for this site", 0, true, "mailto:someone@example.org\nmailto:someone@example.org\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open("mailto:someone@example.org");
        click_link();
        ASSERT_TRUE(pump_until([&] { return bar() != nullptr; }, 20s)) << "not asked";
        EXPECT_EQ(bar_text(), "Open this link with Test Mail?");
        // The box has to be ticked before the answer is sent, as the answer is what ends the
        // question.
        if (c.always) {
            GtkWidget* content = gtk_info_bar_get_content_area(bar());
            GList* children = gtk_container_get_children(GTK_CONTAINER(content));
            for (GList* w = children; w; w = w->next)
                if (GTK_IS_CHECK_BUTTON(w->data)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w->data), TRUE);
            g_list_free(children);
        }
        gtk_info_bar_response(bar(), c.answer);
        // The whole file is compared, so a second launch from one answer would show as an extra
        // line.
        EXPECT_TRUE(pump_until([&] { return desktop.launches() == c.launched; }, 20s)) << desktop.launches();
        EXPECT_EQ(title(), "ready") << "the page did not stay";
        EXPECT_EQ(uri(), server.url("/"));
    }
    // Always, from here on: no question.
    const auto before = desktop.launches();
    open("mailto:someone@example.org");
    click_link();
    EXPECT_TRUE(pump_until([&] { return desktop.launches() == before + "mailto:someone@example.org\n"; }, 20s));
    // Checked after the launch has arrived: the handler ran with no bar left waiting for an
    // answer.
    EXPECT_EQ(bar(), nullptr);
}

TEST_F(ExternalLinks, APageFollowingOneByItselfIsRefused) {
    // Other tests in the same process may already have launched the handler, so only a change
    // counts.
    const auto before = desktop.launches();
    open("mailto:page@example.org", true);
    // A refusal gives nothing to wait for, so the page gets a fixed time in which a bar or a
    // launch could appear.
    testing_support::pump_for(2s);
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(desktop.launches(), before);
    EXPECT_EQ(title(), "ready");
}

TEST_F(ExternalLinks, ASchemeNoApplicationTakesIsSaidSo) {
    open("nothing-takes-this:anything");
    click_link();
    // With no application to name there is nothing to offer in the bar, so a message box tells the
    // user instead. TearDown closes it.
    ASSERT_TRUE(pump_until([] { return testing_support::shown_message_box() != nullptr; }, 20s));
    gchar* text = nullptr;
    g_object_get(testing_support::shown_message_box(), "text", &text, nullptr);
    // Only the scheme is quoted, not the "anything" after the colon. g_object_get hands over a
    // copy of the text, which is freed below.
    EXPECT_STREQ(text, "No application is set to open \"nothing-takes-this\" links.");
    g_free(text);
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(title(), "ready");
}

}  // namespace

namespace {

// Sent to the view as the address box's text is: asked about as a click on the link.
TEST_F(ExternalLinks, ATypedMailAddressIsAskedAboutAsAClickedLink) {
    // The link on this page is never clicked; the page is only there to be the one that must
    // remain.
    open("about:blank");
    const auto before = desktop.launches();
    call(toolkit::web_view::Navigate, {std::string("mailto:typed@example.org")});
    ASSERT_TRUE(pump_until([&] { return bar() != nullptr; }, 20s)) << "not asked";
    EXPECT_EQ(bar_text(), "Open this link with Test Mail?");
    // 0 is the bar's Open, as in the clicked cases.
    gtk_info_bar_response(bar(), 0);
    EXPECT_TRUE(pump_until([&] { return desktop.launches() == before + "mailto:typed@example.org\n"; }, 20s));
    // The typed address went to the mail program and did not replace the page already shown.
    EXPECT_EQ(title(), "ready");
}

}  // namespace
