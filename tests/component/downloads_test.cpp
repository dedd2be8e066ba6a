// Downloads on the real engine, against a loopback server, answered through GTK's real dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "gtk_pump.h"
#include "http_server.h"
#include "read_text.h"
#include "scoped_tunables.h"
#include "downloads_window.h"
#include "test_hooks.h"
#include "toolkit/dispatch.h"
#include "web_downloads.h"
#include "web_view_fixture.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::pump_until;
namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// The two texts differ, so the digest in summary() tells whether a notes.txt in the folder is
// still the old file or the one the server sent.
const std::string mine = "the user's own notes, kept for years\n";
const std::string served = "what the page sends\n";

// Large enough to arrive in many pieces.
std::string big_body() {
    std::string body;
    // Stops at the first line that brings the text to 614400 bytes or more. The running number
    // makes every line different, so a lost or swapped piece changes the digest. The result is the
    // same on each call, which lets a case compare the saved file with a fresh big_body().
    for (int i = 0; body.size() < 600 * 1024; ++i) body += "line " + std::to_string(i) + " of the report\n";
    return body;
}

HttpServer::Response html(const std::string& body) {
    HttpServer::Response r;
    // The head is left open on purpose of the callers: a meta tag passed as body lands inside it,
    // as "/redirect" needs, while a body tag makes the parser close the head by itself.
    r.body = "<!DOCTYPE html><html><head><title>page</title>" + body + "</html>";
    return r;
}

HttpServer::Response attachment(const std::string& filename, const std::string& body) {
    HttpServer::Response r;
    r.content_type = "text/plain";
    r.body = body;
    // The name goes into the quoted string as it is, without escaping. A caller that wants a
    // backslash in the name has to send two, since a backslash escapes the next character there.
    r.headers = {"Content-Disposition: attachment; filename=\"" + filename + "\""};
    return r;
}

std::vector<GtkWindow*> shown_windows() {
    std::vector<GtkWindow*> shown;
    // GTK hands over the list but not the windows in it: the list is freed below, and the returned
    // pointers hold no reference, so they are good only until a window is destroyed. Callers ask
    // again after pumping instead of keeping the vector.
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w; w = w->next)
        if (gtk_widget_get_visible(GTK_WIDGET(w->data))) shown.push_back(GTK_WINDOW(w->data));
    g_list_free(all);
    return shown;
}

GtkWindow* shown_save_dialog() {
    // Returns the first one found, whatever window it belongs to, so run() checks the parent
    // separately. Null means no save dialog is up, which the waits below poll for.
    for (auto* w : shown_windows())
        if (GTK_IS_FILE_CHOOSER_DIALOG(w)) return w;
    return nullptr;
}

GtkWindow* shown_message_box(GtkWindow* over) {
    // The parent tells two kinds of box apart: over the save dialog it is GTK's question about
    // replacing a file, over the browser window it is a box the tests expect not to see.
    for (auto* w : shown_windows())
        if (GTK_IS_MESSAGE_DIALOG(w) && gtk_window_get_transient_for(w) == over) return w;
    return nullptr;
}

// What a row of the downloads window shows: its two top lines, its status and its buttons.
struct Row {
    std::string name, site, status;
    std::vector<std::string> buttons;
    // Stays 0 when the row shows no progress bar, so a wait for a growing fraction also covers the
    // time before the bar appears.
    double fraction = 0;
};

void read_widgets(GtkWidget* widget, std::vector<std::string>& labels, Row& row) {
    // A hidden widget is left out together with everything inside it, so the row holds what a user
    // could see, not buttons or bars kept hidden for another state.
    if (!gtk_widget_get_visible(widget)) return;
    if (GTK_IS_BUTTON(widget)) {
        // Returns before the container branch: a button is a container too, and its caption label
        // would otherwise be counted among the row's text lines and shift their order.
        row.buttons.push_back(gtk_button_get_label(GTK_BUTTON(widget)));
        return;
    }
    if (GTK_IS_LABEL(widget)) labels.push_back(gtk_label_get_text(GTK_LABEL(widget)));
    if (GTK_IS_PROGRESS_BAR(widget)) row.fraction = gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget));
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c; c = c->next) read_widgets(GTK_WIDGET(c->data), labels, row);
        g_list_free(children);
    }
}

