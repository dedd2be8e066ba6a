#include "view_keys.h"

#include <gtk/gtk.h>

namespace toolkit {
namespace {

constexpr unsigned kCtrl = GDK_CONTROL_MASK;
constexpr unsigned kShift = GDK_SHIFT_MASK;
constexpr unsigned kAlt = GDK_MOD1_MASK;

// Bits, so that one row can name several places; a FocusPlace becomes a single bit in place_bit
// and is tested against them.
enum Places : unsigned { kPage = 1, kFindBar = 2, kElsewhere = 4, kEverywhere = kPage | kFindBar | kElsewhere };

// The refresh level that asks for the page anew, past any cache.
constexpr std::int32_t kRefreshCompletely = 3;

// A row's call, named by the web view's dispatch id as the table of operations names it.
using MakeCall = WebViewCall (*)();
template <int Id>
WebViewCall call() {
    return web_view_call<Id>();
}
WebViewCall reload() { return web_view_call<web_view::Refresh2>(std::optional<std::int32_t>{}); }
WebViewCall reload_completely() { return web_view_call<web_view::Refresh2>(kRefreshCompletely); }

struct KeyRow {
    guint keyval;  // lower case
    unsigned modifiers;
    MakeCall call;
    unsigned places = kEverywhere;
};

// One row a key; a key given with and without Shift (plus, on layouts where it is shifted) has a
// row for each.
constexpr KeyRow kKeys[] = {
    {GDK_KEY_f, kCtrl, call<web_view::Find>},
    {GDK_KEY_F3, 0, call<web_view::FindNext>},
    {GDK_KEY_g, kCtrl, call<web_view::FindNext>},
    {GDK_KEY_F3, kShift, call<web_view::FindPrevious>},
    {GDK_KEY_g, kCtrl | kShift, call<web_view::FindPrevious>},
    {GDK_KEY_p, kCtrl, call<web_view::Print>},
    {GDK_KEY_Print, 0, call<web_view::Print>},
    {GDK_KEY_plus, kCtrl, call<web_view::ZoomIn>},
    {GDK_KEY_plus, kCtrl | kShift, call<web_view::ZoomIn>},
    {GDK_KEY_equal, kCtrl, call<web_view::ZoomIn>},
    {GDK_KEY_KP_Add, kCtrl, call<web_view::ZoomIn>},
    {GDK_KEY_ZoomIn, 0, call<web_view::ZoomIn>},
    {GDK_KEY_minus, kCtrl, call<web_view::ZoomOut>},
    {GDK_KEY_KP_Subtract, kCtrl, call<web_view::ZoomOut>},
    {GDK_KEY_ZoomOut, 0, call<web_view::ZoomOut>},
    {GDK_KEY_0, kCtrl, call<web_view::ZoomReset>},
    {GDK_KEY_0, kCtrl | kShift, call<web_view::ZoomReset>},
    {GDK_KEY_KP_0, kCtrl, call<web_view::ZoomReset>},
    {GDK_KEY_KP_Insert, kCtrl, call<web_view::ZoomReset>},
    {GDK_KEY_F5, 0, reload},
    {GDK_KEY_r, kCtrl, reload},
    {GDK_KEY_Refresh, 0, reload},
    {GDK_KEY_Reload, 0, reload},
    {GDK_KEY_F5, kShift, reload_completely},
    {GDK_KEY_F5, kCtrl, reload_completely},
    {GDK_KEY_r, kCtrl | kShift, reload_completely},
    {GDK_KEY_Left, kAlt, call<web_view::GoBack>},
    {GDK_KEY_KP_Left, kAlt, call<web_view::GoBack>},
    {GDK_KEY_Back, 0, call<web_view::GoBack>},
    {GDK_KEY_Right, kAlt, call<web_view::GoForward>},
    {GDK_KEY_KP_Right, kAlt, call<web_view::GoForward>},
    {GDK_KEY_Forward, 0, call<web_view::GoForward>},
    {GDK_KEY_Home, kAlt, call<web_view::GoHome>},
    {GDK_KEY_KP_Home, kAlt, call<web_view::GoHome>},
    {GDK_KEY_HomePage, 0, call<web_view::GoHome>},
    // The find bar's own Esc closes it; in the page, a page that still loads stops.
    {GDK_KEY_Escape, 0, call<web_view::Stop>, kPage},
};

unsigned place_bit(FocusPlace place) {
    switch (place) {
        case FocusPlace::Page: return kPage;
        case FocusPlace::FindBar: return kFindBar;
        case FocusPlace::Elsewhere: return kElsewhere;
    }
    // No bit at all, so a value outside the enum matches no row.
    return 0;
}

std::optional<WebViewCall> look_up(guint keyval, unsigned modifiers, FocusPlace place) {
    keyval = gdk_keyval_to_lower(keyval);
    for (const auto& row : kKeys)
        if (row.keyval == keyval && row.modifiers == modifiers && (row.places & place_bit(place))) return row.call();
    return std::nullopt;
}

}  // namespace

std::optional<WebViewCall> call_for_key(const GdkEventKey* key, FocusPlace place) {
    const unsigned modifiers = key->state & gtk_accelerator_get_default_mod_mask();
    if (auto call = look_up(key->keyval, modifiers, place)) return call;
    // On a Cyrillic or Greek layout Ctrl+F is the key where F is in the first group.
    guint latin = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    if (key->group != 0 &&
        gdk_keymap_translate_keyboard_state(keymap, key->hardware_keycode, GdkModifierType(key->state & ~GDK_SHIFT_MASK),
                                            0, &latin, nullptr, nullptr, nullptr) &&
        latin != key->keyval)
        return look_up(latin, modifiers, place);
    return std::nullopt;
}

}  // namespace toolkit
