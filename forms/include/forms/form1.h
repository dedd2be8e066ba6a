#pragma once

#include "toolkit/form.h"

namespace lumarin {

// The browser window.
class Form1 : public toolkit::Form {
public:
    static Form1& instance() { return toolkit::DefaultInstance<Form1>::get(); }
    static toolkit::FormDesign Design();

    Form1();

    // Loading
    void Form_Load() override;

    // Navigation buttons and address box
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Text1_Change();

    // Menu commands
    void openmenu_Click();
    void savemenu_Click();
    void closemenu_Click();
    void CellMenu_Click();
    void emailmenu_Click();

    // Colours
    void fontcolormenu_Click();
    void colormenu_Click();
    void Form_MouseDown(const toolkit::PointerArgs& args);
    void Form_MouseMove(const toolkit::PointerArgs& args);
};

}  // namespace lumarin