// Goes down through widgets that hold a single child, such as a window or a scrolled area. It
// gives up with null at a container of several children, so a list placed beside other widgets in
// a box would not be found.
GtkListBox* find_list(GtkWidget* widget) {
    if (GTK_IS_LIST_BOX(widget)) return GTK_LIST_BOX(widget);
    if (!GTK_IS_BIN(widget)) return nullptr;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    return child ? find_list(child) : nullptr;
}

// Gives an empty Row while the window, its list or the row does not exist yet. Tests can therefore
// poll it from a wait without checking first; an empty name or a fraction of 0 simply fails the
// condition.
Row row_at(int index) {
    Row row;
    GtkWindow* window = toolkit::downloads_window();
    if (!window) return row;
    GtkListBoxRow* shown = find_list(GTK_WIDGET(window)) ? gtk_list_box_get_row_at_index(find_list(GTK_WIDGET(window)), index) : nullptr;
    if (!shown) return row;
    std::vector<std::string> labels;
    read_widgets(GTK_WIDGET(shown), labels, row);
    // The grid lists its children last added first.
    std::reverse(labels.begin(), labels.end());
    // The labels are told apart by position alone: name, site, status. With fewer than three
    // visible, the texts stay empty rather than being assigned to the wrong field.
    if (labels.size() >= 3) {
        row.name = labels[0];
        row.site = labels[1];
        row.status = labels[2];
    }
    // Sorted so that comparisons do not depend on how the buttons are packed. Expected lists must
    // be in sorted order too: "Open" comes before "Open Folder".
    std::sort(row.buttons.begin(), row.buttons.end());
    return row;
}

// Relies on the window putting the latest download at the top of its list.
Row newest_row() { return row_at(0); }

// Searches depth first and stops at the first match. The caption must match in full, so "Open"
// does not find "Open Folder", and a button that is itself hidden is passed over.
GtkWidget* find_button_in(GtkWidget* widget, const std::string& caption) {
    if (GTK_IS_BUTTON(widget) && gtk_widget_get_visible(widget) && gtk_button_get_label(GTK_BUTTON(widget)) &&
        caption == gtk_button_get_label(GTK_BUTTON(widget)))
        return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c && !found; c = c->next) found = find_button_in(GTK_WIDGET(c->data), caption);
    g_list_free(children);
    return found;
}

// The newest row's button of that caption.
GtkWidget* find_button(const std::string& caption) {
    // Without a downloads window the null passes through find_list, whose type checks are false
    // for null, and the failure is reported below. EXPECT is used there because an ASSERT cannot
    // return from a function that gives back a value.
    GtkListBox* list = find_list(GTK_WIDGET(toolkit::downloads_window()));
    GtkListBoxRow* row = list ? gtk_list_box_get_row_at_index(list, 0) : nullptr;
    GtkWidget* button = row ? find_button_in(GTK_WIDGET(row), caption) : nullptr;
    EXPECT_NE(button, nullptr) << caption;
    return button;
}

// Every file in the folder, hidden ones too, with its bytes.
Files files_in(const fs::path& folder) {
    // Reads one level of the folder. A partial or temporary file a download leaves there shows up
    // as an extra entry, which is how the comparisons notice it. The map orders by name, so the
    // order of the directory does not matter.
    Files files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = testing_support::read_text(entry.path());
    return files;
}

// Names, sizes and a digest of the bytes: short enough to read in a failure.
std::string summary(const Files& files) {
    std::string text;
    for (const auto& [name, bytes] : files) {
        // The length is passed explicitly, so bytes after a zero byte count as well. Twelve hex
        // digits are kept for the text, and the digest string belongs to the caller, hence the
        // g_free.
        gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, bytes.data(), bytes.size());
        text += name + " (" + std::to_string(bytes.size()) + " bytes, " + std::string(digest, 12) + ")\n";
        g_free(digest);
    }
    // An empty folder gets words of its own, so a failed comparison does not print a blank.
    return text.empty() ? "no file\n" : text;
}

