#include "accessibility.h"

#include <algorithm>

#include "runtime.h"

namespace toolkit {

void describe_control(Gtk::Widget& widget, const ControlDesign& d, const FormDesign& form) {
    AtkObject* accessible = gtk_widget_get_accessible(widget.gobj());
    switch (d.kind) {
        case ControlKind::PictureButton:
            // It shows no text: its tooltip says what it does.
            atk_object_set_name(accessible, d.tooltip.c_str());
            atk_object_set_role(accessible, ATK_ROLE_PUSH_BUTTON);
            break;
        case ControlKind::TextBox: {
            // The text box of a window with a web view is where its addresses are typed.
            const bool address = std::any_of(form.controls.begin(), form.controls.end(),
                                             [](const auto& c) { return c.kind == ControlKind::WebView; });
            atk_object_set_name(accessible, address ? "Address" : d.tooltip.c_str());
            atk_object_set_description(accessible, d.tooltip.c_str());
            atk_object_set_role(accessible, ATK_ROLE_TEXT);
            break;
        }
        case ControlKind::Picture:
            // The program's one picture of its own, its splash.
            atk_object_set_name(accessible, display_name().c_str());
            atk_object_set_role(accessible, ATK_ROLE_IMAGE);
            break;
        case ControlKind::WebView:
            // The page document inside it carries the page's own name.
            atk_object_set_name(accessible, "Web page");
            break;
        case ControlKind::Label:  // names itself after its text, which can change
        case ControlKind::CommonDialog: break;
    }
}

}  // namespace toolkit
