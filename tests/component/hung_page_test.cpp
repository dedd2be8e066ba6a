// A page that loops forever in JavaScript, on the real engine, against a loopback server: the
// user's calls still work, and left alone the user is asked once whether to wait or stop it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "hung_page.h"
#include "scoped_tunables.h"
#include "toolkit/dispatch.h"
#include "web_view_fixture.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::pump_until;
using testing_support::titled_page;
namespace ids = toolkit::web_view;

// Each time it is shown, page b asks the server whether to loop, and for how long. Nothing it
// sends gets out while it loops.
constexpr auto loops_when_told = R"(<script>
addEventListener('pageshow', () => setTimeout(() => {
    const r = new XMLHttpRequest();
    r.open('GET', '/looping', false);
    r.send();
    if (r.responseText === 'forever') for (;;) {}
    const t = Date.now();
    if (r.responseText === 'a while') while (Date.now() - t < 15000) {}
}, 100));
</script>)";

// Page k asks the server over and over, with no call of the user's, whether to loop.
constexpr auto polls_to_loop = R"(<script>
setInterval(() => {
    const r = new XMLHttpRequest();
    r.open('GET', '/k-looping', false);
    r.send();
    if (r.responseText === 'forever') for (;;) {}
}, 200);
</script>)";

HttpServer::Response text(const std::string& body) {
    HttpServer::Response r;
    r.content_type = "text/plain";
    r.body = body;
    return r;
}

class HungPages : public testing_support::WebViewFixture {
public:
    void SetUp() override {
        for (const char* name : {"a", "c", "home", "other"}) server.route("/" + std::string(name), titled_page(name));
        server.route("/b", titled_page("b", loops_when_told));
        server.route("/looping", text("no"));
        server.route("/k", titled_page("k", polls_to_loop));
        server.route("/k-looping", text("no"));
        tunables->hung_page_question_delay = 10min;  // no question unless a case asks for one
        g_signal_connect(browser.view(), "notify::is-web-process-responsive",
                         G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer reported) {
                             if (!webkit_web_view_get_is_web_process_responsive(view)) ++*static_cast<int*>(reported);
                         }),
                         &hangs_reported);
    }

    bool shows_stopped_notice(const std::string& name) {
        if (!pump_until([&] { return !loading() && title() == "Page stopped"; }, 20s)) return false;
        const std::string source = page_source();
        return source.find("This page stopped responding") != std::string::npos &&
               source.find(">Load " + server.url("/" + name) + " again</a>") != std::string::npos &&
               uri() == server.url("/" + name);
    }

    void open_a_b_c() {
        for (const char* name : {"a", "b", "c"}) {
            call(ids::Navigate, {server.address() + "/" + name});
            ASSERT_TRUE(shows(name));
        }
    }

    // From c back to b, looping before the engine has waited for it: once the server has its
    // question, the script that asked loops, and nothing sent to the page runs any more.
    void hang_b_untold(const std::string& how_long = "forever") {
        ASSERT_EQ(title(), "c");
        server.route("/looping", text(how_long));
        const int before = server.count("/looping");
        call(ids::GoBack);
        ASSERT_TRUE(pump_until([&] { return server.count("/looping") > before; }, 20s)) << "b never asked";
        server.route("/looping", text("no"));  // shown again, it answers
        ASSERT_TRUE(responsive());
    }

    // From c back to b, which then never answers again (or only after a while). The engine
    // sees that only once it waits for an answer: a key press, as a person gives one, about 3 s
    // before it does.
    void hang_b(const std::string& how_long = "forever") {
        ASSERT_NO_FATAL_FAILURE(hang_b_untold(how_long));
        ASSERT_NO_FATAL_FAILURE(let_the_engine_see_the_hang());
        ASSERT_EQ(uri(), server.url("/b"));
    }
    void let_the_engine_see_the_hang() {
        // Pressed again should the first come just before the loop.
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (responsive() && std::chrono::steady_clock::now() < until) {
            press_a_key();
            pump_until([&] { return !responsive(); }, 6s);
        }
        ASSERT_FALSE(responsive()) << "the engine never saw the page hang";
    }
    void press_a_key() { testing_support::press_key_on(GTK_WIDGET(view()), GDK_KEY_a); }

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

    // The question as asked: once, over the window but modal to nothing, naming the page in plain text.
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
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), window());
        EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog))) << "the window's buttons stay usable";
        g_free(text);
        g_free(secondary);
        return dialog;
    }

    testing_support::ScopedTunables tunables;
    int hangs_reported = 0;  // by the engine
};