// Answers GTK's own question before replacing a file, which it asks in a loop of its own.
class OverwriteQuestion {
public:
    // Has to exist before the Save response is sent. GTK may ask inside that very call and not
    // return until it is answered, so code after the call could not answer. The timer still fires
    // in GTK's inner loop, looks for the question every 20 ms and answers it from there.
    OverwriteQuestion(GtkWindow* chooser, int answer) : chooser_(chooser), answer_(answer) {
        source_ = g_timeout_add(20, &OverwriteQuestion::look, this);
    }
    ~OverwriteQuestion() {
        // The timer holds a bare pointer to this object, so it must not outlive it. The id is 0
        // once look() has ended the timer itself, and GLib complains about removing a source that
        // is already gone.
        if (source_) g_source_remove(source_);
    }
    bool asked() const { return asked_; }

private:
    // Keeps polling until a message box over this chooser is shown, answers it once, then ends the
    // timer. A second question would stay unanswered.
    static gboolean look(gpointer data) {
        auto* self = static_cast<OverwriteQuestion*>(data);
        GtkWindow* question = shown_message_box(self->chooser_);
        if (!question) return G_SOURCE_CONTINUE;
        self->asked_ = true;
        // Returning G_SOURCE_REMOVE destroys the source, so the id is cleared for the destructor.
        self->source_ = 0;
        gtk_dialog_response(GTK_DIALOG(question), self->answer_);
        return G_SOURCE_REMOVE;
    }
    GtkWindow* chooser_;
    int answer_;
    guint source_ = 0;
    bool asked_ = false;
};

enum class Answer {
    Cancel,         // the save dialog's Cancel
    OtherName,      // "notes (2).txt" typed in, then Save
    Proposed,       // Save with what is proposed, no file of that name there
    Replace,        // Save over the existing file, confirmed at GTK's question
    DeclineReplace  // Save over it, declined at the question, then Cancel
};

// One download from navigation to its end. The proposed name is checked in the dialog and again as
// the row's name, unless another name was typed. The failed flag is not looked at for Cancel and
// DeclineReplace, because run() returns before the row is read.
struct Case {
    const char* what;
    std::string page;      // what the view loads
    Files before;          // the download folder's files before
    std::string proposed;  // the name the dialog proposes
    Answer answer;
    Files after;           // every file of the folder afterwards
    bool failed;           // its row in the downloads window names a failure
};

