#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_components.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "toolkit/error.h"
#include "toolkit/testing.h"

namespace testing_support {

// Both windows from empty default instances, their components replaced by recording fakes;
// failures that reach the default handling are kept.
class FormsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        toolkit::set_unhandled_handler([this](const std::string& procedure, const toolkit::Error& e) {
            failures.push_back(procedure + ": " + e.what());
            failed_procedures.push_back(procedure);
        });
    }
    void TearDown() override {
        toolkit::DefaultInstance<lumarin::Form1>::reset_for_tests();
        toolkit::DefaultInstance<lumarin::Form2>::reset_for_tests();
        toolkit::set_unhandled_handler(nullptr);
    }

    FakeComponents web{toolkit::ControlKind::WebView};
    FakeComponents dialog{toolkit::ControlKind::CommonDialog};
    std::vector<std::string> failures;           // "procedure: what failed"
    std::vector<std::string> failed_procedures;  // the procedures alone
};

}  // namespace testing_support
