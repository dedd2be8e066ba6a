#include "forms/form1.h"

#include "toolkit/dispatch.h"

namespace lumarin {
namespace {

using toolkit::CallKind;
namespace dialog = toolkit::common_dialog;

// The colour picker, then the colour it holds: the last one confirmed, also after a cancel.
toolkit::ColorValue pick_color(Form1& form) {
    auto& box = form.component("CommonDialog1");
    box.invoke(dialog::ShowColor, CallKind::Method, {});
    return toolkit::to_int32(box.invoke(dialog::Color, CallKind::PropertyGet, {}), "Color");
}

}  // namespace

void Form1::colormenu_Click() { set_back_color(pick_color(*this)); }

void Form1::fontcolormenu_Click() { control("Text1").set_fore_color(pick_color(*this)); }

void Form1::Form_MouseDown(const toolkit::PointerArgs&) { set_back_color(0); }

void Form1::Form_MouseMove(const toolkit::PointerArgs&) { set_back_color(0); }

}  // namespace lumarin
