// Hostile pages on the real engine, against loopback servers: printing and dialogs that stay with
// their page and can be silenced, fullscreen that says how to leave, and a certificate the engine
// refused explained, with a way on only where it is safe.
#include <gtest/gtest.h>

#include <gtk/gtkunixprint.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "gtk_pump.h"
#include "http_server.h"
#include "test_certificate.h"
#include "toolkit/dispatch.h"
#include "web_view_fixture.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::pump_for;
using testing_support::pump_until;
using testing_support::titled_page;
namespace ids = toolkit::web_view;

// The mapped top-level windows that pass a test, newest last.
template <typename Test>
std::vector<GtkWindow*> shown_windows(Test test) {
    std::vector<GtkWindow*> found;
    // The list is ours to free, the windows in it are not. The pointers returned hold no
    // reference, so one goes stale as soon as its window is destroyed.
    GList* windows = gtk_window_list_toplevels();
    // Mapped comes before the test, so a window made but not yet on the screen is neither tested
    // nor returned.
    for (GList* w = windows; w; w = w->next)
        if (gtk_widget_get_mapped(GTK_WIDGET(w->data)) && test(GTK_WINDOW(w->data))) found.push_back(GTK_WINDOW(w->data));
    g_list_free(windows);
    return found;
}

// The first widget under root that passes a test, or null.
template <typename Test>
GtkWidget* find_widget(GtkWidget* root, Test test) {
    // Depth first, and the root itself counts. A widget that is no container ends its branch with
    // null.
    if (test(root)) return root;
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    GtkWidget* found = nullptr;
    // The loop stops at the first hit, which leaves found set, and the list is freed on either way
    // out.
    for (GList* c = children; c && !found; c = c->next) found = find_widget(GTK_WIDGET(c->data), test);
    g_list_free(children);
    return found;
}

// Null when the dialog has no check box of exactly this label. The tests rely on that to tell a
// page's first dialog, which offers no silencing, from a later one.
GtkWidget* check_box(GtkWindow* dialog, const std::string& label) {
    return find_widget(GTK_WIDGET(dialog), [&](GtkWidget* w) {
        return GTK_IS_CHECK_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) == label;
    });
}

// Starts each test with a browser window and two plain pages. A test may close the window itself,
// so window() can be null by the end.
class PageTakeover : public testing_support::WebViewFixture {
protected:
    PageTakeover() : WebViewFixture({.width = 600, .height = 400}) {
        for (const char* name : {"a", "home"}) server.route("/" + std::string(name), titled_page(name));
    }
    // The window is destroyed here only if the test has not done so already. The short pump lets
    // the work that the destroying queued run before the next test looks at the list of top-level
    // windows.
    void TearDown() override {
        if (window()) gtk_widget_destroy(GTK_WIDGET(window()));
        pump_for(100ms);
    }

    // Goes through the control's own Navigate call and waits for nothing: the caller pumps until
    // what it expects is there.
    void open(const std::string& path) { call(ids::Navigate, {server.address() + path}); }
};

// Each a question of the page's, over the window but modal to nothing.
void expect_page_question(GtkWindow* question, GtkWindow* window) {
    // Transient keeps the question above its window. A modal one would make GTK withhold input
    // from the window below, which is how a page could hold the user.
    EXPECT_EQ(gtk_window_get_transient_for(question), window);
    EXPECT_FALSE(gtk_window_get_modal(question)) << "the window's buttons and close button stay usable";
}

// --- Printing that a page asks for ---

GtkWindow* print_dialog() {
    // The newest one if there are several, so a test that needs to know there is just one counts
    // them with shown_windows instead.
    auto shown = shown_windows([](GtkWindow* w) { return GTK_IS_PRINT_UNIX_DIALOG(w); });
    return shown.empty() ? nullptr : shown.back();
}

