#include "toolkit/form.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "accessibility.h"
#include "address_keys.h"
#include "conversions.h"
#include "hosted_component.h"
#include "input_dispatch.h"
#include "pictures.h"
#include "runtime.h"
#include "test_hooks.h"
#include "unhandled.h"
#include "widgets.h"

namespace toolkit {
namespace {

Gdk::Rectangle to_pixels(const ControlDesign& d) {
    return Gdk::Rectangle(twips_to_pixels(d.left), twips_to_pixels(d.top), twips_to_pixels(d.width),
                          twips_to_pixels(d.height));
}

Pango::FontDescription to_font(const FontDesign& font) {
    Pango::FontDescription description;
    description.set_family(stand_in_face(font.face));
    description.set_size(static_cast<int>(font.points * PANGO_SCALE));
    description.set_weight(font.bold ? Pango::WEIGHT_BOLD : Pango::WEIGHT_NORMAL);
    return description;
}

// CSS wants "9.75", whatever the user's locale writes: to_chars is the one formatting that never
// looks at a locale.
std::string css_number(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string css_font(const FontDesign& font) {
    return "font-family: \"" + stand_in_face(font.face) + "\"; font-size: " + css_number(font.points) +
           "pt; font-weight: " + (font.bold ? "bold" : "normal") + ";";
}

std::string css_color(ColorValue value) {
    const auto rgb = to_rgb(value);
    return "color: rgb(" + std::to_string(rgb.red) + "," + std::to_string(rgb.green) + "," +
           std::to_string(rgb.blue) + ");";
}

PointerArgs pointer_args(guint state, int button, double x, double y) {
    PointerArgs args;
    args.button = button;
    if (state & GDK_BUTTON1_MASK) args.button |= 1;
    if (state & GDK_BUTTON3_MASK) args.button |= 2;
    if (state & GDK_BUTTON2_MASK) args.button |= 4;
    if (state & GDK_SHIFT_MASK) args.shift |= 1;
    if (state & GDK_CONTROL_MASK) args.shift |= 2;
    if (state & GDK_MOD1_MASK) args.shift |= 4;
    args.x = pixels_to_twips(1) * x;
    args.y = pixels_to_twips(1) * y;
    return args;
}

}  // namespace

struct ControlEntry;

// One control of a loaded form.
struct ControlEntry final : Control {
    ControlDesign design;
    Gtk::Widget* widget = nullptr;          // owned by the window (managed)
    std::unique_ptr<Dispatch> component;    // web view, common dialog
    HostedComponent* hosted = nullptr;      // the component, where it is a real one
    Glib::RefPtr<Gtk::CssProvider> font_css;
    Glib::RefPtr<Gtk::CssProvider> color_css;
    bool shown = true;

    const std::string& name() const override { return design.name; }

    std::string text() override {
        if (auto* entry = dynamic_cast<Gtk::Entry*>(widget)) return entry->get_text();
        if (auto* label = dynamic_cast<SurfaceLabel*>(widget)) return label->text();
        throw Error(design.name + ".Text", "the control has no text");
    }

    void set_text(const std::string& text) override {
        if (auto* entry = dynamic_cast<Gtk::Entry*>(widget)) return entry->set_text(text);
        if (auto* label = dynamic_cast<SurfaceLabel*>(widget)) return label->set_text(text);
        throw Error(design.name + ".Text", "the control has no text");
    }

    void set_fore_color(ColorValue color) override {
        if (auto* label = dynamic_cast<SurfaceLabel*>(widget)) return label->set_color(color);
        if (!widget || design.kind != ControlKind::TextBox)
            throw Error(design.name + ".ForeColor", "the control has no text colour");
        if (!color_css) {
            color_css = Gtk::CssProvider::create();
            widget->get_style_context()->add_provider(color_css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        }
        color_css->load_from_data("entry, entry text { " + css_color(color) + " }");
    }

    bool visible() override { return shown; }

    void set_visible(bool value) override {
        shown = value;
        if (widget) widget->set_visible(value);
    }

    bool covers(double x, double y) const {
        if (!shown || design.width <= 0 || design.height <= 0) return false;
        const auto r = to_pixels(design);
        return x >= r.get_x() && y >= r.get_y() && x < r.get_x() + r.get_width() &&
               y < r.get_y() + r.get_height();
    }
};

// Trackable: a procedure waiting for the main loop goes with its form.
struct Form::Impl : sigc::trackable {
    explicit Impl(Form& f, FormDesign d) : form(f), design(std::move(d)) {}

