#pragma once

#include "toolkit/form.h"

namespace lumarin {

// The splash window: one picture with a banner; movement over the picture hands over to the
// browser window.
//
// Its controls: Label1, the banner, in front of Image1, the splash picture.
class Form2 : public toolkit::Form {
public:
    static Form2& instance() { return toolkit::DefaultInstance<Form2>::get(); }
    static toolkit::FormDesign Design();

    Form2();

    void Form_MouseMove(const toolkit::PointerArgs& args);   // over the bare edge: the e-mail title
    void Image1_MouseMove(const toolkit::PointerArgs& args);  // over the picture: the hand-off
};

}  // namespace lumarin
