/*
 * Builds the splash window and hands over to the browser window. Movement over the picture hides
 * the picture and the splash, then shows Form1; movement over the bare form only changes the
 * title. Both events arrive through the binding table that the constructor passes on.
 */
#include "forms/form2.h"

#include "forms/form1.h"
#include "settings/settings.h"

namespace lumarin {

using toolkit::ControlKind;

toolkit::FormDesign Form2::Design() {
    toolkit::FormDesign d;
    d.name = "Form2";
    d.title = "Go to Lumarin--Mouse Move to  Picture ";
    // In pixels, at 15 twips each, the form is 606 by 483 and the picture 600 by 480. That leaves
    // a bare strip, 6 wide on the right and 3 high at the bottom, for Form_MouseMove.
    d.client_width = 9090;
    d.client_height = 7245;
    d.position = toolkit::Position{3735, 2145};
    d.state = toolkit::WindowState::Normal;
    d.icon = "lumarin.ico";
    // Front to back.
    d.controls = {
        {.name = "Label1", .kind = ControlKind::Label, .left = 240, .top = 120, .width = 8415,
         .height = 975, .text = "Go To Lumarin Mouse Move To Picture ",
         .font = toolkit::FontDesign{"MS Sans Serif", 18, true}, .fore_color = 0x0000FFFF},
        {.name = "Image1", .kind = ControlKind::Picture, .left = 0, .top = 0, .width = 9000,
         .height = 7200, .accessible_name = "Lumarin", .picture = "splash.jpg"},
    };
    return d;
}

namespace {

// The empty name stands for the form itself.
const toolkit::Bindings<Form2> kBindings = {
    {"", toolkit::Event::MouseMove, &Form2::Form_MouseMove},
    {"Image1", toolkit::Event::MouseMove, &Form2::Image1_MouseMove},
};

}  // namespace

Form2::Form2() : Form(Design()) { bind(*this, kBindings); }

void Form2::Form_MouseMove(const toolkit::PointerArgs&) {
    Form2::instance().set_caption(ContactEmailAddress);
}

void Form2::Image1_MouseMove(const toolkit::PointerArgs&) {
    control("Image1").set_visible(false);
    // Hidden, the splash window takes no more pointer events: the hand-off happens once.
    Form2::instance().hide();
    Form1::instance().show();
}

}  // namespace lumarin
