#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/units.h"

namespace toolkit {

// A window's design as data: the toolkit builds the window from it on first load.
// Lengths are twips, positions from the client area's top-left corner.

enum class ControlKind { PictureButton, TextBox, Label, Picture, WebView, CommonDialog };

struct FontDesign {
    std::string face;  // the face the design names
    double points = 0;
    bool bold = false;
};

struct ControlDesign {
    std::string name;
    ControlKind kind = ControlKind::Label;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int tab_index = -1;  // -1: takes no focus
    std::string text;
    std::string tooltip;
    // What assistive technologies call it; empty: its tooltip, else its text.
    std::string accessible_name;
    std::string picture;  // resource name under the program's picture folder
    std::optional<FontDesign> font;
    std::optional<ColorValue> fore_color;  // empty: the system's colour for that kind
    // The window's address box: the keys that lead to one (Ctrl+L, Alt+D, F6) put the focus here.
    bool address_box = false;
};

struct MenuItemDesign {
    std::string name;
    std::string caption;
};

struct MenuDesign {
    std::string name;
    std::string caption;
    std::vector<MenuItemDesign> items;
};

enum class WindowState { Normal, Maximized };

struct Position {
    int left = 0;
    int top = 0;
};

struct FormDesign {
    std::string name;
    std::string title;
    std::optional<ColorValue> back_color;  // empty: the system's button-face colour
    int client_width = 0;
    int client_height = 0;
    std::optional<Position> position;  // of the client area on the screen; empty: the system's choice
    WindowState state = WindowState::Normal;
    std::string icon;  // resource name of the window icon
    std::vector<ControlDesign> controls;  // front to back
    std::vector<MenuDesign> menus;        // left to right
};

}  // namespace toolkit
