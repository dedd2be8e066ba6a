// A form's event table is checked against its design when the form loads: a row naming a control,
// menu item or event that the design does not have fails the load, naming it.
#include <gtest/gtest.h>

#include "forms_fixture.h"
#include "toolkit/error.h"
#include "toolkit/form.h"

namespace {

using toolkit::ControlKind;
using toolkit::Event;

// A small form whose event table holds one row, given by the test. With a single row, a load that
// fails can be put down to that row alone.
class Probe : public toolkit::Form {
public:
    // Binding must not throw for a bad row: the test constructs the form outside its try block and
    // expects the error from show.
    explicit Probe(const toolkit::Binding<Probe>& row) : Form(Design()) { bind(*this, {row}); }

    static toolkit::FormDesign Design() {
        toolkit::FormDesign d;
        d.name = "Probe";
        d.client_width = 3000;
        d.client_height = 3000;
        // One control of each kind the cases bind to, since which events a row may name depends on
        // the kind. The names also serve as the text looked for in the error.
        d.controls = {
            {.name = "Command1", .kind = ControlKind::PictureButton, .width = 600, .height = 600,
             .tab_index = 0, .picture = "back.jpg"},
            {.name = "Text1", .kind = ControlKind::TextBox, .left = 600, .width = 600, .height = 300, .tab_index = 1},
            {.name = "Label1", .kind = ControlKind::Label, .top = 600, .width = 600, .height = 300, .text = "x"},
            {.name = "Image1", .kind = ControlKind::Picture, .top = 900, .width = 600, .height = 600,
             .picture = "back.jpg"},
            {.name = "WebBrowser1", .kind = ControlKind::WebView, .top = 1500, .width = 600, .height = 600},
        };
        d.menus = {{"filemune", "File", {{"openmenu", "Open"}}}};
        return d;
    }
    // Empty because no event is raised here. The two procedures differ in signature, and a row
    // takes either form: Click without arguments, Pointer with the pointer's.
    void Click() {}
    void Pointer(const toolkit::PointerArgs&) {}
};

class Bindings : public testing_support::FormsFixture {};

TEST_F(Bindings, RowsTheDesignDoesNotHaveFailTheLoadNamingThem) {
    struct Case {
        const char* why;
        toolkit::Binding<Probe> row;
        const char* named;  // in the error; null: the row is good and the form loads
    };
    // The first eleven rows must fail and the last six must load. An empty control name stands for
    // the form's surface; its bad row is looked for as Form_Click, because searching the message
    // for an empty name would succeed on any text.
    const Case cases[] = {
        {"misspelt control", {"Comand1", Event::Click, &Probe::Click}, "Comand1"},
        {"control name in the wrong case", {"command1", Event::Click, &Probe::Click}, "command1"},
        {"misspelt menu item", {"openmnu", Event::Click, &Probe::Click}, "openmnu"},
        {"a top-level menu has no procedure", {"filemune", Event::Click, &Probe::Click}, "filemune"},
        {"a text box has no click", {"Text1", Event::Click, &Probe::Click}, "Text1"},
        {"a button has no change", {"Command1", Event::Change, &Probe::Click}, "Command1"},
        {"a button's pointer events are its own", {"Command1", Event::MouseMove, &Probe::Pointer}, "Command1"},
        {"a label has no click", {"Label1", Event::Click, &Probe::Click}, "Label1"},
        {"a component has no events", {"WebBrowser1", Event::Click, &Probe::Click}, "WebBrowser1"},
        {"a menu item has no pointer events", {"openmenu", Event::MouseDown, &Probe::Pointer}, "openmenu"},
        {"the surface has no click", {"", Event::Click, &Probe::Click}, "Form_Click"},
        {"a button's click", {"Command1", Event::Click, &Probe::Click}, nullptr},
        {"a text box's change", {"Text1", Event::Change, &Probe::Click}, nullptr},
        {"a menu item's click", {"openmenu", Event::Click, &Probe::Click}, nullptr},
        {"a picture's movement", {"Image1", Event::MouseMove, &Probe::Pointer}, nullptr},
        {"a label's press", {"Label1", Event::MouseDown, &Probe::Pointer}, nullptr},
        {"the surface's press", {"", Event::MouseDown, &Probe::Pointer}, nullptr},
    };
    // A new form for each row, so that neither a load nor a failed load carries over.
    for (const auto& c : cases) {
        Probe form(c.row);
        if (!c.named) {
            EXPECT_NO_THROW(form.show()) << c.why;
            EXPECT_TRUE(form.loaded()) << c.why;
            continue;
        }
        // ADD_FAILURE does not leave the block, so a bad row that loads is reported here and again
        // by the check of loaded below. An exception of another type is not caught and fails the
        // test.
        try {
            form.show();
            ADD_FAILURE() << c.why << ": the form loaded";
        } catch (const toolkit::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.why << ": " << e.what();
        }
        EXPECT_FALSE(form.loaded()) << c.why << ": nothing is built from a table that does not fit";
    }
}

}  // namespace
