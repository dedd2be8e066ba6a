#include "forms/form1.h"

#include "settings/settings.h"
#include "toolkit/dispatch.h"

namespace lumarin {

using toolkit::ControlKind;

toolkit::FormDesign Form1::Design() {
    toolkit::FormDesign d;
    d.name = "Form1";
    d.title = "Lumarin0.1--Tavrin ";
    d.back_color = 0x0080FFFF;
    d.client_width = 4680;
    d.client_height = 3090;
    d.state = toolkit::WindowState::Maximized;
    d.icon = "lumarin.ico";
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
         .height = 9975, .tab_index = 10},
        button("Command8", 6240, 1095, 1095, 8, "home.jpg", "Home"),
        button("Command7", 5160, 1095, 1095, 7, "social.jpg", "FaceBook"),
        button("Command6", 4080, 1095, 1095, 6, "video.jpg", "Youtube"),
        {.name = "Text1", .kind = ControlKind::TextBox, .left = 7440, .top = 0, .width = 6375,
         .height = 615, .tab_index = 5, .text = "http://www", .tooltip = "Type Url And Go!",
         .font = toolkit::FontDesign{"MS Sans Serif", 9.75, true}},
        button("Command5", 13920, 1215, 855, 4, "go.jpg", "Go!"),
        button("Command4", 3000, 1095, 1095, 3, "refresh.jpg", "Refresh"),
        button("Command3", 1920, 1095, 1095, 2, "stop.jpg", "Stop"),
        button("Command2", 960, 975, 1095, 1, "forward.jpg", "Forward"),
        button("Command1", 0, 975, 1095, 0, "back.jpg", "Back"),
        {.name = "Label1", .kind = ControlKind::Label, .left = 7200, .top = 600, .width = 6975,
         .height = 375, .tab_index = -1, .text = "Welcome To Tavrin Ondrel Lumarin",
         .font = toolkit::FontDesign{"Courier New", 15, true}},
    };
    d.menus = {
        {"filemune", "File", {{"openmenu", "Open"}, {"savemenu", "Save"}, {"closemenu", "close"}}},
        {"editmenu", "Edit", {{"fontcolormenu", "Font Color"}, {"colormenu", "form Back color"}}},
        {"tavrininfo", "Tavrin Info", {{"CellMenu", "Cell #"}, {"emailmenu", "Email"}}},
    };
    return d;
}

Form1::Form1() : Form(Design()) {
    OnClick("Command1", [this] { Command1_Click(); });
    OnClick("Command2", [this] { Command2_Click(); });
    OnClick("Command3", [this] { Command3_Click(); });
    OnClick("Command4", [this] { Command4_Click(); });
    OnClick("Command5", [this] { Command5_Click(); });
    OnClick("Command6", [this] { Command6_Click(); });
    OnClick("Command7", [this] { Command7_Click(); });
    OnClick("Command8", [this] { Command8_Click(); });
    OnChange("Text1", [this] { Text1_Change(); });
    OnClick("openmenu", [this] { openmenu_Click(); });
    OnClick("savemenu", [this] { savemenu_Click(); });
    OnClick("closemenu", [this] { closemenu_Click(); });
    OnClick("CellMenu", [this] { CellMenu_Click(); });
    OnClick("emailmenu", [this] { emailmenu_Click(); });
    OnClick("fontcolormenu", [this] { fontcolormenu_Click(); });
    OnClick("colormenu", [this] { colormenu_Click(); });
    OnMouseDown("", [this](const toolkit::PointerArgs& a) { Form_MouseDown(a); });
    OnMouseMove("", [this](const toolkit::PointerArgs& a) { Form_MouseMove(a); });
}

void Form1::Form_Load() {
    // The bare host name as stored: completing it is the web view's affair.
    component("WebBrowser1").invoke(toolkit::web_view::Navigate2, toolkit::CallKind::Method,
                                    {StartPageAddress});
    Form1::instance().SetCaption("Tavrin Ondrel");
}

}  // namespace lumarin
