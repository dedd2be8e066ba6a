// A page that loops forever in JavaScript, on the real engine, against a loopback server: the
// user's calls still work, and left alone the user is asked once whether to wait or stop it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "gtk_pump.h"
#include "http_server.h"
#include "hung_page.h"
#include "toolkit/dispatch.h"
#include "web_browser.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::pump_until;
using toolkit::CallKind;
using toolkit::Value;
namespace ids = toolkit::web_view;

HttpServer::Response page(const std::string& name) {
    HttpServer::Response r;
    r.body = "<!DOCTYPE html><html><head><title>" + name + "</title></head><body>" + name + "</body></html>";
    return r;
}

// Each asks the server for /looping as it starts: while it loops, nothing it sends gets out.
#define LOOPING "const r = new XMLHttpRequest(); r.open('GET', '/looping', false); r.send();"
constexpr auto forever = "setTimeout(() => { " LOOPING " for (;;) {} }, 0)";
// Long enough to be seen as hung and asked about, even on a slow machine.
constexpr auto for_a_while =
    "setTimeout(() => { " LOOPING " const t = Date.now(); while (Date.now() - t < 15000) {} }, 0)";

class HungPages : public ::testing::Test {
public:
    void SetUp() override {
        for (const char* name : {"a", "b", "c", "home", "other"}) server.route("/" + std::string(name), page(name));
        window.set_default_size(400, 300);
        window.add(*Glib::wrap(browser.widget()));
        window.show_all();
        browser.set_owner(window.gobj());
        toolkit::set_hung_page_question_delay(10min);  // no question unless a case asks for one
    }
    void TearDown() override { toolkit::set_hung_page_question_delay(10s); }

    void call(int id, std::vector<Value> args = {}) { browser.invoke(id, CallKind::Method, args); }

    std::string uri() const {
        const char* u = webkit_web_view_get_uri(browser.view());
        return u ? u : "";
    }
    std::string title() const {
        const char* t = webkit_web_view_get_title(browser.view());
        return t ? t : "";
    }
    bool loading() const { return webkit_web_view_is_loading(browser.view()); }
    bool responsive() const { return webkit_web_view_get_is_web_process_responsive(browser.view()); }

    // The text the view shows, read from the page itself: only a page whose process answers.
    std::string page_text() {
        using Answer = std::shared_ptr<std::optional<std::string>>;
        const auto text = std::make_shared<std::optional<std::string>>();
        webkit_web_view_evaluate_javascript(
            browser.view(), "document.body ? document.body.innerText : ''", -1, nullptr, nullptr, nullptr,
            +[](GObject* view, GAsyncResult* result, gpointer data) {
                const std::unique_ptr<Answer> answer(static_cast<Answer*>(data));  // may outlive the wait
                auto* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
                if (!value) {
                    (**answer).emplace();
                    return;
                }
                char* s = jsc_value_to_string(value);
                (**answer).emplace(s);
                g_free(s);
                g_object_unref(value);
            },
            new Answer(text));
        pump_until([&] { return text->has_value(); }, 20s);
        return text->value_or("");
    }

    // Waits until the view has loaded the page at url, titled name, and its process answers.
    bool shows(const std::string& name, const std::string& url = {}) {
        const std::string at = url.empty() ? server.url("/" + name) : url;
        return pump_until([&] { return !loading() && uri() == at && title() == name; }, 20s) && page_text() == name;
    }
    bool shows_stopped_notice(const std::string& name) {
        if (!pump_until([&] { return !loading() && title() == "Page stopped"; }, 20s)) return false;
        const std::string text = page_text();
        return text.find("This page stopped responding") != std::string::npos &&
               text.find("Load " + server.url("/" + name) + " again") != std::string::npos &&
               uri() == server.url("/" + name);
    }

    // Pages a, b and c in turn, then back to b: a page with history either way.
    void open_b_between_a_and_c() {
        for (const char* name : {"a", "b", "c"}) {
            call(ids::Navigate, {server.address() + "/" + name});
            ASSERT_TRUE(shows(name));
        }
        call(ids::GoBack);
        ASSERT_TRUE(shows("b"));
    }

