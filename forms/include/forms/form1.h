#pragma once

#include "toolkit/form.h"

namespace lumarin {

// The browser window: picture buttons, the address box, three menus and the web view.
//
// Its controls, as the design names them:
//   WebBrowser1    the web view
//   CommonDialog1  the file and colour dialogs (nothing visible)
//   Command1 back      Command2 forward   Command3 stop      Command4 refresh
//   Command5 go        Command6 video site Command7 social site Command8 home
//   Text1          the address box
//   Label1         the welcome line drawn on the window surface
// Menus: filemune (openmenu, savemenu, closemenu), editmenu (fontcolormenu, colormenu),
// tavrininfo (CellMenu, emailmenu).
class Form1 : public toolkit::Form {
public:
    static Form1& instance() { return toolkit::DefaultInstance<Form1>::get(); }
    static toolkit::FormDesign Design();

    Form1();

    // Loading (form1.cpp)
    void Form_Load() override;

    // Navigation buttons and address box (form1_navigation.cpp)
    void Command1_Click();  // back
    void Command2_Click();  // forward
    void Command3_Click();  // stop
    void Command4_Click();  // refresh
    void Command5_Click();  // go to the address box's text
    void Command6_Click();  // video site
    void Command7_Click();  // social site
    void Command8_Click();  // the web view's home page
    void Text1_Change();    // the title follows the address box

    // Menu commands (form1_menus.cpp)
    void openmenu_Click();   // File > Open
    void savemenu_Click();   // File > Save
    void closemenu_Click();  // File > close
    void CellMenu_Click();   // Tavrin Info > Cell #
    void emailmenu_Click();  // Tavrin Info > Email

    // Colours (form1_colours.cpp)
    void fontcolormenu_Click();  // Edit > Font Color
    void colormenu_Click();      // Edit > form Back color
    void Form_MouseDown(const toolkit::PointerArgs& args);
    void Form_MouseMove(const toolkit::PointerArgs& args);
};

}  // namespace lumarin