// SetUp() offers pages that start downloads in different ways and listens on the shared web
// context. The handler there counts the ends of downloads in finished, and run() takes a case
// through it: fill a folder, navigate, answer the dialog, wait for the count to rise, then compare
// the folder and the row.
class Downloads : public testing_support::WebViewFixture {
protected:
    void SetUp() override {
        server.route("/notes", attachment("notes.txt", served));
        // The page moves on by itself after 0 seconds, so the download starts at an address other
        // than the one navigated to, with no click.
        server.route("/redirect", html("<meta http-equiv=\"refresh\" content=\"0;url=/notes\">"));
        server.route("/frame", html("<body><iframe src=\"/notes\" style=\"display:none\"></iframe></body>"));
        server.route("/report", attachment("report.txt", big_body()));
        // The page clicks its own link on load, so the download comes from a followed link without
        // real pointer input.
        server.route("/click", html("<body onload=\"document.getElementById('l').click()\">"
                                    "<a id=\"l\" href=\"/report\">report</a></body>"));
        HttpServer::Response plain;
        // Sent without a Content-Disposition header: plain text would normally be displayed, so it
        // is the link's download attribute in the pages below that turns it into a file and names
        // it.
        plain.content_type = "text/plain";
        plain.body = served;
        server.route("/plain", plain);
        server.route("/anchor", html("<body onload=\"document.getElementById('l').click()\">"
                                     "<a id=\"l\" href=\"/plain\" download=\"saved.txt\">save</a></body>"));
        server.route("/hidden-anchor", html("<body onload=\"document.getElementById('l').click()\">"
                                            "<a id=\"l\" href=\"/plain\" download=\"..profile\">save</a></body>"));
        auto cut = attachment("notes.txt", big_body());
        // Half of the body is enough for data to have arrived before the connection ends, so the
        // failure comes in the middle of writing and not at the start.
        cut.cut_after = cut.body.size() / 2;
        server.route("/cut", cut);
        server.route("/folders", attachment("../../.config/autostart/..evil.desktop", served));
        // The source text has four backslashes, the header two, and a reader of the quoted string
        // gets one: ..\..\evil.txt.
        server.route("/backslashes", attachment("..\\\\..\\\\evil.txt", served));
        server.route("/dots", attachment("...", served));

        // A fresh folder for each test, so files of one cannot be found by another. The returned
        // string is GLib's to free, and is copied into root first.
        gchar* made = g_dir_make_tmp("lumarin-downloads-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        root = made;
        g_free(made);
        g_signal_connect(toolkit::web_context(), "download-started", G_CALLBACK(on_download_started), this);
    }

    void TearDown() override {
        // The web context lives longer than this fixture. Disconnected first, so that no download
        // starting during the cleanup calls back with a pointer to a finished test.
        g_signal_handlers_disconnect_by_data(toolkit::web_context(), this);
        // A test that stopped early can leave its dialog up, and the next test's
        // shown_save_dialog() would take it for its own.
        for (auto* w : shown_windows())
            if (GTK_IS_DIALOG(w)) gtk_widget_destroy(GTK_WIDGET(w));
        // The downloads window is the program's one and outlives the test: hidden, as closed, a
        // later test sees it come up for its own download.
        if (GtkWindow* list = toolkit::downloads_window()) gtk_widget_hide(GTK_WIDGET(list));
        // A download a failed test left going ends after this fixture.
        for (auto* download : downloads) {
            g_signal_handlers_disconnect_by_data(download, this);
            g_object_unref(download);
        }
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that is already gone or
        // cannot be removed does not fail the test.
        fs::remove_all(root, ignored);
    }

    // Connected after the component's own handlers: once it runs, the component is done.
    static void on_download_started(WebKitWebContext*, WebKitDownload* download, Downloads* self) {
        // The reference keeps the object alive until TearDown() has disconnected from it, even if
        // the download ended and everyone else let go of it long before.
        self->downloads.push_back(WEBKIT_DOWNLOAD(g_object_ref(download)));
        // WebKit emits "finished" after a failure or a cancel as well as after success, so the
        // counter means ended, not saved. The plus turns the lambda into a plain function pointer,
        // which G_CALLBACK needs.
        g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, Downloads* s) { ++s->finished; }),
                         self);
    }

    // The ASSERTs leave only this function. A caller that runs several cases has to check
    // HasFatalFailure() itself, as run_all() does.
    void run(const Case& c, const fs::path& folder) {
        fs::create_directory(folder);
        for (const auto& [name, bytes] : c.before) std::ofstream(folder / name, std::ios::binary) << bytes;
        // Set before navigating, since the dialog takes its folder from here when the download
        // comes in.
        tunables->download_folder = folder.string();
        // The counter runs on across the cases of a test, so the end of this download is seen as a
        // rise above this value.
        const int finished_before = finished;

        call(toolkit::web_view::Navigate, {server.address() + c.page});
        ASSERT_TRUE(pump_until([] { return shown_save_dialog() != nullptr; }, 20s)) << "no save dialog";
        GtkWindow* dialog = shown_save_dialog();
        EXPECT_EQ(gtk_window_get_transient_for(dialog), window());
        EXPECT_FALSE(gtk_window_get_modal(dialog)) << "the window's buttons stay usable";
        auto* chooser = GTK_FILE_CHOOSER(dialog);
        gchar* current = gtk_file_chooser_get_current_folder(chooser);
        // Both getters return a string to be freed, or null, which is compared as empty text.
        EXPECT_EQ(current ? std::string(current) : "", folder.string());
        g_free(current);
        gchar* name = gtk_file_chooser_get_current_name(chooser);
        EXPECT_EQ(name ? std::string(name) : "", c.proposed);
        g_free(name);
        // The data may already be arriving while the dialog is up. Nothing of it may be in the
        // folder yet, not even under a temporary name.
        EXPECT_EQ(summary(files_in(folder)), summary(c.before)) << "written before the answer";

        switch (c.answer) {
            case Answer::Cancel: gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL); break;
            case Answer::OtherName:
                gtk_file_chooser_set_current_name(chooser, "notes (2).txt");
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
                break;
            case Answer::Proposed: gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT); break;
            case Answer::Replace:
            case Answer::DeclineReplace: {
                const bool replace = c.answer == Answer::Replace;
                // Created before the response on the next line, as the question can come up and be
                // answered while that call is still running.
                OverwriteQuestion question(dialog, replace ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
                // Also makes sure that the question came at all: a file replaced without one would
                // leave asked() false until the time is up.
                ASSERT_TRUE(pump_until([&] { return question.asked(); }, 20s)) << "replaced without asking";
                // Declining answers GTK's question alone. The save dialog has to be the same one
                // and still open, and the download ends with the second Cancel.
                if (!replace) {
                    ASSERT_EQ(shown_save_dialog(), dialog) << "the save dialog did not stay";
                    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
                }
                break;
            }
        }
        // Waits for the end before looking at the folder, because a file still being written or
        // cleaned up would make the comparison depend on timing.
        ASSERT_TRUE(pump_until([&] { return finished > finished_before; }, 20s)) << "the download did not end";
        EXPECT_EQ(shown_save_dialog(), nullptr);
        EXPECT_EQ(summary(files_in(folder)), summary(c.after));

        EXPECT_EQ(shown_message_box(window()), nullptr) << "a modal box for a download";
        // No place was chosen in these two cases, so the newest row, if there is one, need not be
        // this download's.
        if (c.answer == Answer::Cancel || c.answer == Answer::DeclineReplace) return;
        // Once a place is chosen, the downloads window shows how the download ended.
        const Row row = newest_row();
        EXPECT_EQ(row.name, c.answer == Answer::OtherName ? "notes (2).txt" : c.proposed);
        // The host alone, without the port of the test server.
        EXPECT_EQ(row.site, "127.0.0.1");
        if (c.failed) {
            EXPECT_EQ(row.buttons, std::vector<std::string>{"Try Again"});
            EXPECT_FALSE(row.status.empty()) << "no reason given";
        } else {
            EXPECT_EQ(row.buttons, (std::vector<std::string>{"Open", "Open Folder"}));
        }
    }

    void run_all(const std::vector<Case>& cases) {
        int n = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Each case gets a folder named by its number, "0", "1" and so on, so what one leaves
            // behind cannot affect the next.
            run(c, root / std::to_string(n++));
            // A case that broke off may have left its dialog up, and the next would answer that
            // one instead of its own.
            if (HasFatalFailure()) return;
        }
    }

    testing_support::ScopedTunables tunables;
    fs::path root;
    // Each entry holds a reference, given back in TearDown().
    std::vector<WebKitDownload*> downloads;
    // Downloads ended so far in this test, whether saved, failed or cancelled.
    int finished = 0;
};

