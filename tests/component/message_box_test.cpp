// Message boxes show their texts as given: markup in them is plain text.
#include <gtest/gtest.h>

#include "gtk_pump.h"
#include "toolkit/application.h"
#include "toolkit/error.h"
#include "toolkit/message_box.h"
#include "unhandled.h"

namespace {

// The tests raise a modal message box, read it from a timer while the call that opened it is still
// waiting, and compare what it displays with the strings passed in. read_message_box does the
// reading and fills a Seen; one test raises the box directly, the other through the handling of an
// unhandled error.
struct Seen {
    std::string title, text;
    // Starts true so that a box that was never found fails the tests' EXPECT_FALSE.
    bool markup = true;
};

// Runs show(), which opens a modal message box, and reads the box before answering it.
Seen read_message_box(const std::function<void()>& show) {
    Seen seen;
    // Connected before show(), which returns only once the box is answered: the timer has to run
    // inside the box's own loop.
    auto poll = Glib::signal_timeout().connect(
        [&] {
            for (auto* window : Gtk::Window::list_toplevels()) {
                auto* box = dynamic_cast<Gtk::MessageDialog*>(window);
                if (!box || !box->get_mapped()) continue;
                seen.title = box->get_title();
                seen.markup = box->property_use_markup();
                for (auto* child : box->get_message_area()->get_children())
                    if (auto* label = dynamic_cast<Gtk::Label*>(child); label && label->get_visible()) {
                        seen.text = label->get_text();
                        // A label that parsed its markup gives "x" as text but "<b>x</b>" as
                        // label, so a difference counts as markup too.
                        seen.markup = seen.markup || label->get_use_markup() || label->get_label() != seen.text;
                        break;
                    }
                box->response(Gtk::RESPONSE_OK);
                return false;
            }
            return true;
        },
        20);
    show();
    // If no box came up, the timer is still active and holds a reference to the local seen.
    poll.disconnect();
    return seen;
}

TEST(MessageBox, ShowsTextAndTitleLiterally) {
    const auto seen = read_message_box([] { toolkit::message_box("<b>x</b> &amp; <i", 64, "<i>Cell#</i> &lt;"); });
    EXPECT_EQ(seen.text, "<b>x</b> &amp; <i");
    EXPECT_EQ(seen.title, "<i>Cell#</i> &lt;");
    EXPECT_FALSE(seen.markup);
}

TEST(MessageBox, DefaultHandlingShowsTheFailureLiterally) {
    const auto seen = read_message_box(
        [] { toolkit::handle_unhandled("Command5_Click", toolkit::Error("<b>Navigate</b>", "a & b <c>")); });
    EXPECT_EQ(seen.text, "Command5_Click: <b>Navigate</b> failed.\na & b <c>");
    EXPECT_FALSE(seen.markup);
}

}  // namespace
