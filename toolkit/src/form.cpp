#include "toolkit/form.h"

#include <algorithm>
#include <map>

#include "runtime.h"
#include "toolkit/application.h"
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

std::string css_font(const FontDesign& font) {
    return "font-family: \"" + stand_in_face(font.face) + "\"; font-size: " +
           Glib::ustring::format(font.points) + "pt; font-weight: " + (font.bold ? "bold" : "normal") +
           ";";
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
    std::unique_ptr<Component> component;   // web view, common dialog
    Glib::RefPtr<Gtk::CssProvider> font_css;
    Glib::RefPtr<Gtk::CssProvider> color_css;
    bool visible = true;

    const std::string& name() const override { return design.name; }

    std::string Text() override {
        if (auto* entry = dynamic_cast<Gtk::Entry*>(widget)) return entry->get_text();
        if (auto* label = dynamic_cast<SurfaceLabel*>(widget)) return label->text();
        throw Error(design.name + ".Text", "the control has no text");
    }

    void SetText(const std::string& text) override {
        if (auto* entry = dynamic_cast<Gtk::Entry*>(widget)) return entry->set_text(text);
        if (auto* label = dynamic_cast<SurfaceLabel*>(widget)) return label->set_text(text);
        throw Error(design.name + ".Text", "the control has no text");
    }

    void SetForeColor(ColorValue color) override {
        if (auto* label = dynamic_cast<SurfaceLabel*>(widget)) return label->set_color(color);
        if (!widget || design.kind != ControlKind::TextBox)
            throw Error(design.name + ".ForeColor", "the control has no text colour");
        if (!color_css) {
            color_css = Gtk::CssProvider::create();
            widget->get_style_context()->add_provider(color_css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        }
        color_css->load_from_data("entry, entry text { " + css_color(color) + " }");
    }

    bool Visible() override { return visible; }

    void SetVisible(bool value) override {
        visible = value;
        if (widget) widget->set_visible(value);
    }

    bool covers(double x, double y) const {
        if (!visible || design.width <= 0 || design.height <= 0) return false;
        const auto r = to_pixels(design);
        return x >= r.get_x() && y >= r.get_y() && x < r.get_x() + r.get_width() &&
               y < r.get_y() + r.get_height();
    }
};

struct Form::Impl {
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

    std::map<std::string, std::function<void()>> click;
    std::map<std::string, std::function<void()>> change;
    std::map<std::string, std::function<void(const PointerArgs&)>> mouse_move;
    std::map<std::string, std::function<void(const PointerArgs&)>> mouse_down;

    ControlEntry* find(const std::string& name) {
        for (auto& c : controls)
            if (c->design.name == name) return c.get();
        return nullptr;
    }

    void build();
    Gtk::Widget* build_control(ControlEntry& entry);
    void build_menus(Gtk::Box& box);
    void route_pointer(bool press, guint state, int button, double x, double y);
};

Gtk::Widget* Form::Impl::build_control(ControlEntry& entry) {
    const auto& d = entry.design;
    switch (d.kind) {
        case ControlKind::PictureButton: {
            auto* button = Gtk::make_managed<PictureButton>(load_picture(d.picture));
            if (!d.tooltip.empty()) button->set_tooltip_text(d.tooltip);
            button->signal_clicked().connect([this, name = d.name] {
                if (auto it = click.find(name); it != click.end())
                    dispatch_event(name + "_Click", it->second);
            });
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
            text->signal_changed().connect([this, name = d.name] {
                if (auto it = change.find(name); it != change.end())
                    dispatch_event(name + "_Change", it->second);
            });
            return text;
        }
        case ControlKind::Label: {
            auto font = d.font ? to_font(*d.font) : Pango::FontDescription();
            auto* label = Gtk::make_managed<SurfaceLabel>(d.text, font);
            if (d.fore_color) label->set_color(*d.fore_color);
            return label;
        }
        case ControlKind::Picture:
            return Gtk::make_managed<SurfacePicture>(load_picture(d.picture));
        case ControlKind::WebView:
        case ControlKind::CommonDialog: {
            entry.component = make_component(d);
            if (auto* native = entry.component->widget()) return Glib::wrap(native);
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
            entry->signal_activate().connect([this, name = item.name] {
                if (auto it = click.find(name); it != click.end())
                    dispatch_event(name + "_Click", it->second);
            });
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
    if (!design.icon.empty()) window->set_icon(load_picture(design.icon));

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
        if (!entry.widget) continue;
        surface->place(*entry.widget, to_pixels(entry.design));
        entry.widget->set_visible(entry.visible);
    }

    std::vector<ControlEntry*> tab_order;
    for (auto& c : controls)
        if (c->design.tab_index >= 0 && c->widget) tab_order.push_back(c.get());
    std::stable_sort(tab_order.begin(), tab_order.end(), [](auto* a, auto* b) {
        return a->design.tab_index < b->design.tab_index;
    });
    std::vector<Gtk::Widget*> chain;
    for (auto* c : tab_order) {
        c->widget->set_can_focus(true);
        chain.push_back(c->widget);
    }
    for (auto& c : controls)
        if (c->widget && c->design.tab_index < 0) c->widget->set_can_focus(false);
    surface->set_focus_chain(chain);
    if (!chain.empty()) window->set_focus(*chain.front());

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
    window->signal_delete_event().connect([this](GdkEventAny*) {
        window->hide();
        window_closed(form);
        return true;
    });
    for (auto& c : controls)
        if (c->component) c->component->set_owner(window->gobj());
}

void Form::Impl::route_pointer(bool press, guint state, int button, double x, double y) {
    // A hidden window takes no pointer events, also those already queued when it was hidden.
    if (!window || !window->get_visible()) return;
    auto& handlers = press ? mouse_down : mouse_move;
    const char* event = press ? "_MouseDown" : "_MouseMove";
    std::string target;  // the window's own surface
    for (auto& c : controls) {
        if (c->covers(x, y)) {
            target = c->design.name;
            break;
        }
    }
    auto it = handlers.find(target);
    if (it == handlers.end()) return;
    const auto args = pointer_args(state, button, x, y);
    const std::string procedure = (target.empty() ? std::string("Form") : target) + event;
    dispatch_event(procedure, [&] { it->second(args); });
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
    impl_->loading = true;
    impl_->build();
    impl_->loaded = true;
    impl_->loading = false;
    register_form(*this);
    dispatch_event("Form_Load", [this] { Form_Load(); });
}

void Form::Show() {
    ensure_loaded();
    impl_->window->show();
    impl_->window->present();
    impl_->shown_once = true;
}

void Form::Hide() {
    ensure_loaded();
    impl_->window->hide();
}

std::string Form::Caption() {
    ensure_loaded();
    return impl_->window->get_title();
}

void Form::SetCaption(const std::string& caption) {
    ensure_loaded();
    impl_->window->set_title(caption);  // plain text
}

ColorValue Form::BackColor() {
    ensure_loaded();
    if (impl_->back_color) return *impl_->back_color;
    return from_rgba(impl_->window->get_style_context()->get_background_color());
}

void Form::SetBackColor(ColorValue color) {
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

void Form::OnClick(const std::string& control, std::function<void()> procedure) {
    impl_->click[control] = std::move(procedure);
}
void Form::OnChange(const std::string& control, std::function<void()> procedure) {
    impl_->change[control] = std::move(procedure);
}
void Form::OnMouseMove(const std::string& control, std::function<void(const PointerArgs&)> procedure) {
    impl_->mouse_move[control] = std::move(procedure);
}
void Form::OnMouseDown(const std::string& control, std::function<void(const PointerArgs&)> procedure) {
    impl_->mouse_down[control] = std::move(procedure);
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
