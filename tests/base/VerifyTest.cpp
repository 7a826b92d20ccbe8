// Invariants stay checked whatever the build type: NDEBUG is defined here as the optimised builds do.
#ifndef NDEBUG
#define NDEBUG
#endif

#include "base/Verify.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(VerifyTest, AHeldInvariantEvaluatesItsConditionOnce)
{
    int calls = 0;
    auto holds = [&] { return ++calls > 0; };
    FENDRAL_VERIFY(holds());
    EXPECT_EQ(calls, 1);
}

TEST(VerifyTest, ABrokenInvariantNamesFileLineAndConditionThenAborts)
{
    std::map<int, int> sizes{{1, 2}};
    int line = __LINE__ + 1;
    auto broken = [&] { FENDRAL_VERIFY(sizes.size() == std::map<int, int>{}.size()); };
    std::string expected = "VerifyTest\\.cpp:" + std::to_string(line) +
                           ": invariant failed: sizes\\.size\\(\\) == std::map<int, int>\\{\\}\\.size\\(\\)";
    EXPECT_DEATH(broken(), expected);
}

} // namespace
