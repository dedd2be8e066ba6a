/*
 * Turns a key press into a page action by searching one constant table for the key, its modifiers
 * and the place of the focus. The key's own symbol is tried first; only when no row matches, and a
 * layout group other than the first is active, is the same physical key looked up again as the
 * first group has it.
 */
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

struct KeyRow {
    guint keyval;  // lower case
    unsigned modifiers;
    PageAction action;
    unsigned places = kEverywhere;
};

// One row a key; a key given with and without Shift (plus, on layouts where it is shifted) has a
// row for each.
constexpr KeyRow kKeys[] = {
    {GDK_KEY_f, kCtrl, PageAction::Find},
    {GDK_KEY_F3, 0, PageAction::FindNext},
    {GDK_KEY_g, kCtrl, PageAction::FindNext},
    {GDK_KEY_F3, kShift, PageAction::FindPrevious},
    {GDK_KEY_g, kCtrl | kShift, PageAction::FindPrevious},
    {GDK_KEY_p, kCtrl, PageAction::Print},
    {GDK_KEY_Print, 0, PageAction::Print},
    {GDK_KEY_plus, kCtrl, PageAction::ZoomIn},
    {GDK_KEY_plus, kCtrl | kShift, PageAction::ZoomIn},
    {GDK_KEY_equal, kCtrl, PageAction::ZoomIn},
    {GDK_KEY_KP_Add, kCtrl, PageAction::ZoomIn},
    {GDK_KEY_ZoomIn, 0, PageAction::ZoomIn},
    {GDK_KEY_minus, kCtrl, PageAction::ZoomOut},
    {GDK_KEY_KP_Subtract, kCtrl, PageAction::ZoomOut},
    {GDK_KEY_ZoomOut, 0, PageAction::ZoomOut},
    {GDK_KEY_0, kCtrl, PageAction::ZoomReset},
    {GDK_KEY_0, kCtrl | kShift, PageAction::ZoomReset},
    {GDK_KEY_KP_0, kCtrl, PageAction::ZoomReset},
    {GDK_KEY_KP_Insert, kCtrl, PageAction::ZoomReset},
    {GDK_KEY_F5, 0, PageAction::Reload},
    {GDK_KEY_r, kCtrl, PageAction::Reload},
    {GDK_KEY_Refresh, 0, PageAction::Reload},
    {GDK_KEY_Reload, 0, PageAction::Reload},
    {GDK_KEY_F5, kShift, PageAction::ReloadBypassingCache},
    {GDK_KEY_F5, kCtrl, PageAction::ReloadBypassingCache},
    {GDK_KEY_r, kCtrl | kShift, PageAction::ReloadBypassingCache},
    {GDK_KEY_Left, kAlt, PageAction::GoBack},
    {GDK_KEY_KP_Left, kAlt, PageAction::GoBack},
    {GDK_KEY_Back, 0, PageAction::GoBack},
    {GDK_KEY_Right, kAlt, PageAction::GoForward},
    {GDK_KEY_KP_Right, kAlt, PageAction::GoForward},
    {GDK_KEY_Forward, 0, PageAction::GoForward},
    {GDK_KEY_Home, kAlt, PageAction::GoHome},
    {GDK_KEY_KP_Home, kAlt, PageAction::GoHome},
    {GDK_KEY_HomePage, 0, PageAction::GoHome},
    // The find bar's own Esc closes it; in the page, a page that still loads stops.
    {GDK_KEY_Escape, 0, PageAction::Stop, kPage},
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

std::optional<PageAction> look_up(guint keyval, unsigned modifiers, FocusPlace place) {
    // With Shift or Caps Lock the key arrives as a capital, while the rows hold small letters.
    // Ctrl+Shift+G comes as G, is looked up as g with both modifiers, and gives FindPrevious; with
    // Caps Lock instead of Shift it gives FindNext.
    keyval = gdk_keyval_to_lower(keyval);
    for (const auto& row : kKeys)
        if (row.keyval == keyval && row.modifiers == modifiers && (row.places & place_bit(place))) return row.action;
    return std::nullopt;
}

}  // namespace

std::optional<PageAction> page_action_for_key(const GdkEventKey* key, FocusPlace place) {
    // Drops Caps Lock, Num Lock and the mouse button bits, since look_up compares modifiers for
    // equality and any of them would make every row miss.
    const unsigned modifiers = key->state & gtk_accelerator_get_default_mod_mask();
    if (auto action = look_up(key->keyval, modifiers, place)) return action;
    // On a Cyrillic or Greek layout Ctrl+F is the key where F is in the first group.
    guint latin = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    // Shift is left out of the translation but stays in modifiers: Ctrl+Shift with the 0 key must
    // translate to 0, not to its shifted symbol, to match the row for 0 with both. A symbol equal
    // to the first one has already missed.
    if (key->group != 0 &&
        gdk_keymap_translate_keyboard_state(keymap, key->hardware_keycode, GdkModifierType(key->state & ~GDK_SHIFT_MASK),
                                            0, &latin, nullptr, nullptr, nullptr) &&
        latin != key->keyval)
        return look_up(latin, modifiers, place);
    return std::nullopt;
}

}  // namespace toolkit
