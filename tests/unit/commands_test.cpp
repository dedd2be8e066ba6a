// The browser window's menu commands, colour commands and surface pointer procedures, run
// through the real menu items and pointer routing against a scripted common dialog.
#include <gtest/gtest.h>

#include <deque>

#include "conversions.h"
#include "fake_components.h"
#include "forms_fixture.h"
#include "forms/form1.h"
#include "gtk_pump.h"
#include "menu_walk.h"
#include "runtime.h"
#include "settings/settings.h"
#include "test_hooks.h"
#include "toolkit/application.h"
#include "toolkit/error.h"
#include "toolkit/testing.h"

namespace {

namespace id = toolkit::common_dialog;
using testing_support::Call;
using testing_support::FakeComponents;
using toolkit::CallKind;
using toolkit::ColorValue;
using toolkit::ControlKind;

// Compared as a whole with the filter the script recorded, so the unbalanced parentheses must stay
// as they are. Read in pairs between the bars it gives five types, the first being "bitmaps(*.bmp"
// with the pattern *.bmp.
const std::string kSaveList =
    "bitmaps(*.bmp|*.bmp|icons(.ico|*.ico|metafiles(*.wmf)|*.wmf|gif files (*.gif)|*.gif|jpeg files(*.jpg)|*.jpg";

// How the person answers the next dialog.
struct Answer {
    // Cancel is the default, so a step that opens no dialog can carry an empty Answer.
    enum Kind { Confirm, Cancel, Fail, FailRead } kind = Cancel;
    std::string file;    // confirmed in a file dialog
    ColorValue color{};  // confirmed in the colour picker
};
// The overload is chosen by the argument: a string confirms a file dialog, a ColorValue the
// picker. The field not given stays empty or zero.
Answer confirm(std::string file) { return {Answer::Confirm, std::move(file)}; }
Answer confirm(ColorValue color) { return {Answer::Confirm, {}, color}; }
const Answer cancel{Answer::Cancel};
const Answer fail{Answer::Fail};             // the dialog cannot be shown
const Answer fail_read{Answer::FailRead};    // the dialog returns, the property read fails

// The common dialog as the window relies on it: each Show takes the next answer; FileName,
// Filter and Color stay between calls and a cancel leaves them alone.
struct ScriptedDialog {
    // Answers are taken from the front, one for each Show, in the order the test queued them.
    std::deque<Answer> answers;
    std::string file_name, filter;
    ColorValue color = 0;
    // Set by a Show answered with FailRead and cleared by the next read of FileName or Color,
    // which then throws. One answer therefore refuses one read at most.
    bool fail_next_read = false;
    std::vector<std::string> filter_at_show;  // what each file dialog would have offered

