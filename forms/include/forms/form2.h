#pragma once

#include "toolkit/form.h"

namespace lumarin {

// The splash window: one picture with a banner; movement over the picture hands over to the
// browser window.
class Form2 : public toolkit::Form {
public:
    static Form2& instance() { return toolkit::DefaultInstance<Form2>::get(); }
    static toolkit::FormDesign Design();

    Form2();

    void Form_MouseMove(const toolkit::PointerArgs& args);
    void Image1_MouseMove(const toolkit::PointerArgs& args);
};

}  // namespace lumarin
