// The common dialog component on GTK's real file and colour choosers, answered from a test hook
// once each dialog is on the screen.
#include <memory>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common_dialog.h"
#include "conversions.h"
#include "gtk_pump.h"
#include "test_hooks.h"
#include "toolkit/error.h"

namespace {

namespace fs = std::filesystem;
namespace id = toolkit::common_dialog;
using toolkit::CallKind;
using toolkit::Value;

// What a test saw of a dialog while it was up.
struct Seen {
    // Counts the dialogs recorded since the test began. No helper resets it, so a test compares it
    // with its running total.
    int count = 0;
    std::string title;
    bool modal = false;
    Gtk::Window* transient_for = nullptr;
    // Stays empty until a file chooser has been recorded, so a colour dialog alone never gives it
    // a value.
    std::optional<Gtk::FileChooserAction> action;
    // Starts at the opposite of the value the save test expects, so that check cannot pass unless
    // a file chooser was really recorded. use_alpha below works the same way.
    bool overwrite_confirmation = true;
    std::vector<std::string> filters;
    std::string current_filter;
    std::optional<Gdk::RGBA> start_color;
    bool use_alpha = true;
};

// Each test gets its own folder, owner window and dialog component. A test first arms an answer
// with respond, confirm_file or confirm_color, then calls show, which opens the dialog. The shown
// hook records the dialog's look in `seen` and answers it, after which show returns and the test
// reads the state back. The answer has to be armed before show, because nobody else is there to
// close the dialog.
class CommonDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/lumarin-dialog-XXXXXX";
        // mkdtemp writes the unique name over the X characters, so the template has to be a
        // writable array and not a literal.
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir = name;
        // Each file holds its own name as content. The save test later counts on exactly these
        // three files being in the folder.
        for (const char* file : {"a.bmp", "b.txt", "c.jpg"}) std::ofstream(dir / file) << file;
        owner.set_default_size(320, 200);
        owner.show();
        dialog.set_owner(owner.gobj());
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        toolkit::set_dialog_shown_hook(nullptr);
        fs::remove_all(dir);
    }

    // The next dialogs are answered by `answer`, after their look has been recorded in `seen`.
    void answer_with(std::function<void(Gtk::Dialog&)> answer) {
        // The hook stays in place until another answer replaces it, so one call can serve several
        // dialogs. Recording comes first because the answer may change the dialog, as
        // confirm_color does, or close it.
        toolkit::set_dialog_shown_hook([this, answer](Gtk::Dialog& d) {
            record(d);
            answer(d);
        });
    }

    // Chooses the file (existing or not) as a person would, once the chooser shows its first
    // folder, then confirms once the chooser reports it: the chooser loads folders in the
    // background.
    void confirm_file(const fs::path& path) {
        // The path is captured by value: the hook and the timer below both run after confirm_file
        // has returned.
        answer_with([path](Gtk::Dialog& d) {
            auto& chooser = dynamic_cast<Gtk::FileChooserDialog&>(d);
            // Both time limits count from the moment the dialog is shown, not from when the answer
            // was armed. The 20 seconds cover the 5 seconds for the icons and leave the rest for
            // loading the folder.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // GTK 3's path bar asks for its buttons' icons in the background and aborts the
            // program where its folder changes before the answer comes: no person is that quick.
            const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // Shared pointers let the timer's callback change this state between ticks, although
            // its captures are const and the callback object may be copied.
            auto chosen = std::make_shared<bool>(false);
            // Only ticks after the choice are counted. At 20 ms a tick, every 25th comes after
            // about half a second, and that is when an open chooser is asked again.
            auto polls = std::make_shared<int>(0);
            // Returning true keeps the timer running and false removes it. The chooser is held by
            // reference, so both branches that send a response also return false: no tick may
            // touch the dialog after it has been answered.
            Glib::signal_timeout().connect(
                [&chooser, path, until, shown, chosen, polls] {
                    if (!*chosen) {
                        if (!path_bar_shown(GTK_WIDGET(chooser.gobj())) && std::chrono::steady_clock::now() < shown)
                            return true;
                        *chosen = true;
                        // A save name may not exist yet, so it is typed as a folder plus a name;
                        // set_filename is for selecting a file that is already there.
                        if (chooser.get_action() == Gtk::FILE_CHOOSER_ACTION_SAVE) {
                            chooser.set_current_folder(path.parent_path().string());
                            chooser.set_current_name(path.filename().string());
                        } else {
                            chooser.set_filename(path.string());
                        }
                        // The choice takes effect in the background, so the check for it waits for
                        // a later tick.
                        return true;
                    }
                    if (chooser.get_filename() == path.string()) {
                        chooser.response(Gtk::RESPONSE_OK);
                        return false;
                    }
                    // A selection made while the folder was still loading can be lost: ask again.
                    if (++*polls % 25 == 0 && chooser.get_action() != Gtk::FILE_CHOOSER_ACTION_SAVE)
                        chooser.set_filename(path.string());
                    // Without this limit a chooser that never reports the path would keep the
                    // modal call, and with it the whole test run, waiting. The cancel lets show
                    // return after the failure has been noted.
                    if (std::chrono::steady_clock::now() > until) {
                        ADD_FAILURE() << "the chooser never took " << path;
                        chooser.response(Gtk::RESPONSE_CANCEL);
                        return false;
                    }
                    return true;
                },
                20);
        });
    }

    // Whether the chooser's path bar has its buttons and each button's icon has come.
    static bool path_bar_shown(GtkWidget* widget) {
        // The path bar's type is private to GTK, so it can only be recognised by its type name.
        // Any other widget passes the question on to its children, and one without children
        // answers false.
        if (std::string(G_OBJECT_TYPE_NAME(widget)) == "GtkPathBar") {
            // The start values differ because one button is enough, while a single missing icon
            // spoils the result. A path bar with no buttons yet is therefore not ready, even
            // though no icon is missing.
            bool buttons = false, icons = true;
            gtk_container_forall(GTK_CONTAINER(widget), count_buttons, &buttons);
            gtk_container_forall(GTK_CONTAINER(widget), check_icons, &icons);
            return buttons && icons;
        }
        bool found = false;
        // forall also visits a container's internal children, which foreach would leave out.
        if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), find_path_bar, &found);
        return found;
    }
    static void find_path_bar(GtkWidget* child, gpointer found) {
        // Once the bar is found ready, the remaining siblings are skipped, so a later false cannot
        // overwrite the true.
        if (!*static_cast<bool*>(found)) *static_cast<bool*>(found) = path_bar_shown(child);
    }
    static void count_buttons(GtkWidget* child, gpointer buttons) {
        // Looks at the bar's direct children only, whereas check_icons goes down into the buttons
        // to reach their images.
        if (GTK_IS_TOGGLE_BUTTON(child)) *static_cast<bool*>(buttons) = true;
    }
    static void check_icons(GtkWidget* child, gpointer icons) {
        // A visible image with empty storage is an icon still on its way. Hidden images are
        // ignored, since they may stay empty for good.
        if (GTK_IS_IMAGE(child) && gtk_widget_get_visible(child) &&
            gtk_image_get_storage_type(GTK_IMAGE(child)) == GTK_IMAGE_EMPTY)
            *static_cast<bool*>(icons) = false;
        if (GTK_IS_CONTAINER(child)) gtk_container_forall(GTK_CONTAINER(child), check_icons, icons);
    }

    void respond(int response) {
        answer_with([response](Gtk::Dialog& d) { d.response(response); });
    }

    void confirm_color(Gdk::RGBA color) {
        answer_with([color](Gtk::Dialog& d) {
            // The reference cast throws std::bad_cast if another kind of dialog turns up, so a
            // wrong dialog is not silently confirmed.
            dynamic_cast<Gtk::ColorChooserDialog&>(d).set_rgba(color);
            d.response(Gtk::RESPONSE_OK);
        });
    }

    void record(Gtk::Dialog& d) {
        ++seen.count;
        seen.title = d.get_title();
        seen.modal = d.get_modal();
        seen.transient_for = d.get_transient_for();
        // The file fields change only for a file chooser and the colour fields only for a colour
        // chooser. After a mixed sequence each group still describes the last dialog of its own
        // kind.
        if (auto* chooser = dynamic_cast<Gtk::FileChooserDialog*>(&d)) {
            seen.action = chooser->get_action();
            seen.overwrite_confirmation = chooser->get_do_overwrite_confirmation();
            // Emptied first so that the list describes this dialog alone and does not grow from
            // one to the next.
            seen.filters.clear();
            for (const auto& f : chooser->list_filters()) seen.filters.push_back(f->get_name());
            seen.current_filter = chooser->get_filter() ? chooser->get_filter()->get_name() : "";
            // These references keep the filter objects alive after the dialog is gone, so that
            // matches can try names against them.
            filters = chooser->list_filters();
        }
        if (auto* colors = dynamic_cast<Gtk::ColorChooserDialog*>(&d)) {
            seen.start_color = colors->get_rgba();
            seen.use_alpha = colors->get_use_alpha();
        }
    }

    // std::get throws if the component returns another type, so each read also checks the type of
    // the property.
    std::string file_name() { return std::get<std::string>(dialog.invoke(id::FileName, CallKind::PropertyGet, {})); }
    std::int32_t color() { return std::get<std::int32_t>(dialog.invoke(id::Color, CallKind::PropertyGet, {})); }
    void show(int which) { dialog.invoke(which, CallKind::Method, {}); }
    void put(int which, Value value) { dialog.invoke(which, CallKind::PropertyPut, {std::move(value)}); }

    // Asks GTK itself whether the filter lets a name through. Only the display name is filled in
    // and flagged as present, which is all a pattern rule needs; the file need not exist.
    static bool matches(const Glib::RefPtr<Gtk::FileFilter>& filter, const std::string& name) {
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = name.c_str();
        return gtk_file_filter_filter(filter->gobj(), &info);
    }

    fs::path dir;
    // Declared before the dialog component, so it is destroyed after it and the component's owner
    // outlives it.
    Gtk::Window owner;
    toolkit::CommonDialog dialog;
    Seen seen;
    std::vector<Glib::RefPtr<Gtk::FileFilter>> filters;
};