    // The page runs the script and never answers again. The engine sees that only once it waits
    // for an answer: a key press, as a person gives one, about 3 s before it does.
    void hang(const char* script = forever) {
        const int before = server.count("/looping");
        webkit_web_view_evaluate_javascript(browser.view(), script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(pump_until([&] { return server.count("/looping") > before; }, 20s)) << "the loop never started";
        // Pressed again should the first come just before the loop.
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (responsive() && std::chrono::steady_clock::now() < until) {
            press_a_key();
            pump_until([&] { return !responsive(); }, 6s);
        }
        ASSERT_FALSE(responsive()) << "the engine never saw the page hang";
    }
    void press_a_key() {
        GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
        key->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(browser.widget())));
        key->key.keyval = GDK_KEY_a;
        key->key.hardware_keycode = 38;
        key->key.time = GDK_CURRENT_TIME;
        gdk_event_set_device(key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_widget_grab_focus(browser.widget());
        gtk_widget_event(browser.widget(), key);
        gdk_event_free(key);
    }

    // The question on the screen, or null.
    static GtkMessageDialog* question() {
        GtkMessageDialog* found = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                found = GTK_MESSAGE_DIALOG(w->data);
        g_list_free(windows);
        return found;
    }
    static void click(GtkMessageDialog* dialog, const std::string& label) {
        GtkWidget* area = gtk_dialog_get_action_area(GTK_DIALOG(dialog));
        GList* buttons = gtk_container_get_children(GTK_CONTAINER(area));
        GtkWidget* button = nullptr;
        for (GList* b = buttons; b; b = b->next)
            if (GTK_IS_BUTTON(b->data) && gtk_button_get_label(GTK_BUTTON(b->data)) == label)
                button = GTK_WIDGET(b->data);
        g_list_free(buttons);
        ASSERT_NE(button, nullptr) << "no button " << label;
        gtk_button_clicked(GTK_BUTTON(button));
    }

    // The question as asked: once, modal to the window, naming the page in plain text.
    GtkMessageDialog* asked(const std::string& name) {
        if (!pump_until([] { return question() != nullptr; }, 20s)) return nullptr;
        GtkMessageDialog* dialog = question();
        gchar *text = nullptr, *secondary = nullptr;
        gboolean markup = TRUE, secondary_markup = TRUE;
        g_object_get(dialog, "text", &text, "secondary-text", &secondary, "use-markup", &markup,
                     "secondary-use-markup", &secondary_markup, nullptr);
        EXPECT_STREQ(text, "This page is not responding");
        EXPECT_NE(std::string(secondary ? secondary : "").find(server.url("/" + name)), std::string::npos) << secondary;
        EXPECT_FALSE(markup || secondary_markup);
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), window.gobj());
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
        g_free(text);
        g_free(secondary);
        return dialog;
    }

    HttpServer server;
    toolkit::WebBrowser browser{server.address() + "/home"};
    Gtk::Window window;
};

struct Case {
    const char* name;
    bool left_alone;  // to be asked soon
    std::function<void(HungPages&)> run;  // from page b hung, between a and c
};

class HungPageCase : public HungPages, public ::testing::WithParamInterface<Case> {};

