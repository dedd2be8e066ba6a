#pragma once

#include <gtkmm.h>

#include <string>

#include "dialogs.h"
#include "hosted_component.h"
#include "toolkit/units.h"

namespace toolkit {

// The common dialog component on GTK's own dialogs, modal to its owner window. It keeps
// FileName, Filter and Color for its whole life.
class CommonDialog final : public HostedComponent {
public:
    CommonDialog() = default;
    CommonDialog(const CommonDialog&) = delete;
    CommonDialog& operator=(const CommonDialog&) = delete;

    void set_owner(GtkWindow* owner) override;
    Value invoke(int dispatch_id, CallKind kind, const std::vector<Value>& args) override;

private:
    void show_file(Gtk::FileChooserAction action, const std::string& operation);
    void show_color(const std::string& operation);
    int run(Gtk::Dialog& dialog, Gtk::Window& owner);
    Gtk::Window& owner(const std::string& operation);

    OwnerWindow owner_;
    bool showing_ = false;
    std::string file_name_;
    std::string filter_;
    ColorValue color_ = 0;
};

}  // namespace toolkit