TEST_F(CommonDialogTest, OpenTakesTheConfirmedPathAndCancelKeepsTheLastOne) {
    respond(Gtk::RESPONSE_CANCEL);
    show(id::ShowOpen);
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.action, Gtk::FILE_CHOOSER_ACTION_OPEN);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.transient_for, &owner) << "modal to the owner window";
    EXPECT_TRUE(seen.filters.empty()) << "no filter: no file-type entries, every file shown";
    EXPECT_EQ(file_name(), "") << "a first cancel leaves the name empty";

    confirm_file(dir / "a.bmp");
    show(id::ShowOpen);
    EXPECT_EQ(file_name(), (dir / "a.bmp").string());
    // GTK records names in its recently-used list on disk in the background: give it time to.
    const auto uri = Glib::filename_to_uri((dir / "a.bmp").string());
    // Success here means the wait runs out, so a passing run spends the full two seconds on this
    // check.
    EXPECT_FALSE(testing_support::pump_until([&] { return Gtk::RecentManager::get_default()->has_item(uri); },
                                             std::chrono::seconds(2)))
        << "the dialog only yields a name; no record of it is kept";

    // Cancelled, or closed with Escape or the frame: the last confirmed name stays.
    for (int response : {int(Gtk::RESPONSE_CANCEL), int(Gtk::RESPONSE_DELETE_EVENT)}) {
        respond(response);
        show(id::ShowOpen);
        EXPECT_EQ(file_name(), (dir / "a.bmp").string()) << response;
    }
    // One first cancel, one confirm and the two closings in the loop make four.
    EXPECT_EQ(seen.count, 4);
    EXPECT_FALSE(owner.get_modal()) << "the owner is left as it was";
}

