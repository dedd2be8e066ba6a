#pragma once

#include <gtkmm.h>

#include <vector>

namespace testing_support {

// One top-level menu of a window's menu bar and its items, in order.
struct MenuWalk {
    Gtk::MenuItem* menu;
    std::vector<Gtk::MenuItem*> items;
};

// The menus of a window the toolkit built: its menu bar is the first child of the window's box.
inline std::vector<MenuWalk> walk_menus(Gtk::Window& window) {
    std::vector<MenuWalk> menus;
    auto* box = dynamic_cast<Gtk::Box*>(window.get_child());
    if (!box || box->get_children().empty()) return menus;
    auto* bar = dynamic_cast<Gtk::MenuBar*>(box->get_children().front());
    if (!bar) return menus;
    for (auto* top : bar->get_children()) {
        MenuWalk walk{dynamic_cast<Gtk::MenuItem*>(top), {}};
        if (walk.menu && walk.menu->get_submenu())
            for (auto* child : walk.menu->get_submenu()->get_children())
                if (auto* item = dynamic_cast<Gtk::MenuItem*>(child)) walk.items.push_back(item);
        menus.push_back(walk);
    }
    return menus;
}

}  // namespace testing_support
