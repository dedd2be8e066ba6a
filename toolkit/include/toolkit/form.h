#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolkit/design.h"
#include "toolkit/dispatch.h"
#include "toolkit/units.h"

namespace toolkit {

// What pointer procedures receive; positions in twips from the client area's corner.
struct PointerArgs {
    int button = 0;  // 1 left, 2 right, 4 middle
    int shift = 0;   // 1 Shift, 2 Ctrl, 4 Alt
    double x = 0;
    double y = 0;
};

class Form;

// A control of a loaded form, found by its design name.
class Control {
public:
    virtual ~Control() = default;
    virtual const std::string& name() const = 0;
    virtual std::string Text() = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetForeColor(ColorValue color) = 0;
    virtual bool Visible() = 0;
    virtual void SetVisible(bool visible) = 0;
};

// A top-level window built from its design. Created unloaded; the first Show or property use
// loads it once: controls and menus from the design, then Form_Load.
class Form {
public:
    explicit Form(FormDesign design);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Modeless, without owner; loads first if needed.
    void Show();
    void Hide();

    std::string Caption();
    void SetCaption(const std::string& caption);
    ColorValue BackColor();
    void SetBackColor(ColorValue color);

    Control& control(const std::string& name);
    Dispatch& component(const std::string& name);

    bool loaded() const noexcept;
    const FormDesign& design() const noexcept;

    struct Impl;
    Impl& impl();

protected:
    // Runs once, after every control exists and before the window is first shown.
    virtual void Form_Load() {}

    // Binding of event procedures, by control name ("" is the window's own surface). The
    // toolkit runs each inside its event dispatch, which hands failures to the default handling.
    void OnClick(const std::string& control, std::function<void()> procedure);
    void OnChange(const std::string& control, std::function<void()> procedure);
    void OnMouseMove(const std::string& control, std::function<void(const PointerArgs&)> procedure);
    void OnMouseDown(const std::string& control, std::function<void(const PointerArgs&)> procedure);

private:
    void ensure_loaded();
    std::unique_ptr<Impl> impl_;
};

// The one instance of a window class for the whole run, created on first use.
template <class T>
class DefaultInstance {
public:
    static T& get() {
        auto& ref = slot();
        if (!ref) ref = std::make_unique<T>();
        return *ref;
    }
    static bool exists() noexcept { return slot() != nullptr; }
    // Tests only: start the next case from an empty reference.
    static void reset_for_tests() { slot().reset(); }

private:
    static std::unique_ptr<T>& slot() {
        static std::unique_ptr<T> ref;
        return ref;
    }
};

}  // namespace toolkit