TEST_F(CommonDialogTest, SaveTakesAnyNameUnchangedAndTouchesNoFile) {
    const auto before = fs::last_write_time(dir / "a.bmp");
    const auto fresh = dir / "new name (1).bmp";

    confirm_file(fresh);
    show(id::ShowSave);
    EXPECT_EQ(seen.action, Gtk::FILE_CHOOSER_ACTION_SAVE);
    EXPECT_FALSE(seen.overwrite_confirmation) << "nothing is overwritten, so nothing is asked";
    EXPECT_EQ(seen.transient_for, &owner);
    EXPECT_EQ(file_name(), fresh.string()) << "a name that does not exist yet, unchanged";
    EXPECT_FALSE(fs::exists(fresh)) << "no file is created";

    confirm_file(dir / "a.bmp");
    show(id::ShowSave);
    EXPECT_EQ(file_name(), (dir / "a.bmp").string()) << "an existing name is taken without a question";
    EXPECT_EQ(fs::last_write_time(dir / "a.bmp"), before);
    // Still the three files from SetUp: neither the new name nor the existing one has added or
    // removed anything.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);

    respond(Gtk::RESPONSE_CANCEL);
    show(id::ShowSave);
    EXPECT_EQ(file_name(), (dir / "a.bmp").string());
}