    // Stands in for the component: the fixture passes it every call made on the dialog. The kind
    // and the arguments are checked as well as the id, so a property read made as a method call is
    // reported.
    toolkit::Value operator()(const Call& call) {
        const auto refuse = [&] { throw toolkit::Error("call " + std::to_string(call.id), "refused by the script"); };
        switch (call.id) {
            case id::ShowOpen:
            case id::ShowSave:
            case id::ShowColor: {
                EXPECT_EQ(call.kind, CallKind::Method);
                EXPECT_TRUE(call.args.empty());
                EXPECT_FALSE(answers.empty()) << "a dialog nobody answers";
                // The answer is copied because pop_front destroys the queue's element. With an
                // empty queue the expectation above has already recorded the failure, and Cancel
                // lets the command run to its end.
                const Answer a = answers.empty() ? cancel : answers.front();
                if (!answers.empty()) answers.pop_front();
                // Thrown before the filter is recorded: a dialog that could not be shown offered
                // nothing, so a failed Show adds no entry to filter_at_show.
                if (a.kind == Answer::Fail) refuse();
                if (call.id != id::ShowColor) filter_at_show.push_back(filter);
                // Assigned at every Show that gets this far, not just set on failure, so a refusal
                // that was not used up cannot reach a later dialog.
                fail_next_read = a.kind == Answer::FailRead;
                // A colour goes to color and a path to file_name. Cancel and FailRead leave both
                // as they were, which is what lets a cancelled command pick up an earlier value.
                // The void casts give the two arms of the conditional one type.
                if (a.kind == Answer::Confirm) (call.id == id::ShowColor ? void(color = a.color) : void(file_name = a.file));
                return {};
            }
            case id::FileName:
            case id::Color:
                EXPECT_EQ(call.kind, CallKind::PropertyGet);
                // The exchange clears the flag before the throw, so the following read succeeds.
                if (std::exchange(fail_next_read, false)) refuse();
                if (call.id == id::Color) return color;
                return file_name;
            case id::Filter:
                EXPECT_EQ(call.kind, CallKind::PropertyPut);
                EXPECT_EQ(call.args.size(), 1u);
                filter = std::get<std::string>(call.args.at(0));
                return {};
        }
        // Reported without a throw, so that the procedure under test does not take the stray call
        // for a refusal by the component.
        ADD_FAILURE() << "unexpected call " << call.id;
        return {};
    }
};

class Commands : public testing_support::FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        // The lambda reaches script through this at each call, so the empty script that
        // fresh_window assigns is in use from then on without setting the answer again.
        dialog.answer = [this](const Call& call) { return script(call); };
        form().show();
    }
    void TearDown() override {
        // The hooks set by the tests capture locals of the test body by reference, and those are
        // gone by now. The hook is removed before the base class tears down, so that no dialog
        // shown then could run it.
        toolkit::set_dialog_shown_hook(nullptr);
        FormsFixture::TearDown();
    }

    // Each case of a table starts from a new window, an empty script and empty logs.
    lumarin::Form1& fresh_window() {
        // The old instance goes first, so that form() below creates another. The logs are emptied
        // before show and not after it, so a failure while the new window loads is still counted
        // against the case.
        toolkit::DefaultInstance<lumarin::Form1>::reset_for_tests();
        script = {};
        dialog.calls.clear();
        failures.clear();
        failed_procedures.clear();
        form().show();
        return form();
    }

    // Picks a menu item by its caption, as a person would: its procedure runs inside the
    // toolkit's event dispatch.
    void pick(const std::string& caption) {
        // The caption must match exactly, upper and lower case included: "close" is found, "Close"
        // is not. The first match is activated and ends the search; FAIL is reached when no menu
        // has it.
        for (const auto& menu : testing_support::walk_menus(*toolkit::window_of(form())))
            for (auto* item : menu.items)
                if (item->get_label() == caption) return item->activate();
        FAIL() << "no menu item " << caption;
    }

    // The colour the address box draws its text in.
    ColorValue text_color() {
        // Read from the widget's style, not from the form, so the tests see the colour GTK draws
        // with.
        auto* entry = toolkit::widget_of(form(), "Text1");
        return toolkit::from_rgba(entry->get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL));
    }
    // The theme fades text colours from one to the next: the colour it settles on.
    ColorValue settled_text_color() {
        // Two equal readings 250 ms apart count as settled. A theme without a fade costs one wait;
        // a colour that keeps changing is given up after 20 waits, about five seconds, and the
        // last reading is returned.
        ColorValue now = text_color();
        for (int i = 0; i < 20; ++i) {
            testing_support::pump_for(std::chrono::milliseconds(250));
            const ColorValue later = text_color();
            if (later == now) break;
            now = later;
        }
        return now;
    }

    std::vector<int> call_ids() const {
        std::vector<int> ids;
        for (const auto& c : dialog.calls) ids.push_back(c.id);
        return ids;
    }

    ScriptedDialog script;

    // Looked up at each use, because fresh_window replaces the instance and a reference kept from
    // before would dangle.
    static lumarin::Form1& form() { return lumarin::Form1::instance(); }
};

// One step of a person's session: a menu caption and how its dialog is answered, or text typed
// into the address box (whose change the title follows).
struct Step {
    // Empty for a step that types: the loop then uses typed and leaves answer alone.
    std::string menu;
    Answer answer;
    std::string typed;
};
Step open(Answer a) { return {"Open", a}; }
Step save(Answer a) { return {"Save", a}; }
Step type(std::string text) { return {"", {}, std::move(text)}; }

