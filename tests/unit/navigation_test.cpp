// The navigation buttons and the address box of the browser window against a recording fake.
#include <gtest/gtest.h>

#include "fake_components.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms_fixture.h"
#include "gtk_pump.h"
#include "runtime.h"
#include "settings/settings.h"
#include "test_hooks.h"
#include "toolkit/application.h"

namespace {

using testing_support::Call;
using testing_support::FakeComponents;
using toolkit::CallKind;
using toolkit::ControlKind;
using toolkit::Value;
namespace ids = toolkit::web_view;

// Tests that treat the buttons alike loop over this list, so a button missing here is not covered
// by them.
const char* const kButtons[] = {"Command1", "Command2", "Command3", "Command4",
                                "Command5", "Command6", "Command7", "Command8"};

// Adds a log of title changes to the shared forms fixture, which supplies the fake web view and
// the list of failures.
class Navigation : public testing_support::FormsFixture {
protected:
    // The browser window, loaded and shown; its start-page call is left out of the log.
    lumarin::Form1& open() {
        auto& form = lumarin::Form1::instance();
        form.show();
        web.calls.clear();
        // Connected after show(), so titles set while the form loads stay out of the log. Each
        // open() connects one more handler: a second call in the same test would log each change
        // of the same window twice.
        toolkit::window_of(form)->property_title().signal_changed().connect(
            [this, &form] { titles.push_back(toolkit::window_of(form)->get_title()); });
        return form;
    }
    // Casting to a reference throws if Text1 is not backed by an entry, so a test stops here and
    // does not go on with a null pointer.
    Gtk::Entry& box(lumarin::Form1& form) { return dynamic_cast<Gtk::Entry&>(*toolkit::widget_of(form, "Text1")); }
    // clicked() emits the signal directly, without a pointer event, so the button's handler has
    // finished when this returns and the log can be read at once.
    void click(lumarin::Form1& form, const char* button) {
        dynamic_cast<Gtk::Button&>(*toolkit::widget_of(form, button)).clicked();
    }

    std::vector<std::string> titles;  // every write of the window title, in order
};

TEST_F(Navigation, EachButtonMakesExactlyOneCallAndTouchesNothingElse) {
    struct Case {
        const char* button;
        int id;
        std::vector<Value> args;
    };
    const Case cases[] = {
        {"Command1", ids::GoBack, {}},
        {"Command2", ids::GoForward, {}},
        {"Command3", ids::Stop, {}},
        {"Command4", ids::Refresh2, {}},  // no refresh level
        {"Command5", ids::Navigate, {"http://www"}},
        {"Command6", ids::Navigate, {lumarin::VideoSiteAddress}},
        {"Command7", ids::Navigate, {lumarin::SocialSiteAddress}},
        {"Command8", ids::GoHome, {}},
    };
    auto& form = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Cleared for each button, so the single call counted below can only come from this click.
        web.calls.clear();
        click(form, c.button);
        // Must be an ASSERT: the lines after it index calls[0], which an empty log does not have.
        ASSERT_EQ(web.calls.size(), 1u);
        EXPECT_EQ(web.calls[0].id, c.id);
        EXPECT_EQ(web.calls[0].kind, CallKind::Method);
        EXPECT_EQ(web.calls[0].args, c.args);
        EXPECT_EQ(form.caption(), "Tavrin Ondrel");
        // The box still holds its initial text, the same text Command5 passed to Navigate. The
        // caption differs from it because the title follows the box only once the box changes.
        EXPECT_EQ(form.control("Text1").text(), "http://www");
    }
    // Twice in a row, with no page to go back or forward to: the calls are made regardless.
    web.calls.clear();
    click(form, "Command1");
    click(form, "Command1");
    click(form, "Command2");
    // Two calls back and one forward. Nothing is dropped for being repeated or for having no
    // history to move through.
    EXPECT_EQ(web.calls.size(), 3u);
    EXPECT_TRUE(titles.empty()) << "no button writes the title";
    EXPECT_TRUE(failures.empty());
    for (const char* button : kButtons) EXPECT_TRUE(toolkit::widget_of(form, button)->get_sensitive()) << button;
}