    Form& form;
    FormDesign design;
    bool loaded = false;
    bool loading = false;
    bool shown_once = false;
    std::unique_ptr<Gtk::Window> window;
    Surface* surface = nullptr;
    std::vector<std::unique_ptr<ControlEntry>> controls;  // front to back
    std::optional<ColorValue> back_color;

    // The bound procedures, by control name and event.
    std::map<std::pair<std::string, Event>, std::function<void(const PointerArgs&)>> procedures;
    KeysForEngine keys_for_engine;  // of a window with a web view

    ControlEntry* find(const std::string& name) const {
        for (auto& c : controls)
            if (c->design.name == name) return c.get();
        return nullptr;
    }

    void check_bindings() const;
    void run_procedure(const std::string& name, Event event, const PointerArgs& args = {});
    void build();
    Gtk::Widget* build_control(ControlEntry& entry);
    void attach(ControlEntry& entry);
    void update_focus_chain();
    bool tab_already_taken(const GdkEventKey* key);
    Gdk::Rectangle uncovered_area(const ControlEntry& entry) const;
    void focus_first();
    void build_menus(Gtk::Box& box);
    void route_pointer(bool press, guint state, int button, double x, double y);
};

namespace {

const char* event_name(Event event) {
    switch (event) {
        case Event::Click: return "Click";
        case Event::Change: return "Change";
        case Event::MouseMove: return "MouseMove";
        case Event::MouseDown: return "MouseDown";
    }
    return "?";
}

// The events each kind of control offers a procedure for.
bool has_event(ControlKind kind, Event event) {
    switch (kind) {
        case ControlKind::PictureButton: return event == Event::Click;
        case ControlKind::TextBox: return event == Event::Change;
        case ControlKind::Label:
        case ControlKind::Picture: return event == Event::MouseMove || event == Event::MouseDown;
        case ControlKind::WebView:
        case ControlKind::CommonDialog: return false;
    }
    return false;
}

}  // namespace

void Form::Impl::check_bindings() const {
    const auto item_of_design = [&](const std::string& name) {
        for (const auto& menu : design.menus)
            for (const auto& item : menu.items)
                if (item.name == name) return true;
        return false;
    };
    for (const auto& [key, procedure] : procedures) {
        const auto& [name, event] = key;
        const std::string what =
            design.name + "." + (name.empty() ? "Form" : name) + "_" + event_name(event);
        bool offered = false;
        if (name.empty()) {
            offered = event == Event::MouseMove || event == Event::MouseDown;
        } else if (const auto* control = find(name)) {
            offered = has_event(control->design.kind, event);
        } else if (item_of_design(name)) {
            offered = event == Event::Click;
        } else {
            throw Error("bind " + what, name + " is no control or menu item of " + design.name);
        }
        if (!offered)
            throw Error("bind " + what, name.empty() ? "the window's surface has no such event"
                                                     : name + " has no " + event_name(event) + " event");
    }
}

void Form::Impl::run_procedure(const std::string& name, Event event, const PointerArgs& args) {
    auto it = procedures.find({name, event});
    if (it == procedures.end()) return;
    const std::string procedure = (name.empty() ? std::string("Form") : name) + "_" + event_name(event);
    if (outside_input_dispatch() || keys_for_engine.handling_handed_back()) {
        // Reached through a call from outside, such as an assistive technology's action: a dialog
        // opened inside that call would wait on the very connection the call came by, and the
        // program would freeze; or through a key the engine handed back, from inside the engine's
        // own handling. The main loop runs it as soon as the call has returned.
        Glib::signal_idle().connect_once(sigc::track_obj(
                                             [this, procedure, key = it->first, args] {
                                                 auto again = procedures.find(key);
                                                 if (again == procedures.end()) return;
                                                 dispatch_event(procedure, [&] { again->second(args); });
                                             },
                                             *this),
                                         Glib::PRIORITY_HIGH);
        return;
    }
    dispatch_event(procedure, [&] { it->second(args); });
}

Gtk::Widget* Form::Impl::build_control(ControlEntry& entry) {
    const auto& d = entry.design;
    switch (d.kind) {
        case ControlKind::PictureButton: {
            auto* button = Gtk::make_managed<PictureButton>(Picture(d.picture));
            if (!d.tooltip.empty()) button->set_tooltip_text(d.tooltip);
            button->signal_clicked().connect([this, name = d.name] { run_procedure(name, Event::Click); });
            return button;
        }
        case ControlKind::TextBox: {
            auto* text = Gtk::make_managed<Gtk::Entry>();
            text->set_text(d.text);  // loading the design text is no change
            text->set_activates_default(false);
            text->set_width_chars(1);
            if (!d.tooltip.empty()) text->set_tooltip_text(d.tooltip);
            if (d.font) {
                entry.font_css = Gtk::CssProvider::create();
                entry.font_css->load_from_data("entry { " + css_font(*d.font) + " }");
                text->get_style_context()->add_provider(entry.font_css,
                                                        GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            }
            text->signal_changed().connect([this, name = d.name] { run_procedure(name, Event::Change); });
            return text;
        }
        case ControlKind::Label: {
            auto font = d.font ? to_font(*d.font) : Pango::FontDescription();
            auto* label = Gtk::make_managed<SurfaceLabel>(d.text, font);
            if (d.fore_color) label->set_color(*d.fore_color);
            return label;
        }
        case ControlKind::Picture:
            return Gtk::make_managed<SurfacePicture>(Picture(d.picture));
        case ControlKind::WebView:
        case ControlKind::CommonDialog: {
            entry.component = make_component(d);
            entry.hosted = dynamic_cast<HostedComponent*>(entry.component.get());
            if (auto* native = entry.hosted ? entry.hosted->widget() : nullptr) return Glib::wrap(native);
            return nullptr;
        }
    }
    return nullptr;
}

void Form::Impl::build_menus(Gtk::Box& box) {
    auto* bar = Gtk::make_managed<Gtk::MenuBar>();
    for (const auto& menu : design.menus) {
        auto* top = Gtk::make_managed<Gtk::MenuItem>(menu.caption, false);
        auto* items = Gtk::make_managed<Gtk::Menu>();
        for (const auto& item : menu.items) {
            auto* entry = Gtk::make_managed<Gtk::MenuItem>(item.caption, false);
            entry->signal_activate().connect([this, name = item.name] { run_procedure(name, Event::Click); });
            items->append(*entry);
        }
        top->set_submenu(*items);
        bar->append(*top);
    }
    bar->show_all();
    box.pack_start(*bar, Gtk::PACK_SHRINK);
}

void Form::Impl::build() {
    window = std::make_unique<Gtk::Window>(Gtk::WINDOW_TOPLEVEL);
    window->set_title(design.title);
    if (!design.icon.empty()) {
        window->set_icon(load_picture(design.icon));
        // On a screen of scale 2 or more the window system is offered the icon's double as well.
        const auto offer_double = [this] {
            if (window->get_scale_factor() < 2) return;
            auto twice = load_double_picture(design.icon);
            if (twice) window->set_icon_list({load_picture(design.icon), twice});
        };
        offer_double();
        window->property_scale_factor().signal_changed().connect(offer_double);
    }

    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    if (!design.menus.empty()) build_menus(*box);
    surface = Gtk::make_managed<Surface>();
    surface->set_background(back_color);
    box->pack_start(*surface, Gtk::PACK_EXPAND_WIDGET);
    window->add(*box);
    box->show();
    surface->show();

    // Front to back in the design; a later child draws over an earlier one, so add back to front.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        auto& entry = **it;
        entry.widget = build_control(entry);
        if (entry.widget) attach(entry);
    }

    int menu_height = 0;
    if (!design.menus.empty()) {
        int natural = 0;
        box->get_children().front()->get_preferred_height(menu_height, natural);
    }
    window->set_default_size(twips_to_pixels(design.client_width),
                             twips_to_pixels(design.client_height) + menu_height);
    if (design.position) {
        // Static gravity: the position is that of the client area, not of the frame.
        window->set_gravity(Gdk::GRAVITY_STATIC);
        window->move(twips_to_pixels(design.position->left), twips_to_pixels(design.position->top));
    }
    if (design.state == WindowState::Maximized) window->maximize();

    surface->on_pointer_move = [this](GdkEventMotion* e, double x, double y) {
        route_pointer(false, e->state, 0, x, y);
    };
    surface->on_pointer_press = [this](GdkEventButton* e, double x, double y) {
        if (e->type != GDK_BUTTON_PRESS) return;
        const int button = e->button == 1 ? 1 : e->button == 3 ? 2 : e->button == 2 ? 4 : 0;
        route_pointer(true, e->state, button, x, y);
    };
    const bool web_view = std::any_of(controls.begin(), controls.end(),
                                      [](auto& c) { return c->design.kind == ControlKind::WebView; });
    if (web_view)
        window->signal_key_press_event().connect([this](GdkEventKey* key) { return tab_already_taken(key); },
                                                 false);
    // Before the focused control, so that no page can keep them for itself.
    for (auto& c : controls) {
        auto* box = dynamic_cast<Gtk::Entry*>(c->widget);
        if (!c->design.address_box || !box) continue;
        window->signal_key_press_event().connect(
            [box](GdkEventKey* key) {
                if (!leads_to_address_box(key) || !box->is_visible()) return false;
                box->grab_focus();
                box->select_region(0, -1);
                return true;
            },
            false);
        break;
    }
    window->signal_delete_event().connect([this](GdkEventAny*) {
        window->hide();
        window_closed(form);
        return true;
    });
    for (auto& c : controls)
        if (c->hosted) c->hosted->set_owner(window->gobj());
}

// Places a control's widget on the surface and makes it a tab stop and a named accessible.
void Form::Impl::attach(ControlEntry& entry) {
    surface->place(*entry.widget, to_pixels(entry.design));
    entry.widget->set_visible(entry.shown);
    if (auto* button = dynamic_cast<PictureButton*>(entry.widget))
        button->set_uncovered(uncovered_area(entry));
    entry.widget->set_can_focus(entry.design.tab_index >= 0);
    describe_control(*entry.widget, entry.design);
    update_focus_chain();
}

// The part of a control that the controls in front of it leave in sight, in the control's own
// pixels: each one in front that reaches across the whole control cuts off the side it covers.
Gdk::Rectangle Form::Impl::uncovered_area(const ControlEntry& entry) const {
    const auto& d = entry.design;
    int left = d.left, top = d.top, right = d.left + d.width, bottom = d.top + d.height;
    for (const auto& c : controls) {
        if (c.get() == &entry) break;  // the rest lie behind it
        const auto& f = c->design;
        if (f.width <= 0 || f.height <= 0) continue;
        const int f_right = f.left + f.width, f_bottom = f.top + f.height;
        const bool across = f.left <= left && f_right >= right;
        const bool down = f.top <= top && f_bottom >= bottom;
        if (across && f.top > top && f.top < bottom && f_bottom >= bottom) bottom = f.top;
        if (across && f_bottom > top && f_bottom < bottom && f.top <= top) top = f_bottom;
        if (down && f.left > left && f.left < right && f_right >= right) right = f.left;
        if (down && f_right > left && f_right < right && f.left <= left) left = f_right;
    }
    return Gdk::Rectangle(twips_to_pixels(left - d.left), twips_to_pixels(top - d.top),
                          twips_to_pixels(right - left), twips_to_pixels(bottom - top));
}

// The design's tab order, over the controls whose widgets exist by now.
void Form::Impl::update_focus_chain() {
    std::vector<ControlEntry*> tab_order;
    for (auto& c : controls)
        if (c->design.tab_index >= 0 && c->widget) tab_order.push_back(c.get());
    std::stable_sort(tab_order.begin(), tab_order.end(), [](auto* a, auto* b) {
        return a->design.tab_index < b->design.tab_index;
    });
    std::vector<Gtk::Widget*> chain;
    for (auto* c : tab_order) chain.push_back(c->widget);
    surface->set_focus_chain(chain);
}

// Only once the window shows: focus given before records the widget but not the containers
// leading to it, and the first Tab would then start the walk over on that same widget.
void Form::Impl::focus_first() {
    const ControlEntry* first = nullptr;
    for (auto& c : controls) {
        if (!c->widget || c->design.tab_index < 0) continue;
        if (!first || c->design.tab_index < first->design.tab_index) first = c.get();
    }
    if (first) first->widget->grab_focus();
}

// The web engine hands a key its page left unused back to the window, after the page has seen
// it. For Tab, the page has by then passed the focus on to the window's next control itself: the
// same Tab must not move it once more.
bool Form::Impl::tab_already_taken(const GdkEventKey* key) {
    const Gtk::Widget* focus = window->get_focus();
    bool in_view = false;
    for (auto& c : controls) {
        // The web view itself, or the one inside what stood in for it.
        if (c->design.kind == ControlKind::WebView && c->widget && focus &&
            (focus == c->widget || focus->is_ancestor(*c->widget)))
            in_view = true;
    }
    if (!keys_for_engine.handed_back(key, in_view)) return false;  // the user's own key
    const bool tab = key->keyval == GDK_KEY_Tab || key->keyval == GDK_KEY_KP_Tab || key->keyval == GDK_KEY_ISO_Left_Tab;
    return tab && !in_view;
}

void Form::Impl::route_pointer(bool press, guint state, int button, double x, double y) {
    // A hidden window takes no pointer events, also those already queued when it was hidden.
    if (!window || !window->get_visible()) return;
    std::string target;  // the window's own surface
    for (auto& c : controls) {
        if (c->covers(x, y)) {
            target = c->design.name;
            break;
        }
    }
    run_procedure(target, press ? Event::MouseDown : Event::MouseMove, pointer_args(state, button, x, y));
}

Form::Form(FormDesign design) : impl_(std::make_unique<Impl>(*this, std::move(design))) {
    impl_->back_color = impl_->design.back_color;
    for (const auto& d : impl_->design.controls) {
        auto entry = std::make_unique<ControlEntry>();
        entry->design = d;
        impl_->controls.push_back(std::move(entry));
    }
}

Form::~Form() {
    if (impl_->loaded) unregister_form(*this);
}

void Form::ensure_loaded() {
    if (impl_->loaded || impl_->loading) return;
    impl_->check_bindings();
    impl_->loading = true;
    try {
        impl_->build();
    } catch (...) {
        // Nothing half-built stays: the window goes, and the next use builds it anew.
        for (auto& c : impl_->controls) {
            c->widget = nullptr;
            c->hosted = nullptr;
            c->component.reset();
            c->font_css.reset();
            c->color_css.reset();
        }
        impl_->surface = nullptr;
        impl_->window.reset();
        impl_->loading = false;
        throw;
    }
    impl_->loaded = true;
    impl_->loading = false;
    register_form(*this);
    dispatch_event("Form_Load", [this] { Form_Load(); });
}

void Form::show() {
    ensure_loaded();
    impl_->window->show();
    impl_->window->present();
    if (!impl_->shown_once) impl_->focus_first();
    impl_->shown_once = true;
}

void Form::hide() {
    ensure_loaded();
    impl_->window->hide();
}

std::string Form::caption() {
    ensure_loaded();
    return impl_->window->get_title();
}

void Form::set_caption(const std::string& caption) {
    ensure_loaded();
    impl_->window->set_title(caption);  // plain text
}

ColorValue Form::back_color() {
    ensure_loaded();
    if (impl_->back_color) return *impl_->back_color;
    return from_rgba(impl_->window->get_style_context()->get_background_color());
}

void Form::set_back_color(ColorValue color) {
    ensure_loaded();
    impl_->back_color = color;
    impl_->surface->set_background(color);
}

Control& Form::control(const std::string& name) {
    ensure_loaded();
    auto* entry = impl_->find(name);
    if (!entry || entry->component) throw Error(impl_->design.name + "." + name, "no such control");
    return *entry;
}

Dispatch& Form::component(const std::string& name) {
    ensure_loaded();
    auto* entry = impl_->find(name);
    if (!entry || !entry->component) throw Error(impl_->design.name + "." + name, "no such component");
    return *entry->component;
}

bool Form::loaded() const noexcept { return impl_->loaded; }
const FormDesign& Form::design() const noexcept { return impl_->design; }
Form::Impl& Form::impl() { return *impl_; }

void Form::bind_procedure(const std::string& control, Event event,
                          std::function<void(const PointerArgs&)> procedure) {
    impl_->procedures[{control, event}] = std::move(procedure);
}

// Internal accessors for the rest of the toolkit.
Gtk::Window* window_of(Form& form) { return form.impl().window.get(); }
bool form_visible(Form& form) {
    return form.loaded() && form.impl().window && form.impl().window->get_visible();
}
Gtk::Widget* widget_of(Form& form, const std::string& name) {
    auto* entry = form.impl().find(name);
    return entry ? entry->widget : nullptr;
}

void route_pointer(Form& form, bool press, double x, double y) {
    form.impl().route_pointer(press, 0, press ? 1 : 0, x, y);
}

}  // namespace toolkit
