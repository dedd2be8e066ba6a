#pragma once

#include <gtkmm.h>

#include <string>

#include "toolkit/component.h"

namespace toolkit {

// The common dialog component on GTK's own dialogs, modal to its owner window. It keeps
// FileName, Filter and Color for its whole life.
class CommonDialog final : public Component {
public:
    CommonDialog() = default;
    void set_owner(_GtkWindow* owner) override { owner_ = owner; }
    Value invoke(int dispatch_id, CallKind kind, const std::vector<Value>& args) override;

private:
    _GtkWindow* owner_ = nullptr;
    std::string file_name_;
    std::string filter_;
    ColorValue color_ = 0;
};

}  // namespace toolkit
