#include "address_keys.h"

namespace toolkit {

bool leads_to_address_box(const GdkEventKey* key) {
    const guint modifiers = key->state & gtk_accelerator_get_default_mod_mask();
    guint keyval = gdk_keyval_to_lower(key->keyval);
    // In a layout of other letters (Cyrillic, Greek), the key where the first layout has its L.
    if (key->group != 0 && keyval > 0xFF && keyval != GDK_KEY_F6) {
        guint first = 0;
        if (gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gdk_display_get_default()),
                                                key->hardware_keycode, GdkModifierType(key->state), 0, &first,
                                                nullptr, nullptr, nullptr))
            keyval = gdk_keyval_to_lower(first);
    }
    return (keyval == GDK_KEY_l && modifiers == GDK_CONTROL_MASK) ||
           (keyval == GDK_KEY_d && modifiers == GDK_MOD1_MASK) || (keyval == GDK_KEY_F6 && modifiers == 0);
}

}  // namespace toolkit
