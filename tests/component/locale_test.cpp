// The toolkit in a German session (this program runs in de_DE.UTF-8): GTK's own words come in
// German, the program's texts and numbers stay as designed.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <locale>

#include "common_dialog.h"
#include "forms_fixture.h"
#include "modal_dialog.h"
#include "test_hooks.h"

namespace {

namespace id = toolkit::common_dialog;
using toolkit::CallKind;

// What the test needs of the machine, asked without going through the program.
std::string missing_german() {
    if (locale_t german = ::newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr))
        ::freelocale(german);
    else
        return "the de_DE.UTF-8 locale is not generated here (scripts/setup --test generates it)";
    if (!std::filesystem::exists("/usr/share/locale/de/LC_MESSAGES/gtk30.mo"))
        return "GTK's German catalogue (gtk30.mo, in libgtk-3-common) is not installed";
    return "";
}

class GermanSession : public testing_support::FormsFixture {
protected:
    void SetUp() override {
        if (const auto missing = missing_german(); !missing.empty()) GTEST_SKIP() << missing;
        FormsFixture::SetUp();
    }
    void TearDown() override {
        toolkit::set_dialog_shown_hook(nullptr);
        FormsFixture::TearDown();
    }
};

struct Words {
    std::string title, cancel, accept;
};

std::string label_of(Gtk::Dialog& d, int response) {
    auto* button = dynamic_cast<Gtk::Button*>(d.get_widget_for_response(response));
    return button ? std::string(button->get_label()) : "(no button)";
}

TEST_F(GermanSession, GtksOwnWordsInTheFileAndColourDialogsAreGerman) {
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "de_DE.UTF-8") << "the toolkit set the user's locale";

    Gtk::Window owner;
    owner.show();
    toolkit::CommonDialog dialog;
    dialog.set_owner(owner.gobj());
    Words seen;
    toolkit::set_dialog_shown_hook([&](Gtk::Dialog& d) {
        seen = {d.get_title(), label_of(d, Gtk::RESPONSE_CANCEL), label_of(d, Gtk::RESPONSE_OK)};
        d.response(Gtk::RESPONSE_CANCEL);
    });
    const struct {
        int method;
        Words german;
    } cases[] = {
        {id::ShowOpen, {"Öffnen", "_Abbrechen", "Ö_ffnen"}},
        {id::ShowSave, {"Speichern", "_Abbrechen", "_Speichern"}},
        {id::ShowColor, {"Farbe", "_Abbrechen", "Aus_wählen"}},  // the colour chooser's own buttons
    };
    for (const auto& c : cases) {
        seen = {};
        dialog.invoke(c.method, CallKind::Method, {});
        EXPECT_EQ(seen.title, c.german.title) << c.method;
        EXPECT_EQ(seen.cancel, c.german.cancel) << c.method;
        EXPECT_EQ(seen.accept, c.german.accept) << c.method;
    }
}

// A library may put the user's locale into C++ streams as well (newer glibmm does): the fonts'
// sizes, fractional in the designs, still reach GTK as CSS numbers.
TEST_F(GermanSession, DesignedTextsAndFontSizesStayAsDesigned) {
    const auto before = std::locale::global(std::locale("de_DE.UTF-8"));
    struct Restore {
        std::locale locale;
        ~Restore() { std::locale::global(locale); }
    } restore{before};

    auto& form = lumarin::Form1::instance();
    EXPECT_EQ(form.caption(), "Tavrin Ondrel");
    auto* box = toolkit::widget_of(form, "Text1");
    ASSERT_NE(box, nullptr);
    const auto font = box->get_style_context()->get_font();
    EXPECT_EQ(font.get_size(), static_cast<int>(9.75 * PANGO_SCALE)) << font.to_string();
    EXPECT_EQ(font.get_weight(), Pango::WEIGHT_BOLD);
    EXPECT_EQ(font.get_family(), "Liberation Sans");
    EXPECT_TRUE(failures.empty()) << failures.front();
}

}  // namespace