// What the user does once the first print dialog is up. Each value is one branch of the switch in
// the test below.
enum class Then { LeaveWithHome, SilenceIt, CloseTheWindow };
struct PrintCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    Then then;
};

class PagePrinting : public PageTakeover, public ::testing::WithParamInterface<PrintCase> {};

// All cases share the start: the first dialog comes up, carries no check box, and stays the only
// one. They part in the switch, each with its own way to be rid of the page's requests.
TEST_P(PagePrinting, OneDialogAtATimeQuietAfterCancelAndSilencedByTheCheckBox) {
    // The timer runs for as long as the page lives. When no dialog shows later on, it is because
    // the request was ignored, not because the page gave up asking.
    server.route("/printer", titled_page("printer", "<script>setInterval(() => window.print(), 300)</script>"));
    open("/printer");
    ASSERT_TRUE(pump_until([] { return print_dialog() != nullptr; }, 20s)) << "no print dialog";
    GtkWindow* first = print_dialog();
    expect_page_question(first, window());
    EXPECT_EQ(check_box(first, "Don't let this page print again"), nullptr) << "not on the first";
    // Time for about three more turns of the 300 ms timer while the dialog is open.
    pump_for(1s);
    EXPECT_EQ(shown_windows([](GtkWindow* w) { return GTK_IS_PRINT_UNIX_DIALOG(w); }).size(), 1u)
        << "asked again while one is open: ignored";

    switch (GetParam().then) {
        case Then::LeaveWithHome:
            gtk_dialog_response(GTK_DIALOG(first), GTK_RESPONSE_CANCEL);
            pump_for(300ms);  // a person's pace
            EXPECT_EQ(print_dialog(), nullptr) << "asked again at once after the Cancel: ignored";
            call(ids::GoHome);
            ASSERT_TRUE(shows("home"));
            // About thirteen turns of the old page's timer, had it outlived the page.
            pump_for(4s);
            EXPECT_EQ(print_dialog(), nullptr);
            break;
        case Then::SilenceIt: {
            gtk_dialog_response(GTK_DIALOG(first), GTK_RESPONSE_CANCEL);
            // The user does nothing to get this one: the quiet after a Cancel passes by itself,
            // and the timer's next request then brings up a dialog with the check box.
            ASSERT_TRUE(pump_until([] { return print_dialog() != nullptr; }, 20s)) << "no second dialog";
            GtkWidget* refuse = check_box(print_dialog(), "Don't let this page print again");
            ASSERT_NE(refuse, nullptr);
            // Ticked before the dialog is answered. The answer is again Cancel, so the tick must
            // count even though nothing is printed.
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(refuse), TRUE);
            gtk_dialog_response(GTK_DIALOG(print_dialog()), GTK_RESPONSE_CANCEL);
            pump_for(5s);
            EXPECT_EQ(print_dialog(), nullptr) << "silenced";
            call(ids::Refresh2);  // loaded again: it may ask again
            ASSERT_TRUE(pump_until([] { return print_dialog() != nullptr; }, 20s)) << "no dialog after a reload";
            // The reloaded page is back at its first dialog, so the check box is missing again.
            EXPECT_EQ(check_box(print_dialog(), "Don't let this page print again"), nullptr);
            break;
        }
        case Then::CloseTheWindow: {
            // Stands in for the window's close button: the window manager's request arrives in GTK
            // as a delete event, and handling it destroys the window unless a handler objects. The
            // print dialog is still open at this point.
            GdkEvent* event = gdk_event_new(GDK_DELETE);
            // gdk_event_free drops a reference to the event's window, so the event must own one.
            // Without the extra reference the window would lose one that belongs to GTK.
            event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window()))));
            event->any.send_event = TRUE;
            gtk_main_do_event(event);
            gdk_event_free(event);
            // window() turns null when the window is gone, which is also what TearDown checks
            // before it destroys anything.
            EXPECT_TRUE(pump_until([&] { return window() == nullptr; }, 5s)) << "the close button was ignored";
            EXPECT_TRUE(pump_until([] { return print_dialog() == nullptr; }, 5s)) << "the dialog outlived its window";
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Timer, PagePrinting,
                         ::testing::Values(PrintCase{"LeftWithHome", Then::LeaveWithHome},
                                           PrintCase{"SilencedByTheCheckBox", Then::SilenceIt},
                                           PrintCase{"WindowClosedWithItsDialogUp", Then::CloseTheWindow}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Script dialogs that stay with their page ---

GtkMessageDialog* page_dialog() {
    // Takes in every message box of the process, not just those of scripts, and returns the
    // newest.
    auto shown = shown_windows([](GtkWindow* w) { return GTK_IS_MESSAGE_DIALOG(w); });
    return shown.empty() ? nullptr : GTK_MESSAGE_DIALOG(shown.back());
}

// For string properties only. g_object_get hands out a copy that must be freed, and a property
// that is not set reads as an empty string.
std::string property(gpointer object, const char* name) {
    gchar* value = nullptr;
    g_object_get(object, name, &value, nullptr);
    std::string result = value ? value : "";
    g_free(value);
    return result;
}

// Asks without end, each answer in the title: "number:answer".
std::string asking(const std::string& call) {
    // The count goes up while the argument is built, before the dialog shows, so the first one
    // says "say <b>1</b>" and a confirm answered with OK leaves the title "1:true". The next
    // question is set by a timer, not a loop, so that the title change gets out in between. The
    // tags are there to show whether the text is taken as markup.
    return "<script>let n = 0; function ask() { const r = " + call +
           "('say <b>' + (++n) + '</b>'); document.title = n + ':' + r; setTimeout(ask, 20); }"
           "setTimeout(ask, 100);</script>";
}

// The answers are written as JavaScript turns them into text. An alert returns nothing, so it
// gives "undefined" both ways; a silenced confirm or prompt answers as if cancelled, with "false"
// or "null".
struct DialogCase {
    const char* name;
    const char* call;
    const char* accepted;  // the page's answer to OK
    const char* silenced;  // its answer once silenced
};

class PageDialogs : public PageTakeover, public ::testing::WithParamInterface<DialogCase> {};

// Takes one endless asker through its first dialog, its second with the check box, its silence,
// and a reload that starts it afresh. The page's title carries each answer back to the test.
TEST_P(PageDialogs, NamedForTheHostPlainTextAndSilencedByTheCheckBoxUntilLoadedAgain) {
    const auto& c = GetParam();
    server.route("/asks", titled_page("asks", asking(c.call)));
    open("/asks");
    ASSERT_TRUE(pump_until([] { return page_dialog() != nullptr; }, 20s)) << "no dialog";
    GtkMessageDialog* first = page_dialog();
    expect_page_question(GTK_WINDOW(first), window());
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(first))), "127.0.0.1");
    EXPECT_EQ(property(first, "text"), "127.0.0.1 says");
    EXPECT_EQ(property(first, "secondary-text"), "say <b>1</b>") << "shown as plain text";
    // Starts as TRUE so that the check below fails unless the dialog really reports FALSE.
    gboolean markup = TRUE;
    g_object_get(first, "secondary-use-markup", &markup, nullptr);
    EXPECT_FALSE(markup);
    EXPECT_EQ(check_box(GTK_WINDOW(first), "Don't let this page show more dialogs"), nullptr) << "not on the first";
    // An entry is found for the prompt case, whose expected answer is this text. Alert and confirm
    // have none and skip this.
    if (GtkWidget* entry = find_widget(GTK_WIDGET(first), [](GtkWidget* w) { return GTK_IS_ENTRY(w); }))
        gtk_entry_set_text(GTK_ENTRY(entry), "typed");
    gtk_dialog_response(GTK_DIALOG(first), GTK_RESPONSE_OK);
    ASSERT_TRUE(pump_until([&] { return title() == std::string("1:") + c.accepted; }, 20s)) << title();

    ASSERT_TRUE(pump_until([] { return page_dialog() != nullptr; }, 20s)) << "no second dialog";
    GtkWidget* silence = check_box(GTK_WINDOW(page_dialog()), "Don't let this page show more dialogs");
    ASSERT_NE(silence, nullptr);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(silence), TRUE);
    // From the third question on the page gets its silenced answer. Reaching number 6 means that
    // questions 3 to 6 were answered with no one at the dialog: for a confirm the title then reads
    // "6:false", although this dialog was closed with OK.
    gtk_dialog_response(GTK_DIALOG(page_dialog()), GTK_RESPONSE_OK);
    // Answered at once from here on, with no dialog.
    ASSERT_TRUE(pump_until([&] { return title() == std::string("6:") + c.silenced; }, 20s)) << title();
    EXPECT_EQ(page_dialog(), nullptr);

    // The page's own count starts at 1 again, and so must the browser's: the dialog that comes up
    // has no check box, like the very first.
    call(ids::Refresh2);
    ASSERT_TRUE(pump_until([] { return page_dialog() != nullptr; }, 20s)) << "loaded again, it asks again";
    EXPECT_EQ(check_box(GTK_WINDOW(page_dialog()), "Don't let this page show more dialogs"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PageDialogs,
                         ::testing::Values(DialogCase{"Alert", "alert", "undefined", "undefined"},
                                           DialogCase{"Confirm", "confirm", "true", "false"},
                                           DialogCase{"Prompt", "prompt", "typed", "null"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The page asks again 20 ms after each answer, so closing its dialog on the way out could bring up
// the next one. This checks both the closing and the quiet after it.
TEST_F(PageTakeover, LeavingAPageClosesItsDialogAndNoneOfItShowsOverTheNextPage) {
    server.route("/asks", titled_page("asks", asking("alert")));
    // Loaded first to give GoBack a page to return to.
    open("/a");
    ASSERT_TRUE(shows("a"));
    open("/asks");
    ASSERT_TRUE(pump_until([] { return page_dialog() != nullptr; }, 20s)) << "no dialog";
    call(ids::GoBack);
    // Checked with no pumping in between: the dialog must be closed by the time the call returns,
    // not at some later turn of the main loop.
    EXPECT_EQ(page_dialog(), nullptr) << "closed with the call";
    ASSERT_TRUE(shows("a"));
    // Room for many of the script's 20 ms timers, had any survived the page.
    pump_for(2s);
    EXPECT_EQ(page_dialog(), nullptr) << "a dialog of the page that is gone";
}

// --- Fullscreen that says how to leave ---

GtkWindow* fullscreen_notice() {
    // Menus and tooltips are popup windows as well, so the window type only narrows the search and
    // the label's exact text decides.
    auto shown = shown_windows([](GtkWindow* w) { return gtk_window_get_window_type(w) == GTK_WINDOW_POPUP; });
    for (GtkWindow* w : shown)
        if (find_widget(GTK_WIDGET(w), [](GtkWidget* l) {
                return GTK_IS_LABEL(l) &&
                       std::string(gtk_label_get_text(GTK_LABEL(l))) == "127.0.0.1 is now full screen. Press Esc to leave.";
            }))
            return w;
    return nullptr;
}

// The page puts its fullscreen state in its title, so the test can follow both sides: what the
// page believes, and what the window shows through its notice.
TEST_F(PageTakeover, FullscreenShowsHowToLeaveAndComesBackAfterEscOnlyOnANewGesture) {
    // Any click or key of the user's asks for fullscreen.
    server.route("/full", titled_page("normal", R"(<div style="height:300px"></div><script>
const go = () => document.documentElement.requestFullscreen().catch(() => {});
addEventListener('click', go);
addEventListener('keydown', go);
document.addEventListener('fullscreenchange', () => document.title = document.fullscreenElement ? 'full' : 'normal');
</script>)"));
    open("/full");
    ASSERT_TRUE(shows("normal", server.url("/full")));
    // The times the window went fullscreen: the view's handler refuses the others.
    int entered = 0;
    // The signal stops at the first handler that returns TRUE, which is how a request is refused.
    // Connected after the view's own handler, this one runs only for requests that were let
    // through.
    g_signal_connect_after(view(), "enter-fullscreen", G_CALLBACK(+[](WebKitWebView*, int* entered) {
                               ++*entered;
                               // FALSE lets the engine go on into fullscreen; the handler only
                               // counts.
                               return FALSE;
                           }),
                           &entered);
    // The engine grants fullscreen only in answer to a user's gesture, so the test needs real
    // input. The tall div gives the page something to click at this point.
    click(100, 100);
    ASSERT_TRUE(pump_until([&] { return title() == "full"; }, 20s));
    ASSERT_TRUE(pump_until([] { return fullscreen_notice() != nullptr; }, 5s)) << "no notice";
    // The notice has to reach users of a screen reader too, so the window itself carries the text
    // as its accessible name.
    AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(fullscreen_notice()));
    EXPECT_EQ(std::string(atk_object_get_name(accessible)), "127.0.0.1 is now full screen. Press Esc to leave.");

    press(GDK_KEY_Escape);
    ASSERT_TRUE(pump_until([&] { return title() == "normal"; }, 20s));
    EXPECT_EQ(fullscreen_notice(), nullptr);
    press(GDK_KEY_a);  // at once: no new gesture
    // Serves twice: a wrongful return to fullscreen has time to happen, and the second after Esc
    // runs out, so that the next key counts as a new gesture.
    pump_for(1500ms);
    // The count catches a return that was over before the title could be read.
    EXPECT_EQ(entered, 1) << "back in fullscreen without a new gesture";
    EXPECT_EQ(fullscreen_notice(), nullptr);
    EXPECT_EQ(title(), "normal");

    press(GDK_KEY_b);  // more than a second after Esc
    ASSERT_TRUE(pump_until([&] { return entered == 2 && title() == "full"; }, 20s)) << title();
    EXPECT_TRUE(pump_until([] { return fullscreen_notice() != nullptr; }, 5s)) << "the notice again";
    press(GDK_KEY_Escape);
    ASSERT_TRUE(pump_until([&] { return title() == "normal"; }, 20s));
}

// --- Certificates the engine refused ---

class RefusedCertificates : public PageTakeover {
protected:
    // Makes two certificates and serves the first, with no host held to strict security. The base
    // class goes first because clearing the hosts needs its view.
    void SetUp() override {
        PageTakeover::SetUp();
        // A skip leaves SetUp here, yet TearDown still runs, with folder an empty path and nothing
        // to remove.
        if (g_autofree gchar* openssl = g_find_program_in_path("openssl"); !openssl) GTEST_SKIP() << "openssl, which makes the test certificates, is missing";
        // The process id keeps test runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("lumarin-certificates-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // The second is for the test in which the same host turns up with another certificate.
        for (const char* name : {"first", "second"}) {
            auto made = testing_support::new_test_certificate(folder, name);
            ASSERT_TRUE(made) << "openssl made no certificate";
            identities.push_back(*made);
        }
        https.use_tls(identities[0].pem);
        // A host remembered as strict from an earlier run would get a notice without its Continue
        // link and fail the tests that follow it.
        clear_strict_hosts();
        https.route("/", titled_page("secret"));
    }
    void TearDown() override {
        // Before the base class's TearDown, which destroys the window and with it the view that
        // this uses. Clearing here keeps the strict host of the last test from the next run.
        clear_strict_hosts();
        // With an error code, remove_all reports a failure instead of throwing, and a folder left
        // behind fails no test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        PageTakeover::TearDown();
    }

    // The engine keeps a host's strict transport security from run to run: none from an earlier.
    void clear_strict_hosts() {
        // Clearing is asynchronous, so the callback sets this flag and the wait below keeps it in
        // scope meanwhile. It tells that the clearing has ended, not that it succeeded. The
        // timespan of 0 means entries of any age.
        bool done = false;
        webkit_website_data_manager_clear(
            webkit_web_view_get_website_data_manager(view()), WEBKIT_WEBSITE_DATA_HSTS_CACHE, 0, nullptr,
            +[](GObject* manager, GAsyncResult* result, gpointer done) {
                webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
                *static_cast<bool*>(done) = true;
            },
            &done);
        ASSERT_TRUE(pump_until([&] { return done; }, 20s));
    }
    bool shows_notice() {
        // The title alone would not do: the load must also be over before the tests read the page
        // or send it keys.
        return pump_until([&] { return !loading() && title() == "Certificate not trusted"; },
                          20s);
    }
    // The engine's failure of a main-frame load with GIO's cancel, as its network process reports it.
    void engine_cancels(const std::string& address) {
        // Stays ours after the signal has been emitted, so it is freed below. What the handlers
        // return is of no interest here.
        GError* cancelled = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "Operation was cancelled");
        gboolean handled = FALSE;
        g_signal_emit_by_name(view(), "load-failed", WEBKIT_LOAD_STARTED, address.c_str(), cancelled, &handled);
        g_error_free(cancelled);
    }
    // The user follows the nth link on from the focus (View Certificate, Go Back, Continue, on a
    // notice just shown) with the keyboard.
    void follow_link(int nth) {
        // Gives the keys to the view. Within the page Tab moves on from the link focused last, so
        // the number depends on what was followed before: Continue is the third link on a new
        // notice, but the second after View Certificate.
        gtk_widget_grab_focus(GTK_WIDGET(view()));
        for (int i = 0; i < nth; ++i) press(GDK_KEY_Tab);
        press(GDK_KEY_Return);
    }

    std::filesystem::path folder;
    std::vector<testing_support::TestCertificate> identities;
    HttpServer https;
};

// Known by the start of its title, since the host follows it. A window without a title is passed
// over.
GtkWindow* certificate_viewer() {
    auto shown = shown_windows([](GtkWindow* w) {
        const char* t = gtk_window_get_title(w);
        return t && std::string(t).rfind("Certificate of ", 0) == 0;
    });
    return shown.empty() ? nullptr : shown.back();
}

TEST_F(RefusedCertificates, SelfSignedRefusedWithTheNoticeViewedThenContinuedTo) {
    const std::string address = https.https_url("127.0.0.1");
    call(ids::Navigate, {address});
    ASSERT_TRUE(shows_notice()) << title();
    EXPECT_EQ(uri(), address) << "the notice stands in place of the page";
    // Read once, so that every text is looked for in the same notice.
    const std::string notice = page_source();
    for (const char* text : {"127.0.0.1", "It is not issued by an authority that this system trusts.", "View Certificate",
                             "Go Back", "Continue to 127.0.0.1 (not recommended)"})
        EXPECT_NE(notice.find(text), std::string::npos) << text;
    // The certificate is judged during the handshake, before any request is sent, so the server
    // must not have seen one for the page.
    EXPECT_EQ(https.count("/"), 0) << "nothing was asked of the server over the refused connection";

    follow_link(1);
    ASSERT_TRUE(pump_until([] { return certificate_viewer() != nullptr; }, 10s)) << "no certificate viewer";
    GtkWindow* viewer = certificate_viewer();
    expect_page_question(viewer, window());
    EXPECT_EQ(std::string(gtk_window_get_title(viewer)), "Certificate of 127.0.0.1");
    const auto fingerprint = identities[0].fingerprint;
    EXPECT_NE(find_widget(GTK_WIDGET(viewer), [&](GtkWidget* w) {
                  return GTK_IS_LABEL(w) && gtk_label_get_text(GTK_LABEL(w)) == fingerprint;
              }),
              nullptr)
        << "its SHA-256 fingerprint";
    // Compared by type name, which spares the test the headers of the library that the widget
    // comes from.
    EXPECT_NE(find_widget(GTK_WIDGET(viewer), [](GtkWidget* w) {
                  return std::string(G_OBJECT_TYPE_NAME(w)) == "GcrCertificateWidget";
              }),
              nullptr);
    gtk_dialog_response(GTK_DIALOG(viewer), GTK_RESPONSE_CLOSE);
    // The viewer must be gone before the next keys are sent, which are meant for the notice.
    ASSERT_TRUE(pump_until([] { return certificate_viewer() == nullptr; }, 5s));

    follow_link(2);  // from View Certificate, where the focus is
    ASSERT_TRUE(shows("secret", address)) << title();
    EXPECT_EQ(uri(), address);
}

TEST_F(RefusedCertificates, ALoadTheEngineCancelledOnItsOwnIsLoadedOnceMore) {
    const std::string address = https.https_url("127.0.0.1");
    // Nothing has been navigated to yet: the failure is the first the view hears of this address.
    // Only a load that it starts itself can meet the refused certificate, so the notice proves
    // that it loaded again.
    engine_cancels(address);
    ASSERT_TRUE(shows_notice()) << title() << ": " << page_source();
    EXPECT_EQ(uri(), address);
    // The user's own Stop is no such cancel: nothing loads again.
    auto slow = titled_page("slow");
    // Longer than the waits below, so the load is still under way when Stop is called.
    slow.delay = 30s;
    server.route("/slow", slow);
    call(ids::Navigate, {server.address() + "/slow"});
    // Stop must interrupt a request that has reached the server; stopped any earlier, the count
    // below would prove nothing.
    ASSERT_TRUE(pump_until([&] { return server.count("/slow") == 1; }, 20s));
    call(ids::Stop);
    ASSERT_TRUE(pump_until([&] { return !loading(); }, 20s));
    // A wrongful reload would bring the count to 2 within this time.
    pump_for(1s);
    EXPECT_EQ(server.count("/slow"), 1);
}

TEST_F(RefusedCertificates, AHostWithStrictTransportSecurityOffersNoWayPast) {
    // Accepted once, the host asks for secure connections only; then a certificate of another.
    auto strict = titled_page("strict");
    // With the connection closed after each answer, the reload has to make a new handshake and so
    // meets the second certificate. A connection kept open would go on under the first.
    strict.headers = {"Strict-Transport-Security: max-age=3600", "Connection: close"};
    https.route("/", strict);
    // By name, because strict transport security does not apply to hosts given as IP addresses.
    const std::string address = https.https_url("localhost");
    call(ids::Navigate, {address});
    ASSERT_TRUE(shows_notice()) << title();
    EXPECT_NE(page_source().find("Continue to localhost (not recommended)"), std::string::npos);
    // The third link of a new notice is Continue.
    follow_link(3);
    ASSERT_TRUE(shows("strict", address)) << title();

    // Going on past the first certificate must not cover this one. The host is now known to be
    // strict, so the notice explains that and leaves the way back as its only offer.
    https.use_tls(identities[1].pem);
    call(ids::Refresh2);
    ASSERT_TRUE(shows_notice()) << title();
    const std::string notice = page_source();
    // Looks for the start of the link's text only, so a link naming any host would be caught.
    EXPECT_EQ(notice.find("Continue to"), std::string::npos) << "a way past";
    EXPECT_NE(notice.find("localhost accepts secure connections only."), std::string::npos);
    EXPECT_NE(notice.find("Go Back"), std::string::npos);
}

}  // namespace