TEST_F(Downloads, AFileOfTheNameIsKeptUnlessTheUserConfirmsReplacingIt) {
    const Files existing{{"notes.txt", mine}};
    // The last case sets the strictest rule: even after the user agreed to replace the file, its
    // old bytes must still be there when the download breaks off half-way. The old file may
    // therefore be given up only once the new one is complete.
    run_all({
        {"a redirect to a name that exists, cancelled", "/redirect", existing, "notes.txt", Answer::Cancel, existing,
         false},
        {"a hidden frame's attachment, saved under another name", "/frame", existing, "notes.txt",
         Answer::OtherName, {{"notes.txt", mine}, {"notes (2).txt", served}}, false},
        {"a redirect, replacing declined at GTK's question", "/redirect", existing, "notes.txt",
         Answer::DeclineReplace, existing, false},
        {"a redirect, replacing confirmed", "/redirect", existing, "notes.txt", Answer::Replace,
         {{"notes.txt", served}}, false},
        {"cut short half-way over a file the user chose to replace", "/cut", existing, "notes.txt",
         Answer::Replace, existing, true},
    });
}

TEST_F(Downloads, ANewFileAppearsWholeUnderTheChosenName) {
    // The folders start empty, so the case cut short expects an empty folder afterwards: no half
    // file under the chosen name and no temporary one beside it.
    run_all({
        {"a clicked attachment", "/click", {}, "report.txt", Answer::Proposed, {{"report.txt", big_body()}}, false},
        {"a link with a download name", "/anchor", {}, "saved.txt", Answer::Proposed, {{"saved.txt", served}},
         false},
        {"cut short half-way", "/cut", {}, "notes.txt", Answer::Proposed, {}, true},
    });
}

