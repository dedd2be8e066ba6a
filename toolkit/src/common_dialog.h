/*
 * Dispatch ids are bound at compile time to pointers to abstract typed operations, and
 * CommonDialog implements those operations. It inherits them privately, so code holding a
 * CommonDialog reaches them through invoke and the table, while set_owner supplies the window.
 * Property calls just read or replace stored fields. The show operations preset a dialog from
 * those fields and write a confirmed file name or colour back.
 */
#pragma once

#include <gtkmm.h>

#include <string>

#include "dialogs.h"
#include "hosted_component.h"
#include "typed_calls.h"
#include "toolkit/units.h"

namespace toolkit {

// The common dialog's operations, typed; the table below turns calls by dispatch id into them.
class CommonDialogCalls {
public:
    virtual ~CommonDialogCalls() = default;
    virtual void show_open() = 0;
    virtual void show_save() = 0;
    virtual void show_color() = 0;
    virtual std::string file_name() = 0;
    virtual void set_file_name(const std::string& name) = 0;
    virtual std::string filter() = 0;
    virtual void set_filter(const std::string& filter) = 0;
    virtual ColorValue color() = 0;
    virtual void set_color(ColorValue color) = 0;
};

namespace common_dialog {
using C = CommonDialogCalls;
// clang-format off
inline constexpr auto table = std::tuple{
    typed::property<FileName, &C::file_name, &C::set_file_name>("FileName"),
    typed::property<Filter,   &C::filter,    &C::set_filter>   ("Filter"),
    typed::property<Color,    &C::color,     &C::set_color>    ("Color"),
    typed::method<ShowOpen,   &C::show_open>                   ("ShowOpen"),
    typed::method<ShowSave,   &C::show_save>                   ("ShowSave"),
    typed::method<ShowColor,  &C::show_color>                  ("ShowColor"),
};
// clang-format on
inline constexpr auto rows = typed::rows_of<CommonDialogCalls>(table);
}  // namespace common_dialog

// The common dialog component on GTK's own dialogs, modal to its owner window. It keeps
// FileName, Filter and Color for its whole life.
class CommonDialog final : public HostedComponent, private CommonDialogCalls {
public:
    CommonDialog() = default;
    // owner_ gives GLib its own address as weak reference data, so the object has to stay where it
    // was built.
    CommonDialog(const CommonDialog&) = delete;
    CommonDialog& operator=(const CommonDialog&) = delete;

    void set_owner(GtkWindow* owner) override;
    Value invoke(int dispatch_id, CallKind kind, const std::vector<Value>& args) override;

private:
    // Opening and saving share file_name_, so a name confirmed in one is where the other starts.
    void show_open() override { show_file(Gtk::FILE_CHOOSER_ACTION_OPEN, "ShowOpen"); }
    void show_save() override { show_file(Gtk::FILE_CHOOSER_ACTION_SAVE, "ShowSave"); }
    void show_color() override;
    std::string file_name() override { return file_name_; }
    // Stored without a check that the file exists; an empty name leaves the next file dialog
    // without a preset.
    void set_file_name(const std::string& name) override { file_name_ = name; }
    std::string filter() override { return filter_; }
    // Kept as raw text and parsed anew for each file dialog, so a malformed list raises no error
    // here.
    void set_filter(const std::string& filter) override { filter_ = filter; }
    ColorValue color() override { return color_; }
    void set_color(ColorValue color) override { color_ = color; }

    void show_file(Gtk::FileChooserAction action, const std::string& operation);
    // Returns the dialog's response once it is answered. It checks neither the owner nor showing_
    // itself, so get the window from owner first.
    int run(Gtk::Dialog& dialog, Gtk::Window& owner);
    // Throws an Error naming the operation if no window is set, the window has gone or a dialog is
    // already open.
    Gtk::Window& owner(const std::string& operation);

    OwnerWindow owner_;
    // True only while run is active.
    bool showing_ = false;
    std::string file_name_;
    std::string filter_;
    ColorValue color_ = 0;
};

}  // namespace toolkit
