/*
 * Describes the browser window as data and ties its event procedures to controls by name. The
 * constructor passes the design to the form base and then binds the event table, so a name in the
 * table has to match a control or menu item in the design. Form_Load sends the web view to the
 * start page. Positions and sizes are in twips, 15 to the pixel, and colours keep red in the low
 * byte.
 */
#include "forms/form1.h"

#include "settings/settings.h"
#include "toolkit/dispatch.h"

namespace lumarin {

using toolkit::ControlKind;

toolkit::FormDesign Form1::Design() {
    toolkit::FormDesign d;
    d.name = "Form1";
    d.title = "Lumarin0.1--Tavrin ";
    // Red FF, green FF and blue 80: a pale yellow.
    d.back_color = 0x0080FFFF;
    // This is 312 by 206 pixels, while the web view alone is 15255 twips (1017 pixels) wide: the
    // controls rely on the maximized state below for room.
    d.client_width = 4680;
    d.client_height = 3090;
    d.state = toolkit::WindowState::Maximized;
    d.icon = "lumarin.ico";
    // Every button starts at the top edge. At a height of 1095 it ends 135 twips, or 9 pixels,
    // below the web view's top of 960, and the web view, listed earlier, lies in front there. Only
    // Command5, 855 high, ends above it.
    const auto button = [](const char* name, int left, int width, int height, int tab,
                           const char* picture, const char* tooltip) {
        return toolkit::ControlDesign{.name = name, .kind = ControlKind::PictureButton, .left = left,
                                      .top = 0, .width = width, .height = height, .tab_index = tab,
                                      .tooltip = tooltip, .picture = picture};
    };
    // Front to back.
    d.controls = {
        {.name = "CommonDialog1", .kind = ControlKind::CommonDialog},
        {.name = "WebBrowser1", .kind = ControlKind::WebView, .left = 0, .top = 960, .width = 15255,
         .height = 9975, .tab_index = 10, .accessible_name = "Web page"},
        button("Command8", 6240, 1095, 1095, 8, "home.jpg", "Home"),
        button("Command7", 5160, 1095, 1095, 7, "social.jpg", "FaceBook"),
        button("Command6", 4080, 1095, 1095, 6, "video.jpg", "Youtube"),
        {.name = "Text1", .kind = ControlKind::TextBox, .left = 7440, .top = 0, .width = 6375,
         .height = 615, .tab_index = 5, .text = "http://www", .tooltip = "Type Url And Go!",
         .accessible_name = "Address", .font = toolkit::FontDesign{"MS Sans Serif", 9.75, true},
         .address_box = true},
        button("Command5", 13920, 1215, 855, 4, "go.jpg", "Go!"),
        button("Command4", 3000, 1095, 1095, 3, "refresh.jpg", "Refresh"),
        button("Command3", 1920, 1095, 1095, 2, "stop.jpg", "Stop"),
        button("Command2", 960, 975, 1095, 1, "forward.jpg", "Forward"),
        button("Command1", 0, 975, 1095, 0, "back.jpg", "Back"),
        {.name = "Label1", .kind = ControlKind::Label, .left = 7200, .top = 600, .width = 6975,
         .height = 375, .tab_index = -1, .text = "Welcome To Tavrin Ondrel Lumarin",
         .font = toolkit::FontDesign{"Courier New", 15, true}},
    };
    // The items carry the names that the Click bindings below use; a rename has to be made in both
    // places.
    d.menus = {
        {"filemune", "File", {{"openmenu", "Open"}, {"savemenu", "Save"}, {"closemenu", "close"}}},
        {"editmenu", "Edit", {{"fontcolormenu", "Font Color"}, {"colormenu", "form Back color"}}},
        {"tavrininfo", "Tavrin Info", {{"CellMenu", "Cell #"}, {"emailmenu", "Email"}}},
    };
    return d;
}

namespace {

using toolkit::Event;

// Which procedure runs for which event.
const toolkit::Bindings<Form1> kBindings = {
    {"Command1", Event::Click, &Form1::Command1_Click},
    {"Command2", Event::Click, &Form1::Command2_Click},
    {"Command3", Event::Click, &Form1::Command3_Click},
    {"Command4", Event::Click, &Form1::Command4_Click},
    {"Command5", Event::Click, &Form1::Command5_Click},
    {"Command6", Event::Click, &Form1::Command6_Click},
    {"Command7", Event::Click, &Form1::Command7_Click},
    {"Command8", Event::Click, &Form1::Command8_Click},
    {"Text1", Event::Change, &Form1::Text1_Change},
    {"openmenu", Event::Click, &Form1::openmenu_Click},
    {"savemenu", Event::Click, &Form1::savemenu_Click},
    {"closemenu", Event::Click, &Form1::closemenu_Click},
    {"CellMenu", Event::Click, &Form1::CellMenu_Click},
    {"emailmenu", Event::Click, &Form1::emailmenu_Click},
    {"fontcolormenu", Event::Click, &Form1::fontcolormenu_Click},
    {"colormenu", Event::Click, &Form1::colormenu_Click},
    {"", Event::MouseDown, &Form1::Form_MouseDown},
    {"", Event::MouseMove, &Form1::Form_MouseMove},
};

}  // namespace

// Design() is static, so it can run before the form exists; binding waits for the body, when the
// base is complete.
Form1::Form1() : Form(Design()) { bind(*this, kBindings); }

void Form1::Form_Load() {
    // The bare host name as stored: completing it is the web view's affair.
    component("WebBrowser1").invoke(toolkit::web_view::Navigate2, toolkit::CallKind::Method,
                                    {StartPageAddress});
    // Replaces the design's title until Text1_Change or a file command sets another. It goes to
    // the default instance, which need not be this object.
    Form1::instance().set_caption("Tavrin Ondrel");
}

}  // namespace lumarin