TEST_F(Downloads, TheProposedNameIsABareFileName) {
    // The answer is Cancel throughout, since only the proposal matters. For example,
    // ../../.config/autostart/..evil.desktop loses its folders, leaving ..evil.desktop, and then
    // its leading dots, leaving evil.desktop. From "..." nothing remains, so the name falls back
    // to "download".
    run_all({
        {"a server name with folders and leading dots", "/folders", {}, "evil.desktop", Answer::Cancel, {}, false},
        {"a server name with backslashes", "/backslashes", {}, "evil.txt", Answer::Cancel, {}, false},
        {"a link's download name with leading dots", "/hidden-anchor", {}, "profile", Answer::Cancel, {}, false},
        {"a server name of dots only", "/dots", {}, "download", Answer::Cancel, {}, false},
    });
}

// The question outlives neither the window it belongs to nor the view in it.
TEST_F(Downloads, ClosingTheWindowWithTheQuestionUpCancelsTheDownload) {
    const fs::path folder = root / "closed";
    fs::create_directory(folder);
    const Files existing{{"notes.txt", mine}};
    std::ofstream(folder / "notes.txt", std::ios::binary) << mine;
    tunables->download_folder = folder.string();

    call(toolkit::web_view::Navigate, {server.address() + "/redirect"});
    ASSERT_TRUE(pump_until([] { return shown_save_dialog() != nullptr; }, 20s)) << "no save dialog";
    ASSERT_EQ(gtk_window_get_transient_for(shown_save_dialog()), window());
    // Destroys the browser window itself with the save dialog unanswered. The download must still
    // end, or the wait on the next line runs out. The count starts at 0 for each test, so any end
    // is this one's.
    gtk_widget_destroy(GTK_WIDGET(window()));
    ASSERT_TRUE(pump_until([&] { return finished > 0; }, 20s)) << "the download did not end";
    EXPECT_EQ(shown_save_dialog(), nullptr);
    EXPECT_EQ(summary(files_in(folder)), summary(existing));
    // Looks at all windows, because the window a box would have belonged to is gone and cannot
    // serve as a filter.
    for (auto* w : shown_windows()) EXPECT_FALSE(GTK_IS_MESSAGE_DIALOG(w)) << "a box for a download nobody wants";
}

}  // namespace

namespace {

// A page whose hidden frames each start a download, with no press of the user's.
void route_burst(HttpServer& server, int files) {
    std::string frames;
    for (int i = 1; i <= files; ++i) {
        const std::string n = std::to_string(i);
        server.route("/burst" + n, attachment("part" + n + ".txt", "part " + n + "\n"));
        frames += "<iframe src=\"/burst" + n + "\" style=\"display:none\"></iframe>";
    }
    server.route("/burst", html("<body>" + frames + "</body>"));
}

int shown_save_dialogs() {
    int n = 0;
    // Counts them all, where shown_save_dialog() stops at the first, so that two questions at once
    // are noticed.
    for (auto* w : shown_windows()) n += GTK_IS_FILE_CHOOSER_DIALOG(w) ? 1 : 0;
    return n;
}

}  // namespace