TEST_F(CommonDialogTest, FilterListBecomesNamedFileTypeEntriesInBothDialogs) {
    // Splitting at the bars gives ten parts, so five pairs of description and pattern. The first
    // pair is "bitmaps(*.bmp" with "*.bmp": the unclosed bracket belongs to the description and
    // must come through untouched.
    const std::string list =
        "bitmaps(*.bmp|*.bmp|icons(.ico|*.ico|metafiles(*.wmf)|*.wmf|gif files (*.gif)|*.gif|jpeg files(*.jpg)|*.jpg";
    put(id::Filter, list);
    EXPECT_EQ(std::get<std::string>(dialog.invoke(id::Filter, CallKind::PropertyGet, {})), list);
    const std::vector<std::string> names = {"bitmaps(*.bmp", "icons(.ico", "metafiles(*.wmf)", "gif files (*.gif)",
                                            "jpeg files(*.jpg)"};

    for (int which : {id::ShowSave, id::ShowOpen}) {
        respond(Gtk::RESPONSE_CANCEL);
        show(which);
        EXPECT_EQ(seen.filters, names) << "exactly as written, in order";
        // The first entry is the one selected when the dialog opens.
        EXPECT_EQ(seen.current_filter, names[0]);
        ASSERT_EQ(filters.size(), 5u);
        EXPECT_TRUE(matches(filters[0], "a.bmp"));
        EXPECT_FALSE(matches(filters[0], "c.jpg"));
        EXPECT_TRUE(matches(filters[1], "x.ico"));
        EXPECT_TRUE(matches(filters[4], "c.jpg"));
        EXPECT_FALSE(matches(filters[4], "b.txt"));
    }

    // Several patterns to one entry; a description left without a pattern is skipped.
    put(id::Filter, std::string("Pictures|*.bmp;*.jpg|Text|*.txt|Orphan"));
    respond(Gtk::RESPONSE_CANCEL);
    show(id::ShowOpen);
    // The text has five parts, so "Orphan" is left over after two pairs and yields no entry. The
    // semicolon in the first pattern part separates patterns within one entry.
    EXPECT_EQ(seen.filters, (std::vector<std::string>{"Pictures", "Text"}));
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_TRUE(matches(filters[0], "a.bmp"));
    EXPECT_TRUE(matches(filters[0], "c.jpg"));
    EXPECT_FALSE(matches(filters[0], "b.txt"));

    // Confirming under an entry gives the file's path all the same.
    confirm_file(dir / "c.jpg");
    show(id::ShowOpen);
    EXPECT_EQ(file_name(), (dir / "c.jpg").string());

    put(id::Filter, std::string());
    respond(Gtk::RESPONSE_CANCEL);
    show(id::ShowOpen);
    EXPECT_TRUE(seen.filters.empty());
}

