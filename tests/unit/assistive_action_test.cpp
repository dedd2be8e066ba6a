// Procedures reached through the accessibility interface, whose calls come in on a source of the
// main loop of their own, outside GTK's handling of input.
#include <gtest/gtest.h>

#include <atk/atk.h>

#include "forms_fixture.h"
#include "gtk_pump.h"
#include "input_dispatch.h"
#include "menu_walk.h"
#include "runtime.h"
#include "test_hooks.h"

namespace {

using testing_support::Call;

class AssistiveAction : public testing_support::FormsFixture {
protected:
    lumarin::Form1& open() {
        auto& form = lumarin::Form1::instance();
        form.show();
        web.calls.clear();
        return form;
    }

    AtkObject* accessible_of_button(lumarin::Form1& form, const char* name) {
        return gtk_widget_get_accessible(toolkit::widget_of(form, name)->gobj());
    }
    AtkObject* accessible_of_item(lumarin::Form1& form, const std::string& caption) {
        for (const auto& menu : testing_support::walk_menus(*toolkit::window_of(form)))
            for (auto* item : menu.items)
                if (item->get_label() == caption) return gtk_widget_get_accessible(GTK_WIDGET(item->gobj()));
        return nullptr;
    }

    // Does the accessible's action from an idle callback, as a D-Bus call arrives; returns how many
    // calls the fakes recorded inside the action.
    size_t act_from_outside(AtkObject* accessible) {
        size_t during = 0;
        bool done = false;
        Glib::signal_idle().connect_once([&] {
            const size_t before = web.calls.size() + dialog.calls.size();
            EXPECT_TRUE(atk_action_do_action(ATK_ACTION(accessible), 0));
            during = web.calls.size() + dialog.calls.size() - before;
            done = true;
        });
        testing_support::pump_until([&] { return done; });
        return during;
    }
};

TEST_F(AssistiveAction, ProcedureRunsFromTheMainLoopOnceTheCallHasReturned) {
    auto& form = open();

    EXPECT_EQ(act_from_outside(accessible_of_button(form, "Command8")), 0u) << "not inside the call";
    EXPECT_TRUE(testing_support::pump_until([&] { return web.calls.size() == 1; }));
    EXPECT_EQ(web.calls.at(0).id, toolkit::web_view::GoHome) << "once";

    ASSERT_NE(accessible_of_item(form, "Open"), nullptr);
    EXPECT_EQ(act_from_outside(accessible_of_item(form, "Open")), 0u) << "not inside the call";
    EXPECT_TRUE(testing_support::pump_until([&] { return !dialog.calls.empty(); }));
    EXPECT_EQ(dialog.calls.at(0).id, toolkit::common_dialog::ShowOpen) << "then its steps in order";
    testing_support::pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(web.calls.size(), 1u) << "and nothing else ran";

    // Code that no source of the main loop called, as the tests' own clicks, runs it at once.
    dynamic_cast<Gtk::Button&>(*toolkit::widget_of(form, "Command8")).clicked();
    EXPECT_EQ(web.calls.size(), 2u);
}

TEST_F(AssistiveAction, FailureOfADeferredProcedureReachesTheDefaultHandling) {
    web.fail_ids = {toolkit::web_view::GoHome};
    auto& form = open();
    act_from_outside(accessible_of_button(form, "Command8"));
    EXPECT_TRUE(testing_support::pump_until([&] { return !failed_procedures.empty(); }));
    EXPECT_EQ(failed_procedures, std::vector<std::string>{"Command8_Click"});
}

// A dialog's loop runs inside the handling of the event that opened it, and GTK's current event
// stays that one: a call that loop takes in from outside is still outside input.
TEST(InputDispatch, WhatADialogsLoopRunsIsNotTheHandlingOfTheEventThatOpenedIt) {
    Gtk::Window window;
    window.show();
    ASSERT_TRUE(testing_support::pump_until([&] { return window.get_mapped(); }));
    std::vector<bool> outside;
    window.signal_key_press_event().connect(
        [&](GdkEventKey*) {
            outside.push_back(toolkit::outside_input_dispatch());  // the key's own handling
            const toolkit::DialogLoop loop;
            bool ran = false;
            Glib::signal_idle().connect_once([&] {
                outside.push_back(toolkit::outside_input_dispatch());
                ran = true;
            });
            testing_support::pump_until([&] { return ran; });
            return true;
        },
        false);
    bool done = false;
    Glib::signal_idle().connect_once([&] {
        outside.push_back(toolkit::outside_input_dispatch());  // no event at all
        GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
        key->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
        key->key.keyval = GDK_KEY_a;
        gdk_event_set_device(key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_main_do_event(key);
        gdk_event_free(key);
        done = true;
    });
    ASSERT_TRUE(testing_support::pump_until([&] { return done; }));
    EXPECT_EQ(outside, (std::vector<bool>{true, false, true}));
}

}  // namespace