enum class Hang {
    Seen,       // the engine has reported it
    LeftAlone,  // reported, and the user soon asked
    Untold,     // looping, the engine not yet aware: nothing has waited for the page
};

struct Case {
    const char* name;
    Hang hang;
    std::function<void(HungPages&)> run;  // from page b hung, a behind it and c ahead
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HungPageCase : public HungPages, public ::testing::WithParamInterface<Case> {};

const Case cases[] = {
    {"Refresh", Hang::Seen,
     [](HungPages& t) {
         const int before = t.server.count("/b");
         t.call(ids::Refresh2);
         EXPECT_TRUE(pump_until([&] { return t.server.count("/b") > before; }, 20s)) << "no new request";
         EXPECT_TRUE(t.shows("b"));
     }},
    {"GoToTheSameSite", Hang::Seen,
     [](HungPages& t) {
         t.call(ids::Navigate, {t.server.address() + "/other"});
         EXPECT_TRUE(t.shows("other"));
     }},
    {"GoToAnotherSite", Hang::Seen,
     [](HungPages& t) {
         const std::string other = "localhost:" + std::to_string(t.server.port()) + "/other";
         t.call(ids::Navigate, {other});
         EXPECT_TRUE(t.shows("other", "http://" + other));
     }},
    {"Home", Hang::Seen,
     [](HungPages& t) {
         t.call(ids::GoHome);
         EXPECT_TRUE(t.shows("home"));
     }},
    {"BackKeepsTheHistory", Hang::Seen,
     [](HungPages& t) {
         t.call(ids::GoBack);
         EXPECT_TRUE(t.shows("a"));
         t.call(ids::GoForward);
         EXPECT_TRUE(t.shows("b"));
         t.call(ids::GoForward);
         EXPECT_TRUE(t.shows("c"));
     }},
    {"ForwardKeepsTheHistory", Hang::Seen,
     [](HungPages& t) {
         t.call(ids::GoForward);
         EXPECT_TRUE(t.shows("c"));
         t.call(ids::GoBack);
         EXPECT_TRUE(t.shows("b"));
         t.call(ids::GoBack);
         EXPECT_TRUE(t.shows("a"));
     }},
    {"StopShowsTheNotice", Hang::Seen,
     [](HungPages& t) {
         t.call(ids::Stop);
         EXPECT_TRUE(t.shows_stopped_notice("b"));
         t.call(ids::Refresh2);  // what its link does: the page again
         EXPECT_TRUE(t.shows("b"));
     }},
    {"LeftAloneAskedThenStopped", Hang::LeftAlone,
     [](HungPages& t) {
         GtkMessageDialog* dialog = t.asked("b");
         ASSERT_NE(dialog, nullptr) << "never asked";
         t.click(dialog, "Stop page");
         EXPECT_EQ(t.question(), nullptr);
         EXPECT_TRUE(t.shows_stopped_notice("b"));
         t.call(ids::Refresh2);
         EXPECT_TRUE(t.shows("b"));
     }},
    {"LeftAloneAskedAndWaitingAsksNoMore", Hang::LeftAlone,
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
    {"ACallWhileAskedClosesTheQuestion", Hang::LeftAlone,
     [](HungPages& t) {
         ASSERT_NE(t.asked("b"), nullptr) << "never asked";
         t.call(ids::Navigate, {t.server.address() + "/other"});
         EXPECT_EQ(t.question(), nullptr);
         EXPECT_TRUE(t.shows("other"));
     }},
    // A single call, which the hung page swallows; the engine sees the hang only because of it.
    {"UntoldRefresh", Hang::Untold,
     [](HungPages& t) {
         const int before = t.server.count("/b");
         t.call(ids::Refresh2);
         EXPECT_TRUE(pump_until([&] { return t.server.count("/b") > before; }, 20s)) << "no new request";
         EXPECT_TRUE(t.shows("b"));
     }},
    {"UntoldGoToAnotherSite", Hang::Untold,
     [](HungPages& t) {
         const std::string other = "localhost:" + std::to_string(t.server.port()) + "/other";
         t.call(ids::Navigate, {other});
         EXPECT_TRUE(t.shows("other", "http://" + other));
     }},
    {"UntoldStopShowsTheNotice", Hang::Untold,
     [](HungPages& t) {
         t.call(ids::Stop);
         EXPECT_TRUE(t.shows_stopped_notice("b"));
     }},
    {"UntoldCallLongBeforeTheVerdictNotRedone", Hang::Untold,
     [](HungPages& t) {
         t.tunables->hung_page_redo_window = 1ms;  // the engine's verdict comes some 3 s later
         const int before = t.server.count("/b");
         t.call(ids::Refresh2);
         ASSERT_TRUE(pump_until([&] { return t.hangs_reported > 0; }, 20s)) << "the engine never saw the page hang";
         EXPECT_FALSE(pump_until([&] { return t.server.count("/b") > before || t.responsive(); }, 2s))
             << "carried out again";
         t.call(ids::Refresh2);  // a call now that the engine knows
         EXPECT_TRUE(t.shows("b"));
     }},
};

TEST_P(HungPageCase, EndsInALoadedPageOrTheNotice) {
    ASSERT_NO_FATAL_FAILURE(open_a_b_c());
    if (GetParam().hang == Hang::LeftAlone) tunables->hung_page_question_delay = 200ms;
    if (GetParam().hang == Hang::Untold) {
        ASSERT_NO_FATAL_FAILURE(hang_b_untold());
    } else {
        ASSERT_NO_FATAL_FAILURE(hang_b());
    }
    GetParam().run(*this);
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(hangs_reported, 1) << "the page was hung once, and the engine saw it";
}

INSTANTIATE_TEST_SUITE_P(Cases, HungPageCase, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A call the page dealt with, then a hang soon after, of the page's own: the call is not made
// again, however soon the engine's verdict comes.
TEST_F(HungPages, ACallThePageAnsweredIsNotRedone) {
    tunables->hung_page_redo_window = 10min;
    const std::pair<const char*, std::function<void()>> answered[] = {
        {"Go", [] {}},  // the load that brought k
        {"Stop", [&] { call(ids::Stop); }},  // on a loaded page: no load tells of it
    };
    for (const auto& [name, then] : answered) {
        SCOPED_TRACE(name);
        call(ids::Navigate, {server.address() + "/a"});
        ASSERT_TRUE(shows("a"));
        call(ids::Navigate, {server.address() + "/k"});
        ASSERT_TRUE(shows("k"));
        then();
        const int requested = server.count("/k");
        server.route("/k-looping", text("forever"));
        const int asked = server.count("/k-looping");
        ASSERT_TRUE(pump_until([&] { return server.count("/k-looping") > asked; }, 20s)) << "k never asked";
        server.route("/k-looping", text("no"));
        ASSERT_NO_FATAL_FAILURE(let_the_engine_see_the_hang());
        EXPECT_FALSE(pump_until([&] { return responsive() || title() != "k" || server.count("/k") > requested; }, 2s))
            << "carried out again";
        call(ids::Refresh2);
        ASSERT_TRUE(shows("k"));
    }
}

TEST_F(HungPages, APageThatAnswersAgainClosesTheQuestion) {
    ASSERT_NO_FATAL_FAILURE(open_a_b_c());
    tunables->hung_page_question_delay = 200ms;
    ASSERT_NO_FATAL_FAILURE(hang_b("a while"));
    ASSERT_NE(asked("b"), nullptr) << "never asked";
    EXPECT_TRUE(pump_until([] { return question() == nullptr; }, 30s)) << "still asking";
    EXPECT_TRUE(responsive());
    EXPECT_TRUE(shows("b")) << "the same page, never stopped";
}

TEST_F(HungPages, TheViewOrWindowGoingWhileAskedEndsTheQuestion) {
    ASSERT_NO_FATAL_FAILURE(open_a_b_c());
    tunables->hung_page_question_delay = 200ms;
    {
        // Another owner, gone while it is asked: the question goes with it, the page stays hung.
        Gtk::Window owner;
        owner.show();
        browser.set_owner(owner.gobj());
        ASSERT_NO_FATAL_FAILURE(hang_b());
        ASSERT_TRUE(pump_until([] { return question() != nullptr; }, 20s)) << "never asked";
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(question())), owner.gobj());
    }
    EXPECT_TRUE(pump_until([] { return question() == nullptr; }, 10s));
    call(ids::Refresh2);  // still to be left
    ASSERT_TRUE(shows("b"));

    call(ids::GoForward);
    ASSERT_TRUE(shows("c"));
    browser.set_owner(window());
    ASSERT_NO_FATAL_FAILURE(hang_b());
    ASSERT_NE(asked("b"), nullptr) << "never asked";
    gtk_widget_destroy(browser.widget());
    EXPECT_EQ(question(), nullptr);
    testing_support::pump_for(500ms);
}

}  // namespace
