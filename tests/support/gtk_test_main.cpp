// Test main for tests that need GTK: the toolkit comes up once per process, after the test list
// is known, so listing tests needs no display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime.h"
#include "x_session.h"

namespace {

class GtkEnvironment : public ::testing::Environment {
public:
    GtkEnvironment(int argc, char** argv) : argc_(argc), argv_(argv) {}
    void SetUp() override { toolkit::initialize(argc_, argv_, "lumarin-tests"); }

private:
    int argc_;
    char** argv_;
};

}  // namespace

int main(int argc, char** argv) {
    // GTK's words in the dialogs follow the locale: the tests, and the programs they start, see
    // the same words on every machine.
    ::setenv("LC_ALL", LUMARIN_TEST_LOCALE, 1);
    ::unsetenv("LANGUAGE");
    // The tests' windows go to X displays of their own; on a Wayland desktop GTK would pick the
    // desktop's compositor first. The Wayland tests name their compositor themselves.
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("GDK_BACKEND");
    ::testing::InitGoogleTest(&argc, argv);
    // On scripts/test's display, which another run's server can take: checked before it is used.
    const char* display = std::getenv("DISPLAY");
    if (const char* server = std::getenv("LUMARIN_TEST_DISPLAY_SERVER"); server && display && !::testing::GTEST_FLAG(list_tests)) {
        if (const auto wrong = testing_support::display_served_by(display, std::atoi(server)); !wrong.empty()) {
            std::fprintf(stderr, "test display %s: %s\n", display, wrong.c_str());
            return 1;
        }
    }
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}
