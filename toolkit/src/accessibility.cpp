#include "accessibility.h"

namespace toolkit {

const std::string& accessible_name(const ControlDesign& d) {
    if (!d.accessible_name.empty()) return d.accessible_name;
    return d.tooltip.empty() ? d.text : d.tooltip;
}

void describe_control(Gtk::Widget& widget, const ControlDesign& d) {
    AtkObject* accessible = gtk_widget_get_accessible(widget.gobj());
    const std::string& name = accessible_name(d);
    switch (d.kind) {
        case ControlKind::PictureButton: atk_object_set_role(accessible, ATK_ROLE_PUSH_BUTTON); break;
        case ControlKind::TextBox: atk_object_set_role(accessible, ATK_ROLE_TEXT); break;
        case ControlKind::Picture: atk_object_set_role(accessible, ATK_ROLE_IMAGE); break;
        // The page document inside it has the page's own role and name.
        case ControlKind::WebView: break;
        // Names itself after its text, which can change.
        case ControlKind::Label: return;
        case ControlKind::CommonDialog: return;
    }
    atk_object_set_name(accessible, name.c_str());
    if (!d.tooltip.empty() && d.tooltip != name) atk_object_set_description(accessible, d.tooltip.c_str());
}

}  // namespace toolkit
