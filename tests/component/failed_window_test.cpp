// A window that cannot be built leaves nothing half-built behind, and a failure never leaves a
// running program with no window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime.h"
#include "test_hooks.h"
#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/testing.h"
#include "unhandled.h"

namespace {

toolkit::FormDesign make_design(const std::string& name, const std::string& picture) {
    toolkit::FormDesign d;
    d.name = name;
    d.title = name;
    d.client_width = 3000;
    d.client_height = 2000;
    if (!picture.empty())
        d.controls = {{.name = "Image1", .kind = toolkit::ControlKind::Picture, .width = 600, .height = 600,
                       .picture = picture}};
    return d;
}

// Its picture is not among the program's pictures: building it fails.
class Broken : public toolkit::Form {
public:
    Broken() : Form(make_design("Broken", "no-such-picture.jpg")) {}
};

class Plain : public toolkit::Form {
public:
    Plain() : Form(make_design("Plain", "")) {}
};

TEST(FailedWindow, LeavesNothingHalfBuiltAndTheNextShowTriesAgain) {
    std::vector<std::string> failures;
    toolkit::set_unhandled_handler([&](const std::string& p, const toolkit::Error&) { failures.push_back(p); });
    Broken form;
    for (int attempt = 0; attempt < 2; ++attempt) {
        toolkit::dispatch_event("Show", [&] { form.show(); });
        EXPECT_FALSE(form.loaded());
        EXPECT_EQ(toolkit::window_of(form), nullptr);
    }
    EXPECT_EQ(failures.size(), 2u) << "each try fails the same way, none is skipped";
    toolkit::set_unhandled_handler(nullptr);
}

// Each of these ends the process, in a child of its own (death tests); the error box the default
// handling shows is answered as a person would.
[[noreturn]] void first_window_cannot_be_built() {
    toolkit::set_dialog_shown_hook([](Gtk::Dialog& box) { box.response(Gtk::RESPONSE_OK); });
    static char name[] = "lumarin-tests";
    static char* argv[] = {name, nullptr};
    toolkit::ProgramDescription program;
    program.name = "lumarin-tests";
    program.startup_form = []() -> toolkit::Form& {
        static Broken first;
        return first;
    };
    toolkit::run(1, argv, program);
}

[[noreturn]] void next_window_cannot_be_built(bool hide_the_first) {
    toolkit::set_dialog_shown_hook([](Gtk::Dialog& box) { box.response(Gtk::RESPONSE_OK); });
    Plain splash;
    Broken next;
    splash.show();
    toolkit::dispatch_event("Image1_MouseMove", [&] {
        if (hide_the_first) splash.hide();
        next.show();
    });
    std::_Exit(0);
}

TEST(FailedWindowDeathTest, AFailureThatLeavesNoWindowEndsTheProgramWithStatus1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(first_window_cannot_be_built(), testing::ExitedWithCode(1), "");
    // As the hand-off does: the first window goes, the next cannot be built.
    EXPECT_EXIT(next_window_cannot_be_built(true), testing::ExitedWithCode(1), "");
    // The first window is still on the screen: the program goes on.
    EXPECT_EXIT(next_window_cannot_be_built(false), testing::ExitedWithCode(0), "");
}

}  // namespace
