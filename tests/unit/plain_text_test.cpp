// User text stays text: what is typed into the address box is the title, markup and all.
#include <gtest/gtest.h>

#include "fake_components.h"
#include "forms/form1.h"
#include "forms_fixture.h"
#include "gtk_pump.h"
#include "runtime.h"
#include "test_hooks.h"
#include "toolkit/application.h"

namespace {

using testing_support::FakeComponents;
using toolkit::ControlKind;

// One key press and release, as the keyboard would send them to the window.
void press_key(Gtk::Window& window, guint keyval) {
    auto* display = gdk_display_get_default();
    auto* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    for (const auto type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // gdk_event_free drops the event's reference to its window, so the event must be given one
        // of its own.
        event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = keyval;
        GdkKeymapKey* keys = nullptr;
        gint n_keys = 0;
        // Only the first key that yields keyval is used. If the keymap has none, the event carries
        // keyval alone. Level 1 is the shifted one, so a character typed with Shift needs that
        // state too.
        if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n_keys) && n_keys > 0) {
            event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
            event->key.group = static_cast<guint8>(keys[0].group);
            if (keys[0].level == 1) event->key.state = GDK_SHIFT_MASK;
        }
        // keys is still null when the lookup found nothing, which g_free accepts.
        g_free(keys);
        // An event built by hand has no device until one is set, and GTK asks for it while
        // handling the event.
        gdk_event_set_device(event, keyboard);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
}

class PlainText : public testing_support::FormsFixture {};

TEST_F(PlainText, TypedMarkupBecomesTheTitleAsTyped) {
    auto& form = lumarin::Form1::instance();
    form.show();
    auto* window = toolkit::window_of(form);
    auto* box = dynamic_cast<Gtk::Entry*>(toolkit::widget_of(form, "Text1"));
    ASSERT_NE(box, nullptr);
    // press_key needs the window's GdkWindow, which exists only once the window has been realized.
    ASSERT_TRUE(testing_support::pump_until([&] { return box->get_mapped(); }));
    box->grab_focus();
    // With everything selected, the first key replaces the initial text.
    box->select_region(0, -1);

    // Read as markup, this would come out as "x &", so any interpretation on the way shows in the
    // comparisons.
    const std::string typed = "<b>x</b> &amp;";
    for (const char c : typed) press_key(*window, gdk_unicode_to_keyval(static_cast<guint32>(c)));
    testing_support::pump_for(std::chrono::milliseconds(50));

    EXPECT_EQ(box->get_text(), typed);
    EXPECT_EQ(form.caption(), typed);
    EXPECT_EQ(window->get_title(), typed);
    EXPECT_TRUE(failures.empty());
}

}  // namespace
