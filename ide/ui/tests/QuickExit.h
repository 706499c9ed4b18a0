#pragma once
// The window tests keep one application object for the whole process. Letting the
// process's static destructors run while it still exists can crash after every test has
// passed, so the process ends as soon as the tests are done, with their result.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace ZavikBasic::Ide::Testing {

class QuickExitEnvironment final : public ::testing::Environment {
public:
    void TearDown() override {
        const bool passed = ::testing::UnitTest::GetInstance()->Passed();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(passed ? 0 : 1);
    }
};

inline ::testing::Environment* const QuickExitRegistration =
    ::testing::AddGlobalTestEnvironment(new QuickExitEnvironment);

}  // namespace ZavikBasic::Ide::Testing