// A page's first download of its own is asked about as ever; the rest wait for one answer for its
// site, and never more than one save question is up.
TEST_F(Downloads, APageDownloadingByItselfAsksOnceForTheRest) {
    HttpServer other;  // each case a site of its own: a site's answer holds for the run
    route_burst(server, 4);
    route_burst(other, 4);
    struct BurstCase {
        // The first of the four downloads is cancelled in both cases. The number of files is what
        // the bar's answer lets through of the other three: none when blocked, 3 when allowed.
        const char* what;
        HttpServer& site;
        int answer;  // the bar's: 0 Allow, 1 Block
        std::size_t files;
    };
    const BurstCase cases[] = {
        {"blocked", server, 1, 0},
        {"allowed", other, 0, 3},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root / ("burst" + std::to_string(n++));
        fs::create_directory(folder);
        tunables->download_folder = folder.string();
        const int finished_before = finished;
        call(toolkit::web_view::Navigate, {c.site.url("/burst")});

        // Its folder as soon as GTK has it.
        auto folder_shown = [] {
            gchar* current = shown_save_dialog() ? gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(shown_save_dialog())) : nullptr;
            g_free(current);
            return current != nullptr;
        };
        // The highest number of save dialogs seen at any poll. The waits of a case go through
        // watch, so the count is taken from the navigation until the last download has ended.
        int most = 0;
        auto watch = [&](const std::function<bool()>& done) {
            return pump_until([&] {
                most = std::max(most, shown_save_dialogs());
                return done();
            }, 20s);
        };
        // Both have to be up together: the bar must not wait for the first dialog to be answered.
        ASSERT_TRUE(watch([&] { return shown_save_dialog() && bar(); }))
            << "the first one's save dialog and the question for the rest: dialog " << (shown_save_dialog() != nullptr)
            << ", question " << bar_text() << ", requests " << server.requests().size() << ", page " << uri();
        EXPECT_EQ(bar_text(), "127.0.0.1 wants to download several files");
        // Answered once GTK shows its folder, as a person would: a chooser closed while it still
        // reads its folder leaves a block of GTK's own behind.
        ASSERT_TRUE(watch(folder_shown)) << "the first save dialog";
        gtk_dialog_response(GTK_DIALOG(shown_save_dialog()), GTK_RESPONSE_CANCEL);  // the first one
        ASSERT_TRUE(watch([&] { return finished == finished_before + 1; }));
        // Given after the first download ended, so the dialogs that follow belong to the downloads
        // that were waiting for this answer.
        gtk_info_bar_response(bar(), c.answer);
        // Not entered when the site is blocked. Otherwise each dialog is saved and its download
        // awaited before the next is expected.
        for (std::size_t saved = 0; saved < c.files; ++saved) {
            ASSERT_TRUE(watch(folder_shown)) << "save dialog " << saved;
            gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(shown_save_dialog()));
            EXPECT_EQ(std::string(current ? current : ""), folder.string());
            g_free(current);
            gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(shown_save_dialog()));
            // The frames load side by side, so which part comes next is not fixed. Searching
            // backwards from position 0 finds "part" only at the very start of the name.
            EXPECT_EQ(std::string(name ? name : "").rfind("part", 0), 0u) << name;
            g_free(name);
            gtk_dialog_response(GTK_DIALOG(shown_save_dialog()), GTK_RESPONSE_ACCEPT);
            // One end is the cancelled first download: after saving number 0 the count is 2 above
            // the start, after number 2 it is 4.
            ASSERT_TRUE(watch([&] { return finished == finished_before + 2 + int(saved); }))
                << finished - finished_before << " ended; " << newest_row().name << ": " << newest_row().status;
        }
        // When blocked, this is where the three held downloads are seen to end without a dialog.
        // When allowed, the count is there already.
        ASSERT_TRUE(watch([&] { return finished == finished_before + 4; })) << "the rest did not end";
        EXPECT_EQ(most, 1) << "save questions at once";
        EXPECT_EQ(bar(), nullptr);
        EXPECT_EQ(files_in(folder).size(), c.files) << summary(files_in(folder));
        EXPECT_EQ(shown_message_box(window()), nullptr);
    }
}

