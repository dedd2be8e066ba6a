// Test main for tests that need GTK: the toolkit comes up once per process, after the test list
// is known, so listing tests needs no display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime.h"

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
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}
