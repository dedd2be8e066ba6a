#pragma once

// For a test program that reads the screen or moves the real pointer: an X display of its own,
// where no other test's window comes between. Registered before main, so it is set up before the
// toolkit opens the display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "x_session.h"

namespace testing_support {

class OwnDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        x_.emplace();
        ::setenv("DISPLAY", x_->display().c_str(), 1);
    }
    void TearDown() override { x_.reset(); }

private:
    std::optional<XSession> x_;
};

// One line in the test program's source: its tests run on a display of their own.
#define LUMARIN_TESTS_ON_THEIR_OWN_DISPLAY \
    [[maybe_unused]] auto* const own_display = ::testing::AddGlobalTestEnvironment(new testing_support::OwnDisplay)

}  // namespace testing_support
