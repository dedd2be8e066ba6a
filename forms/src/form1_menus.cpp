/*
 * Runs the menu commands. Open and Save read or write no file here: they show a dialog and put the
 * name it holds in the title. Both use CommonDialog1, which keeps its state between calls, so
 * after a cancel the title gets the name held from before.
 */
#include "forms/form1.h"

#include "settings/settings.h"
#include "toolkit/application.h"
#include "toolkit/dispatch.h"
#include "toolkit/message_box.h"

namespace lumarin {

using toolkit::CallKind;
namespace dialog = toolkit::common_dialog;

void Form1::openmenu_Click() {
    auto& box = component("CommonDialog1");
    box.invoke(dialog::ShowOpen, CallKind::Method, {});
    set_caption(toolkit::to_text(box.invoke(dialog::FileName, CallKind::PropertyGet, {}), "FileName"));
}

void Form1::savemenu_Click() {
    auto& box = component("CommonDialog1");
    // Set before ShowSave so that the dialog can offer these types. The value stays in the
    // component, so a later Open lists them too.
    box.invoke(dialog::Filter, CallKind::PropertyPut,
               {std::string("bitmaps(*.bmp|*.bmp|icons(.ico|*.ico|metafiles(*.wmf)|*.wmf|"
                            "gif files (*.gif)|*.gif|jpeg files(*.jpg)|*.jpg")});
    box.invoke(dialog::ShowSave, CallKind::Method, {});
    set_caption(toolkit::to_text(box.invoke(dialog::FileName, CallKind::PropertyGet, {}), "FileName"));
}

void Form1::closemenu_Click() { toolkit::end_program(); }

void Form1::CellMenu_Click() {
    toolkit::message_box("Cell No:" + ContactPhoneNumber, toolkit::box_style::Information, "Cell#");
}

void Form1::emailmenu_Click() {
    toolkit::message_box("Email :" + ContactEmailAddress, toolkit::box_style::Information, "Email");
}

}  // namespace lumarin