TEST_F(CommonDialogTest, ColorStartsBlackKeepsTheLastConfirmedAndStartsTheNextPickerFromIt) {
    EXPECT_EQ(color(), 0);

    respond(Gtk::RESPONSE_CANCEL);
    show(id::ShowColor);
    ASSERT_TRUE(seen.start_color);
    EXPECT_EQ(toolkit::from_rgba(*seen.start_color), 0) << "starts from black";
    EXPECT_FALSE(seen.use_alpha);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.transient_for, &owner);
    EXPECT_EQ(color(), 0) << "a cancel before any confirm leaves black";

    confirm_color(Gdk::RGBA("#ff0000"));
    show(id::ShowColor);
    // Red comes lowest, then green, then blue, the reverse of the order in "#rrggbb".
    EXPECT_EQ(color(), 0x000000FF) << "red in the low byte";

    for (int response : {int(Gtk::RESPONSE_CANCEL), int(Gtk::RESPONSE_DELETE_EVENT)}) {
        respond(response);
        show(id::ShowColor);
        EXPECT_EQ(toolkit::from_rgba(*seen.start_color), 0x000000FF) << "the picker starts from the last colour";
        EXPECT_EQ(color(), 0x000000FF) << response;
    }

    // A written colour is where the picker starts, and confirming it unchanged keeps it whole.
    put(id::Color, std::int32_t{0x00336699});
    answer_with([](Gtk::Dialog& d) { d.response(Gtk::RESPONSE_OK); });
    show(id::ShowColor);
    // The number has to survive the way into GTK's floating-point channels and back without a
    // rounding error in any byte.
    EXPECT_EQ(toolkit::from_rgba(*seen.start_color), 0x00336699);
    EXPECT_EQ(color(), 0x00336699);

    confirm_color(Gdk::RGBA("#102030"));
    show(id::ShowColor);
    // The bytes swap ends: red 10 goes lowest, green 20 stays in the middle and blue 30 goes
    // highest, giving 0x00302010.
    EXPECT_EQ(color(), 0x00302010);
}

TEST_F(CommonDialogTest, StateIsKeptBetweenCallsOfAllKinds) {
    confirm_file(dir / "a.bmp");
    show(id::ShowOpen);
    confirm_color(Gdk::RGBA("#00ff00"));
    show(id::ShowColor);
    put(id::Filter, std::string("Text|*.txt"));
    respond(Gtk::RESPONSE_CANCEL);
    show(id::ShowSave);
    EXPECT_EQ(file_name(), (dir / "a.bmp").string()) << "a colour pick or a cancelled save does not touch it";
    EXPECT_EQ(color(), 0x0000FF00);
    EXPECT_EQ(seen.filters, std::vector<std::string>{"Text"});

    // Writing FileName is harmless: the next dialog may start there, and a cancel returns it,
    // also a name in no folder that exists.
    for (const std::string& written : {(dir / "b.txt").string(), std::string("/no/such/folder/x.txt")}) {
        // The name is stored as written, without a check that it exists. The second one has no
        // folder to start in, yet both dialogs must still open and leave it alone on a cancel.
        put(id::FileName, written);
        for (int which : {id::ShowOpen, id::ShowSave}) {
            respond(Gtk::RESPONSE_CANCEL);
            show(which);
            EXPECT_EQ(file_name(), written);
        }
    }
}