const Case cases[] = {
    {"Refresh", false,
     [](HungPages& t) {
         const int before = t.server.count("/b");
         t.call(ids::Refresh2);
         EXPECT_TRUE(pump_until([&] { return t.server.count("/b") > before; }, 20s)) << "no new request";
         EXPECT_TRUE(t.shows("b"));
     }},
    {"GoToTheSameSite", false,
     [](HungPages& t) {
         t.call(ids::Navigate, {t.server.address() + "/other"});
         EXPECT_TRUE(t.shows("other"));
     }},
    {"GoToAnotherSite", false,
     [](HungPages& t) {
         const std::string other = "localhost:" + std::to_string(t.server.port()) + "/other";
         t.call(ids::Navigate, {other});
         EXPECT_TRUE(t.shows("other", "http://" + other));
     }},
    {"Home", false,
     [](HungPages& t) {
         t.call(ids::GoHome);
         EXPECT_TRUE(t.shows("home"));
     }},
    {"BackKeepsTheHistory", false,
     [](HungPages& t) {
         t.call(ids::GoBack);
         EXPECT_TRUE(t.shows("a"));
         t.call(ids::GoForward);
         EXPECT_TRUE(t.shows("b"));
         t.call(ids::GoForward);
         EXPECT_TRUE(t.shows("c"));
     }},
    {"ForwardKeepsTheHistory", false,
     [](HungPages& t) {
         t.call(ids::GoForward);
         EXPECT_TRUE(t.shows("c"));
         t.call(ids::GoBack);
         EXPECT_TRUE(t.shows("b"));
         t.call(ids::GoBack);
         EXPECT_TRUE(t.shows("a"));
     }},
    {"StopShowsTheNotice", false,
     [](HungPages& t) {
         t.call(ids::Stop);
         EXPECT_TRUE(t.shows_stopped_notice("b"));
         t.call(ids::Refresh2);  // what its link does: the page again
         EXPECT_TRUE(t.shows("b"));
     }},
    {"LeftAloneAskedThenStopped", true,
     [](HungPages& t) {
         GtkMessageDialog* dialog = t.asked("b");
         ASSERT_NE(dialog, nullptr) << "never asked";
         t.click(dialog, "Stop page");
         EXPECT_EQ(t.question(), nullptr);
         EXPECT_TRUE(t.shows_stopped_notice("b"));
         t.call(ids::Refresh2);
         EXPECT_TRUE(t.shows("b"));
     }},
    {"LeftAloneAskedAndWaitingAsksNoMore", true,
     [](HungPages& t) {
         GtkMessageDialog* dialog = t.asked("b");
         ASSERT_NE(dialog, nullptr) << "never asked";
         t.click(dialog, "Wait");
         EXPECT_EQ(t.question(), nullptr);
         testing_support::pump_for(3s);
         EXPECT_EQ(t.question(), nullptr) << "asked again for the same hang";
         EXPECT_FALSE(t.responsive()) << "still hung: waiting stops nothing";
         t.call(ids::Refresh2);
         EXPECT_TRUE(t.shows("b"));
     }},
    {"ACallWhileAskedClosesTheQuestion", true,
     [](HungPages& t) {
         ASSERT_NE(t.asked("b"), nullptr) << "never asked";
         t.call(ids::Navigate, {t.server.address() + "/other"});
         EXPECT_EQ(t.question(), nullptr);
         EXPECT_TRUE(t.shows("other"));
     }},
};

TEST_P(HungPageCase, EndsInALoadedPageOrTheNotice) {
    ASSERT_NO_FATAL_FAILURE(open_b_between_a_and_c());
    if (GetParam().left_alone) toolkit::set_hung_page_question_delay(200ms);
    ASSERT_NO_FATAL_FAILURE(hang());
    GetParam().run(*this);
    EXPECT_EQ(question(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, HungPageCase, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HungPages, APageThatAnswersAgainClosesTheQuestion) {
    ASSERT_NO_FATAL_FAILURE(open_b_between_a_and_c());
    toolkit::set_hung_page_question_delay(200ms);
    ASSERT_NO_FATAL_FAILURE(hang(for_a_while));
    ASSERT_NE(asked("b"), nullptr) << "never asked";
    EXPECT_TRUE(pump_until([] { return question() == nullptr; }, 30s)) << "still asking";
    EXPECT_TRUE(responsive());
    EXPECT_TRUE(shows("b")) << "the same page, never stopped";
}

TEST_F(HungPages, TheViewOrWindowGoingWhileAskedEndsTheQuestion) {
    ASSERT_NO_FATAL_FAILURE(open_b_between_a_and_c());
    toolkit::set_hung_page_question_delay(200ms);
    {
        // Another owner, gone while it is asked: the question goes with it, the page stays hung.
        Gtk::Window owner;
        owner.show();
        browser.set_owner(owner.gobj());
        ASSERT_NO_FATAL_FAILURE(hang());
        ASSERT_TRUE(pump_until([] { return question() != nullptr; }, 20s)) << "never asked";
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(question())), owner.gobj());
    }
    EXPECT_TRUE(pump_until([] { return question() == nullptr; }, 10s));
    call(ids::Refresh2);  // still to be left
    ASSERT_TRUE(shows("b"));

    browser.set_owner(window.gobj());
    ASSERT_NO_FATAL_FAILURE(hang());
    ASSERT_NE(asked("b"), nullptr) << "never asked";
    gtk_widget_destroy(browser.widget());
    EXPECT_EQ(question(), nullptr);
    testing_support::pump_for(500ms);
}

}  // namespace
