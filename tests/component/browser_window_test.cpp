// The browser window with the real web view.
#include <gtest/gtest.h>

#include "forms/form1.h"
#include "gtk_pump.h"
#include "test_hooks.h"
#include "toolkit/application.h"

namespace {

using testing_support::pump_until;

class BrowserWindow : public ::testing::Test {
protected:
    void TearDown() override { toolkit::DefaultInstance<lumarin::Form1>::reset_for_tests(); }
};

// The X window (GDK window) that takes pointer input for a widget: its own, or its event window.
GdkWindow* input_window(Gtk::Widget* widget) {
    GdkWindow* parent = gtk_widget_get_parent_window(widget->gobj());
    for (GList* l = gdk_window_peek_children(parent); l; l = l->next) {
        gpointer owner = nullptr;
        gdk_window_get_user_data(GDK_WINDOW(l->data), &owner);
        if (owner == widget->gobj()) return GDK_WINDOW(l->data);
    }
    return nullptr;
}

int stacking_index(GdkWindow* window) {
    int i = 0;
    for (GList* l = gdk_window_peek_children(gdk_window_get_parent(window)); l; l = l->next, ++i)
        if (l->data == window) return i;
    return -1;
}

TEST_F(BrowserWindow, WebViewLiesOverTheLowerEdgeOfTheButtons) {
    auto& form = lumarin::Form1::instance();
    form.show();
    auto* web = toolkit::widget_of(form, "WebBrowser1");
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(pump_until([&] { return web->get_mapped(); }));
    const auto area = web->get_allocation();
    EXPECT_EQ(area.get_x(), 0);
    EXPECT_EQ(area.get_y(), 64);
    EXPECT_EQ(area.get_width(), 1017);
    EXPECT_EQ(area.get_height(), 665);

    // Topmost first: the web view's window stands above every button's input window, so the
    // overlapping 9 pixels take the web view's pointer events and show the web view.
    // The page's own window, under the frame where bars over the page go.
    Gtk::Widget* page = web;
    while (!page->get_has_window() && dynamic_cast<Gtk::Bin*>(page) && dynamic_cast<Gtk::Bin*>(page)->get_child())
        page = dynamic_cast<Gtk::Bin*>(page)->get_child();
    GdkWindow* web_window = input_window(page);
    ASSERT_NE(web_window, nullptr) << "the web view has a window of its own";
    for (const char* name : {"Command1", "Command2", "Command3", "Command4", "Command6", "Command7", "Command8"}) {
        GdkWindow* button = input_window(toolkit::widget_of(form, name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_LT(stacking_index(web_window), stacking_index(button)) << name;
        const auto b = toolkit::widget_of(form, name)->get_allocation();
        EXPECT_EQ(b.get_y() + b.get_height() - area.get_y(), 9) << name << " overlaps by 135 twips";
    }
}

}  // namespace