TEST_F(CommonDialogTest, RefusedCallsThrowAndShowNothing) {
    struct Bad {
        const char* what;
        int id;
        CallKind kind;
        std::vector<Value> args;
    };
    // Each row breaks one rule: an unknown id, the wrong kind of call, the wrong number of
    // arguments or the wrong type. A flag is refused as a colour and not converted to 1.
    const Bad cases[] = {
        {"unknown id", 2, CallKind::PropertyGet, {}},
        {"unknown method", 33, CallKind::Method, {}},
        {"ShowOpen read as a property", id::ShowOpen, CallKind::PropertyGet, {}},
        {"ShowSave with an argument", id::ShowSave, CallKind::Method, {std::string("x")}},
        {"ShowColor written", id::ShowColor, CallKind::PropertyPut, {std::int32_t{1}}},
        {"FileName called", id::FileName, CallKind::Method, {}},
        {"FileName written with a number", id::FileName, CallKind::PropertyPut, {std::int32_t{1}}},
        {"Filter written with a number", id::Filter, CallKind::PropertyPut, {std::int32_t{3}}},
        {"Filter written with nothing", id::Filter, CallKind::PropertyPut, {}},
        {"Filter written with two values", id::Filter, CallKind::PropertyPut, {std::string("a"), std::string("b")}},
        {"Filter read with an argument", id::Filter, CallKind::PropertyGet, {std::string("a")}},
        {"Color written with text", id::Color, CallKind::PropertyPut, {std::string("red")}},
        {"Color written with a flag", id::Color, CallKind::PropertyPut, {true}},
    };
    // Armed although no dialog is expected: one that opened by mistake would be counted and closed
    // instead of blocking the test.
    respond(Gtk::RESPONSE_CANCEL);
    for (const auto& c : cases) EXPECT_THROW(dialog.invoke(c.id, c.kind, c.args), toolkit::Error) << c.what;
    EXPECT_EQ(seen.count, 0);
    // The three properties still have their starting values, so a refused write must not store
    // anything before it throws.
    EXPECT_EQ(file_name(), "");
    EXPECT_EQ(color(), 0);
    EXPECT_EQ(std::get<std::string>(dialog.invoke(id::Filter, CallKind::PropertyGet, {})), "");
}

TEST_F(CommonDialogTest, DialogThatCannotBeShownThrows) {
    // Without a window to be modal to.
    toolkit::CommonDialog unhosted;
    respond(Gtk::RESPONSE_CANCEL);
    for (int which : {id::ShowOpen, id::ShowSave, id::ShowColor})
        EXPECT_THROW(unhosted.invoke(which, CallKind::Method, {}), toolkit::Error) << which;
    // The refusal has to come before a dialog reaches the screen, since the hook would have
    // counted it.
    EXPECT_EQ(seen.count, 0);

    // A second dialog while one of the same component is still open.
    bool refused = false;
    // The hook runs while the first dialog is still open, which is the only moment a second call
    // can overlap it. The error is caught inside, so it does not travel out through the hook and
    // the outer dialog can still be answered.
    answer_with([&](Gtk::Dialog& d) {
        try {
            dialog.invoke(id::ShowColor, CallKind::Method, {});
        } catch (const toolkit::Error&) {
            refused = true;
        }
        d.response(Gtk::RESPONSE_CANCEL);
    });
    show(id::ShowOpen);
    EXPECT_TRUE(refused);
    // Only the outer dialog was recorded; the refused one never reached the hook.
    EXPECT_EQ(seen.count, 1);

    // The owner window gone: refused, not a crash.
    {
        // The component was given a plain GTK pointer, and deleting the wrapper destroys the
        // window behind it. The component must notice this by itself, as nobody calls set_owner
        // again.
        auto* gone = new Gtk::Window();
        dialog.set_owner(gone->gobj());
        delete gone;
    }
    EXPECT_THROW(show(id::ShowColor), toolkit::Error);
}

}  // namespace