// Watched in the downloads window: it moves, Cancel leaves nothing, Try Again finishes it in the
// place chosen, and then it can be opened and shown in its folder.
TEST_F(Downloads, TheDownloadsWindowFollowsADownloadToItsEnd) {
    // Some 12 s long: what arrives while the save dialog is up is kept for it, and a slow build
    // (the sanitizers') takes seconds to show and answer that dialog.
    auto slow = attachment("big.bin", std::string(6 * 1024 * 1024, 'x'));
    slow.content_type = "application/octet-stream";
    // 6 MiB at 512 KiB a second gives the 12 seconds.
    slow.bytes_per_second = 512 * 1024;
    server.route("/slow", slow);
    const fs::path folder = root / "watched";
    fs::create_directory(folder);
    tunables->download_folder = folder.string();
    std::vector<std::string> launched;
    // Takes the place of opening addresses for real and records them in order. It refers to the
    // local vector, so it is taken out again at the end of the test.
    toolkit::set_launcher([&](const std::string& uri) {
        launched.push_back(uri);
        return true;
    });
    toolkit::set_file_manager_bus_name("org.lumarin.Test.NoFileManager");  // falls back to the folder

    call(toolkit::web_view::Navigate, {server.address() + "/slow"});
    ASSERT_TRUE(pump_until([] { return shown_save_dialog() != nullptr; }, 20s));
    gtk_dialog_response(GTK_DIALOG(shown_save_dialog()), GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(pump_until([] { return toolkit::downloads_window() &&
                                       gtk_widget_get_visible(GTK_WIDGET(toolkit::downloads_window())); }, 20s));
    EXPECT_EQ(gtk_window_get_transient_for(toolkit::downloads_window()), window());
    EXPECT_FALSE(gtk_window_get_modal(toolkit::downloads_window()));
    // About 315 KB of the 6291456 bytes, enough for the row to have a speed and a remaining time
    // to show.
    ASSERT_TRUE(pump_until([] { return newest_row().fraction > 0.05; }, 20s)) << newest_row().status;
    const Row moving = newest_row();
    EXPECT_EQ(moving.buttons, std::vector<std::string>{"Cancel"});
    const std::string space = "\u00a0";  // GLib's, between a size and its unit
    // 6291456 bytes are 6.29 million, shown as 6.3 MB in decimal units. The received part and the
    // speed vary, so only the fixed pieces of the text are looked for.
    EXPECT_NE(moving.status.find(" of 6.3" + space + "MB, "), std::string::npos) << moving.status;
    EXPECT_NE(moving.status.find("/s, "), std::string::npos) << moving.status;
    EXPECT_NE(moving.status.find(" s left"), std::string::npos) << moving.status;
    ASSERT_TRUE(pump_until([&] { return newest_row().fraction > moving.fraction; }, 20s)) << "it did not move";
    // Closing the window stops nothing.
    gtk_window_close(toolkit::downloads_window());
    // The close request is handled by the main loop, so the window is still visible right after
    // the call. It is hidden, not destroyed, and the pointer stays usable.
    ASSERT_TRUE(pump_until([] { return !gtk_widget_get_visible(GTK_WIDGET(toolkit::downloads_window())); }));

    toolkit::show_downloads_window(window());
    const int finished_before = finished;
    // That the row still has a Cancel button after the window was closed and shown again means the
    // download is still going.
    gtk_button_clicked(GTK_BUTTON(find_button("Cancel")));
    ASSERT_TRUE(pump_until([&] { return finished > finished_before; }, 20s));
    EXPECT_EQ(summary(files_in(folder)), "no file\n") << "cancelled";
    EXPECT_EQ(newest_row().buttons, std::vector<std::string>{"Try Again"});

    gtk_button_clicked(GTK_BUTTON(find_button("Try Again")));
    // The cancel was the first end, so the retry is the second. The wait is longer than elsewhere
    // because the throttled body takes some 12 seconds to come in full.
    ASSERT_TRUE(pump_until([&] { return finished > finished_before + 1; }, 60s)) << newest_row().status;
    EXPECT_EQ(shown_save_dialog(), nullptr) << "asked again";
    const Row done = newest_row();
    EXPECT_EQ(done.buttons, (std::vector<std::string>{"Open", "Open Folder"})) << done.status;
    EXPECT_EQ(done.status, "6.3" + space + "MB");
    EXPECT_EQ(files_in(folder).size(), 1u) << summary(files_in(folder));
    EXPECT_TRUE(fs::exists(folder / "big.bin"));

    gtk_button_clicked(GTK_BUTTON(find_button("Open")));
    gtk_button_clicked(GTK_BUTTON(find_button("Open Folder")));
    // Waits for both clicks, whose addresses are then expected in the order of clicking: first the
    // file, then the folder that holds it.
    ASSERT_TRUE(pump_until([&] { return launched.size() == 2; }, 20s));
    EXPECT_EQ(launched[0], "file://" + (folder / "big.bin").string());
    EXPECT_EQ(launched[1], "file://" + folder.string());
    toolkit::set_launcher(nullptr);
    toolkit::set_file_manager_bus_name("");
}