TEST_F(Navigation, GoSendsTheBoxTextExactlyAsItIs) {
    // 1048576 ASCII characters, far beyond the box's limit, so this is the one text in the list
    // that gets cut.
    std::string mega(1 << 20, 'x');
    const std::string texts[] = {
        "",
        "  example.org  ",
        "127.0.0.1:8001",
        "exa mple.org",
        "foo:bar",
        "a\x01\x1b\x7f" "b",
        "\u05E9\u05DC\u05D5\u05DD.\u05D8\u05E1\u05D8",
        "\u202Egnp.exe",
        "\U0001F600.example",
        mega,
    };
    auto& form = open();
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        form.control("Text1").set_text(text);
        // The text box holds at most 65534 characters: a longer paste stops there.
        const std::string shown = form.control("Text1").text();
        // True only when shown is a prefix of text. An empty shown would pass as well, so texts
        // below the limit must also match in full.
        EXPECT_TRUE(text.compare(0, shown.size(), shown) == 0);
        if (text.size() < 65534) {
            EXPECT_EQ(shown, text);
        }
        // Comparing inside EXPECT_TRUE keeps a text of up to 65534 characters out of the failure
        // message.
        EXPECT_TRUE(form.caption() == shown) << "the title mirrors the box";
        web.calls.clear();
        click(form, "Command5");
        ASSERT_EQ(web.calls.size(), 1u);
        EXPECT_EQ(web.calls[0].id, ids::Navigate);
        EXPECT_TRUE(web.calls[0].args == std::vector<Value>{shown}) << "the whole text, unchanged";
        EXPECT_TRUE(form.caption() == shown);
        EXPECT_TRUE(form.control("Text1").text() == shown);
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(Navigation, RefusedCallGoesToTheDefaultHandlingAndChangesNothing) {
    // Set before open(), so the fake already refuses these calls while the window loads. Failures
    // from that time are dropped by the clear inside the loop.
    web.fail_ids = {ids::GoBack, ids::GoForward, ids::GoHome, ids::Navigate, ids::Refresh2, ids::Stop};
    auto& form = open();
    form.control("Text1").set_text("typed");
    // Setting the text has just written a title. Dropping it lets the check at the end show that
    // no refused click wrote another.
    titles.clear();
    for (const char* button : kButtons) {
        SCOPED_TRACE(button);
        web.calls.clear();
        failures.clear();
        click(form, button);
        EXPECT_EQ(web.calls.size(), 1u) << "tried once, not retried";
        ASSERT_EQ(failures.size(), 1u);
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with, for example, "Command1_Click: ".
        EXPECT_EQ(failures[0].rfind(std::string(button) + "_Click: ", 0), 0u) << failures[0];
        EXPECT_EQ(form.caption(), "typed");
        EXPECT_EQ(form.control("Text1").text(), "typed");
        EXPECT_TRUE(toolkit::widget_of(form, button)->get_sensitive());
    }
    EXPECT_TRUE(titles.empty());
    EXPECT_TRUE(toolkit::window_of(form)->get_visible()) << "the program goes on";
}

TEST_F(Navigation, TitleFollowsEveryChangeOfTheBox) {
    auto& form = open();
    auto& entry = box(form);
    EXPECT_TRUE(titles.empty()) << "loading the initial text is no change";

    // Cleared, then three characters typed: one title per change, the last one the three.
    entry.delete_text(0, -1);
    EXPECT_EQ(titles, std::vector<std::string>{""}) << "an empty box gives an empty title";
    titles.clear();
    int position = 0;
    // insert_text moves position past what it inserted, so each character lands after the one
    // before. It counts characters, not bytes: the last one takes two bytes but moves position by
    // one, to 3.
    for (const char* ch : {"a", "b", "\u05D0"}) entry.insert_text(ch, -1, position);
    EXPECT_EQ(titles, (std::vector<std::string>{"a", "ab", "ab\u05D0"}));
    EXPECT_EQ(form.caption(), "ab\u05D0");

    // Deleting character by character, down to nothing.
    titles.clear();
    while (!entry.get_text().empty()) entry.delete_text(entry.get_text_length() - 1, -1);
    EXPECT_EQ(titles, (std::vector<std::string>{"ab", "a", ""}));

    // Paste and cut.
    titles.clear();
    Gtk::Clipboard::get()->set_text("127.0.0.1:8001/pasted");
    entry.paste_clipboard();
    // The clipboard delivers its text through the main loop, so the paste has to be waited for.
    // The cut below changes the box at once and can be checked directly.
    EXPECT_TRUE(testing_support::pump_until([&] { return form.caption() == "127.0.0.1:8001/pasted"; }));
    entry.select_region(0, 15);
    entry.cut_clipboard();
    EXPECT_EQ(form.caption(), "pasted");
    // A whole paste into the empty box counts as one change, and so does the cut, however many
    // characters they move.
    EXPECT_EQ(titles, (std::vector<std::string>{"127.0.0.1:8001/pasted", "pasted"}));

    // Text no address would have: the title still mirrors the box.
    for (const std::string& text : std::vector<std::string>{"tab\there", "\x01\x1f", "\u202E\u0645\u062B\u0627\u0644",
                                                            "\U0001F600\U0001F469\u200D\U0001F4BB",
                                                            std::string(1 << 20, 'w')}) {
        form.control("Text1").set_text(text);
        // Compared with what the box holds, not with text, because the last sample is longer than
        // the box accepts.
        EXPECT_TRUE(form.caption() == form.control("Text1").text()) << text.substr(0, 40);
    }
    EXPECT_TRUE(web.calls.empty()) << "changing the box calls nothing";
    EXPECT_TRUE(failures.empty());
}

TEST_F(Navigation, EnterInTheBoxNavigatesNowhere) {
    auto& form = open();
    auto& entry = box(form);
    entry.set_text("127.0.0.1:8001");
    titles.clear();
    // With the focus in the box, both ways an Enter could act are tried: activating the entry
    // itself, then asking the window for its default action.
    entry.grab_focus();
    entry.activate();
    EXPECT_EQ(toolkit::window_of(form)->get_default_widget(), nullptr) << "no button is the default";
    toolkit::window_of(form)->activate_default();
    EXPECT_TRUE(web.calls.empty());
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(form.caption(), "127.0.0.1:8001");
}

}  // namespace
