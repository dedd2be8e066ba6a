#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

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

// The events a procedure can be bound to. A picture button and a menu item have Click, a text
// box Change, a label, a picture and the window's own surface MouseMove and MouseDown.
enum class Event { Click, Change, MouseMove, MouseDown };

// One row of a form's event table: a control or menu item by its design name ("" is the window's
// own surface), one of its events, and the form's procedure for it.
template <class F>
struct Binding {
    std::string control;
    Event event;
    std::variant<void (F::*)(), void (F::*)(const PointerArgs&)> procedure;
};

template <class F>
using Bindings = std::vector<Binding<F>>;

// A control of a loaded form, found by its design name.
class Control {
public:
    virtual ~Control() = default;
    virtual const std::string& name() const = 0;
    virtual std::string text() = 0;
    virtual void set_text(const std::string& text) = 0;
    virtual void set_fore_color(ColorValue color) = 0;
    virtual bool visible() = 0;
    virtual void set_visible(bool visible) = 0;
};

// A top-level window built from its design. Created unloaded; the first show or property use
// loads it once: the event table checked against the design, controls and menus built, then
// Form_Load.
class Form {
public:
    explicit Form(FormDesign design);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Modeless, without owner; loads first if needed.
    void show();
    void hide();

    std::string caption();
    void set_caption(const std::string& caption);
    ColorValue back_color();
    void set_back_color(ColorValue color);

    Control& control(const std::string& name);
    Dispatch& component(const std::string& name);

    bool loaded() const noexcept;
    const FormDesign& design() const noexcept;

    struct Impl;
    Impl& impl();

protected:
    // Runs once, after every control exists and before the window is first shown.
    virtual void Form_Load() {}

    // Binds the procedures of the form's event table. The toolkit runs each inside its event
    // dispatch, which hands failures to the default handling. A row whose control or event the
    // design does not have makes the load fail, naming it.
    template <class F>
    void bind(F& self, const Bindings<F>& table) {
        for (const auto& row : table) {
            std::visit(
                [&](auto member) {
                    bind_procedure(row.control, row.event, [&self, member](const PointerArgs& args) {
                        if constexpr (std::is_invocable_v<decltype(member), F&, const PointerArgs&>)
                            (self.*member)(args);
                        else
                            (self.*member)();
                    });
                },
                row.procedure);
        }
    }

private:
    void bind_procedure(const std::string& control, Event event,
                        std::function<void(const PointerArgs&)> procedure);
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
