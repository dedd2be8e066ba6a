#include "forms/form2.h"

#include "settings/settings.h"
#include "forms/form1.h"

namespace lumarin {

using toolkit::ControlKind;

toolkit::FormDesign Form2::Design() {
    toolkit::FormDesign d;
    d.name = "Form2";
    d.title = "Go to Lumarin--Mouse Move to  Picture ";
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
         .height = 7200, .picture = "splash.jpg"},
    };
    return d;
}

Form2::Form2() : Form(Design()) {
    OnMouseMove("", [this](const toolkit::PointerArgs& a) { Form_MouseMove(a); });
    OnMouseMove("Image1", [this](const toolkit::PointerArgs& a) { Image1_MouseMove(a); });
}

void Form2::Form_MouseMove(const toolkit::PointerArgs&) {
    Form2::instance().SetCaption(ContactEmailAddress);
}

void Form2::Image1_MouseMove(const toolkit::PointerArgs&) {
    control("Image1").SetVisible(false);
    // Hidden, the splash window takes no more pointer events: the hand-off happens once.
    Form2::instance().Hide();
    Form1::instance().Show();
}

}  // namespace lumarin
