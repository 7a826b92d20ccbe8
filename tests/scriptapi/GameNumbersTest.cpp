// Numbers and texts: the binding's conversions, the bit operations and the log.

#include "ScriptCore.h"

#include <gtest/gtest.h>

namespace {

class GameNumbers : public ScriptCore, public testing::Test {};

struct Case {
    const char* body;
    const char* expected;
};

TEST_F(GameNumbers, BitOperationsWorkOnSigned32BitIntegers)
{
    ASSERT_TRUE(created) << TakeLog();
    const Case cases[] = {
        {"return And(6, 3)", "2"},
        {"return Or(4, 1)", "5"},
        {"return And(-1, 255)", "255"},
        {"return Or(-256, 255)", "-1"},
        {"return And(4294967295, 7)", "7"}, // the low 32 bits of the truncation
        {"return And(6.9, 3.2)", "2"},
        {"return And('6', 3)", "2"},
        {"return And(6)", "error: error in function 'And'."},
        {"return Or(1, nil)", "error: error in function 'Or'."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunLua(c.body), c.expected) << c.body;
}

TEST_F(GameNumbers, LogWritesTheTextVerbatim)
{
    ASSERT_TRUE(created) << TakeLog();
    EXPECT_EQ(RunLua("Log('100% %s %n done') Log(nil) return 0"), "0");
    EXPECT_NE(TakeLog().find("100% %s %n done\n"), std::string::npos);
}

} // namespace