// Both commands read FileName after the dialog returns, whether it was confirmed or cancelled, and
// put it into the title. The cases follow from that: a cancel shows the name confirmed last, or an
// empty title if there was none.
TEST_F(Commands, FileCommandsPutTheDialogsFileNameIntoTheTitle) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string title;
        std::vector<std::string> offered;  // the filter each file dialog was shown with
        std::vector<int> calls;
        std::vector<std::string> failures;
    };
    const std::string a = "/home/ann/My Files/résumé (1).pdf";
    const std::string b = "/tmp/new picture.gif";
    const std::vector<int> opened = {id::ShowOpen, id::FileName};
    const std::vector<int> saved = {id::Filter, id::ShowSave, id::FileName};
    // Joins the call lists of successive commands: cat({opened, saved}) gives ShowOpen, FileName,
    // Filter, ShowSave, FileName.
    const auto cat = [](std::vector<std::vector<int>> parts) {
        std::vector<int> all;
        for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Take open(confirm(a)), type("abc"), open(cancel): the first sets file_name to a, typing
    // makes the title abc, and the cancelled dialog leaves file_name alone, so the title returns
    // to a. When a Show or a read throws, the procedure ends before it writes the title, and abc
    // would have stayed. A failed save has already put Filter, hence the two calls in its list.
    const Case cases[] = {
        {"open, confirm: the full path unchanged", {open(confirm(a))}, a, {""}, opened, {}},
        {"save, confirm a new name", {save(confirm(b))}, b, {kSaveList}, saved, {}},
        {"open, cancel first: empty title", {open(cancel)}, "", {""}, opened, {}},
        {"save, cancel first: empty title", {save(cancel)}, "", {kSaveList}, saved, {}},
        {"cancel after a confirm puts the name back",
         {open(confirm(a)), type("abc"), open(cancel)}, a, {"", ""}, cat({opened, opened}), {}},
        {"open, type into the box, save cancelled: the name confirmed earlier",
         {open(confirm(a)), type("www.example.org"), save(cancel)}, a, {"", kSaveList}, cat({opened, saved}), {}},
        {"open offers no types until save has set them, the same five after",
         {open(cancel), save(confirm(b)), open(confirm(a)), save(cancel)}, a, {"", kSaveList, kSaveList, kSaveList},
         cat({opened, saved, opened, saved}), {}},
        {"open fails: title as it was, FileName not read",
         {type("typed"), open(fail)}, "typed", {}, {id::ShowOpen}, {"openmenu_Click"}},
        {"save fails: title as it was", {open(confirm(a)), type("typed"), save(fail)}, "typed", {""},
         cat({opened, {id::Filter, id::ShowSave}}), {"savemenu_Click"}},
        {"FileName cannot be read: title as it was", {type("typed"), open(fail_read)}, "typed", {""}, opened,
         {"openmenu_Click"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own window and script, since a file name or filter left from the
        // case before would change what a cancel or an Open gives.
        auto& window = fresh_window();
        for (const auto& step : c.steps) {
            if (step.menu.empty()) {
                // Setting the text raises the box's change event, which writes the title. Checking
                // it here shows that a later title came from the dialog and not from a box that
                // had no effect.
                window.control("Text1").set_text(step.typed);
                ASSERT_EQ(window.caption(), step.typed) << "the title follows the box";
                continue;
            }
            // Queued before the pick, because the item's procedure shows the dialog and takes the
            // answer before activate returns.
            script.answers.push_back(step.answer);
            pick(step.menu);
        }
        EXPECT_EQ(window.caption(), c.title);
        EXPECT_EQ(script.filter_at_show, c.offered);
        EXPECT_EQ(call_ids(), c.calls);
        EXPECT_EQ(failed_procedures, c.failures);
        // An answer left over means that a command did not show its dialog.
        EXPECT_TRUE(script.answers.empty());
    }
}

TEST_F(Commands, InformationCommandsShowPlainInformationBoxes) {
    struct Case {
        const char* caption;
        std::string title, text;
    };
    const Case cases[] = {
        {"Cell #", "Cell#", "Cell No:" + lumarin::ContactPhoneNumber},
        {"Email", "Email", "Email :" + lumarin::ContactEmailAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        int shown = 0;
        // Runs while the box is on the screen, inside the pick below, so its properties are read
        // before it is destroyed. The response at the end closes the box and lets the pick return.
        // Each turn sets a new hook for its own case.
        toolkit::set_dialog_shown_hook([&](Gtk::Dialog& d) {
            ++shown;
            auto* box = dynamic_cast<Gtk::MessageDialog*>(&d);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->get_title(), c.title);
            EXPECT_EQ(box->property_text().get_value(), c.text);
            EXPECT_FALSE(box->property_use_markup().get_value()) << "plain text, never markup";
            EXPECT_EQ(box->property_message_type().get_value(), Gtk::MESSAGE_INFO);
            EXPECT_EQ(box->get_action_area()->get_children().size(), 1u) << "one button";
            EXPECT_NE(box->get_widget_for_response(Gtk::RESPONSE_OK), nullptr) << "and it is OK";
            EXPECT_TRUE(box->get_modal());
            EXPECT_EQ(box->get_transient_for(), toolkit::window_of(form()));
            d.response(Gtk::RESPONSE_OK);
        });
        pick(c.caption);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(form().caption(), "Tavrin Ondrel") << "no state changes";
    }
    EXPECT_TRUE(dialog.calls.empty());
    EXPECT_TRUE(failures.empty());
}

TEST_F(Commands, CloseEndsTheProgramAtOnceWithSuccess) {
    // The threadsafe style starts the test program again for the child process and runs this test
    // up to the statement, instead of going on from a fork of a process where GTK may have
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Dialogs are counted and answered so that a question asked on closing could not hang the
    // child. Should the pick return, the line printed to the error stream breaks the match with
    // empty output and carries the count.
    int shown = 0;
    toolkit::set_dialog_shown_hook([&](Gtk::Dialog& d) {
        ++shown;
        d.response(Gtk::RESPONSE_OK);
    });
    // No question and nothing after it: the process is gone inside the procedure.
    EXPECT_EXIT(
        {
            pick("close");
            std::fprintf(stderr, "still running, %d dialogs\n", shown);
        },
        ::testing::ExitedWithCode(0), "^$");
}

// Colour commands and the surface's pointer procedures.
struct ColourStep {
    // Back and Font pick a menu command and use the answer; Move and Press route the pointer and
    // use the coordinates.
    enum What { Back, Font, Move, Press } what;
    Answer answer;
    double x = 0, y = 0;  // surface pixels, for Move and Press
};
ColourStep back(Answer a) { return {ColourStep::Back, a}; }
ColourStep font(Answer a) { return {ColourStep::Font, a}; }
ColourStep move(double x, double y) { return {ColourStep::Move, {}, x, y}; }
ColourStep press(double x, double y) { return {ColourStep::Press, {}, x, y}; }

// Both commands read the same Color property, so they share the colour confirmed last, which is
// black until there is one. Each case gives the background and the box's text colour after its
// last step.
TEST_F(Commands, ColourCommandsTakeThePickersColour) {
    // Red is in the low byte and blue in the third: 0x0080FFFF is red 255, green 255, blue 128.
    const ColorValue yellow = 0x0080FFFF, red = 0x000000FF, green = 0x0000FF00, blue = 0x00FF0000;
    // The text colour comes from the theme, so it is measured here and not written down. It must
    // differ from red, or the case that expects red text after a cancel would pass with the colour
    // never applied.
    const ColorValue system_text = settled_text_color();
    ASSERT_NE(system_text, red);
    struct Case {
        const char* what;
        std::vector<ColourStep> steps;
        ColorValue background, text;
        std::vector<std::string> failures;
    };
    // With font(confirm(green)), back(confirm(blue)), font(cancel), Color goes from green to blue,
    // the cancel keeps blue, and the text ends blue. Pointer steps at (1100, 300) lie right of the
    // 1017 pixel layout, on the bare surface, and blacken the background without touching Color;
    // that is why a cancelled picker afterwards brings red back.
    const Case cases[] = {
        {"background confirmed: that colour, text untouched", {back(confirm(red))}, red, system_text, {}},
        {"font colour confirmed: the box's text only", {font(confirm(blue))}, yellow, blue, {}},
        {"background cancelled before any confirm: black", {back(cancel)}, 0, system_text, {}},
        {"font colour cancelled before any confirm: black", {font(cancel)}, yellow, 0, {}},
        {"red for the background, then font colour cancelled: red text", {back(confirm(red)), font(cancel)}, red, red, {}},
        {"the last confirmed by either command", {font(confirm(green)), back(confirm(blue)), font(cancel)}, blue, blue, {}},
        {"picker fails: both colours as they were", {back(fail), font(fail)}, yellow, system_text,
         {"colormenu_Click", "fontcolormenu_Click"}},
        {"picker fails after a confirm", {back(confirm(green)), font(fail)}, green, system_text, {"fontcolormenu_Click"}},
        {"Color cannot be read: colours as they were", {font(confirm(blue)), back(fail_read)}, yellow, blue,
         {"colormenu_Click"}},
        {"black on the bare surface keeps the text colour", {font(confirm(blue)), back(confirm(red)), move(1100, 300)},
         0, blue, {}},
        {"a press without movement turns it black too", {back(confirm(red)), press(1100, 300)}, 0, system_text, {}},
        {"a colour after black shows again", {back(confirm(red)), press(1100, 300), back(cancel)}, red, system_text, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& window = fresh_window();
        ASSERT_EQ(window.back_color(), yellow);
        for (const auto& step : c.steps) {
            // Menu steps queue their answer before the pick. The second argument of route_pointer
            // tells a press, true, from a move, false.
            switch (step.what) {
                case ColourStep::Back: script.answers.push_back(step.answer); pick("form Back color"); break;
                case ColourStep::Font: script.answers.push_back(step.answer); pick("Font Color"); break;
                case ColourStep::Move: toolkit::route_pointer(window, false, step.x, step.y); break;
                case ColourStep::Press: toolkit::route_pointer(window, true, step.x, step.y); break;
            }
        }
        EXPECT_EQ(window.back_color(), c.background);
        // The settled colour is needed: a reading taken at once could fall in the middle of the
        // fade and match neither colour.
        EXPECT_EQ(settled_text_color(), c.text);
        EXPECT_EQ(failed_procedures, c.failures);
        EXPECT_TRUE(script.answers.empty());
    }
    // The picker is shown, then Color read; no other call on the component.
    for (const auto& call : dialog.calls) EXPECT_TRUE(call.id == id::ShowColor || call.id == id::Color) << call.id;
}

TEST_F(Commands, SurfaceProceduresRunOnlyOverTheBareSurface) {
    struct Point {
        const char* where;
        double x, y;
        bool bare;
    };
    // Surface pixels; the layout covers 1017 x 729 from the corner.
    const Point points[] = {
        {"web view", 500, 300, false},          {"web view, lower right corner", 1016, 728, false},
        {"Command1", 30, 30, false},            {"Command8", 450, 30, false},
        {"Command5", 960, 30, false},           {"address box", 700, 20, false},
        {"label", 700, 52, false},              {"label, left end", 481, 63, false},
        {"gap left of the address box", 492, 20, true},
        {"gap right of the address box", 924, 20, true},
        {"right of Command5", 1012, 20, true},  {"below Command5, right of the label", 980, 60, true},
        {"right of the web view", 1017, 300, true},
        {"below the web view", 500, 729, true}, {"far corner", 1270, 900, true},
    };
    for (const bool pressed : {false, true}) {
        for (const auto& p : points) {
            // Set back to red for each point, because the black left by a bare point would
            // otherwise make the next one look bare too.
            form().set_back_color(0x000000FF);
            toolkit::route_pointer(form(), pressed, p.x, p.y);
            // Over the bare surface either procedure paints the form black; over a control neither
            // may run, and red stays.
            EXPECT_EQ(form().back_color(), p.bare ? 0 : 0x000000FF) << p.where << (pressed ? ", press" : ", move");
        }
    }
    EXPECT_TRUE(failures.empty());
}

}  // namespace
