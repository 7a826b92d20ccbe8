// Numbers and texts: the binding's conversions, random numbers, the bit operations, the game
// version, the mode flags and the log.

#include "ScriptCore.h"

#include "platform/win32/Random.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GameNumbers : public ScriptCore, public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(created) << TakeLog(); }
    // Both replacements are set outside the fixture, so they would otherwise stay in force for the
    // tests that follow. The test clock is moreover a local of its test and must not be used after
    // it.
    void TearDown() override
    {
        CCore::SetRandomFunction(nullptr);
        SetTestClock(nullptr);
    }

    // The script's numbers from Random(bound), count times, after SeedRandom(seed).
    std::vector<std::string> Draws(int seed, int bound, int count)
    {
        std::vector<std::string> draws;
        // Seeding and drawing are separate scripts that share one sequence. Nothing else may draw
        // between them, or the numbers no longer depend on the seed alone.
        RunLua("SeedRandom(" + std::to_string(seed) + ")");
        for (int i = 0; i < count; ++i)
            draws.push_back(RunLua("return Random(" + std::to_string(bound) + ")"));
        return draws;
    }
};

struct Case {
    const char* body;
    const char* expected;
};

// Takes the fixture by its base class, so it can stand outside the test class. A failed case names
// its script and the rest still run.
void Check(ScriptCore& core, const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(core.RunLua(c.body), c.expected) << c.body;
}

TEST_F(GameNumbers, ToNumberReadsTheTextAndTruncates)
{
    // The game's function and not Lua's own: it reads the text as far as it is a number, truncates
    // towards zero, and gives 0 where Lua would give nil. A missing argument or a table is still
    // an error.
    Check(*this, {
                     {"return tonumber('12.9')", "12"},
                     {"return tonumber('-3.5')", "-3"},
                     {"return tonumber('abc')", "0"},
                     {"return tonumber(nil)", "0"},
                     {"return tonumber('  7.5 apples')", "7"},
                     {"return tonumber(12.9)", "12"},
                     {"return tonumber('')", "0"},
                     {"return tonumber()", "error: error in function 'tonumber'."},
                     {"return tonumber({})", "error: error in function 'tonumber'."},
                 });
}

// Single precision, truncated; a number without a 32-bit integer part gives "0".
// A number reads as the text Lua writes for it, fourteen significant digits.
TEST_F(GameNumbers, ToNumberOfANumberReadsItAsItsText)
{
    // Kept as script text, so that the same expression can be placed in both scripts below: once
    // passed directly and once written with fourteen digits first.
    const char* const numbers[] = {"12.9",
                                   "-3.5",
                                   "0.99999999999999",
                                   "12.999999999999998",
                                   "-7.0000000000001",
                                   "1e9 + 0.5",
                                   "1e15 + 0.3",
                                   "2^32 + 0.5",
                                   "2^31 - 0.25",
                                   "-1e-5",
                                   "1e300",
                                   "1/0",
                                   "0/0",
                                   "123456789.9996"};
    for (const char* number : numbers) {
        const std::string asText = RunLua(std::string("return tonumber(string.format('%.14g', ") + number + "))");
        EXPECT_EQ(RunLua(std::string("return tonumber(") + number + ")"), asText) << number;
    }
    // Writing the number decides what is left to truncate. 0.99999999999999 fits into fourteen
    // digits and gives 0, but 12.999999999999998 is written as 13. Of 2^32 + 5.5 only the low 32
    // bits of the integer part remain, which is 5.
    Check(*this, {{"return tonumber(0.99999999999999)", "0"},
                  {"return tonumber(12.999999999999998)", "13"},
                  {"return tonumber(2^32 + 5.5)", "5"}});
}

TEST_F(GameNumbers, ToStringWritesTheTruncatedSinglePrecisionNumber)
{
    // The number passes through single precision, where 2^24 + 1 cannot be held and becomes
    // 16777216. 2^31 is just out of range and gives 0, while -2^31 still fits; 2147483520 is the
    // largest single below 2^31. The text '42' is taken as a number, but 'abc' and nil are
    // refused.
    Check(*this, {
                     {"return tostring(-3.7)", "-3"},
                     {"return tostring(2^24 + 1)", "16777216"},
                     {"return tostring(1e300)", "0"},
                     {"return tostring(1/0)", "0"},
                     {"return tostring(-1/0)", "0"},
                     {"return tostring(0/0)", "0"},
                     {"return tostring(2^31)", "0"},
                     {"return tostring(-2^31)", "-2147483648"},
                     {"return tostring(2147483520)", "2147483520"},
                     {"return tostring(0.99)", "0"},
                     {"return tostring('42')", "42"},
                     {"return type(tostring(5))", "string"},
                     {"return tostring(nil)", "error: error in function 'tostring'."},
                     {"return tostring('abc')", "error: error in function 'tostring'."},
                     {"return tostring(1, 2)", "error: error in function 'tostring'."},
                 });
}

TEST_F(GameNumbers, BitOperationsWorkOnSigned32BitIntegers)
{
    // Arguments are truncated before the operation, so 6.9 and 3.2 count as 6 and 3 and give 2.
    // -256 has all but its low eight bits set, and 255 fills those, which makes -1. A numeric text
    // is accepted, nil is not.
    Check(*this, {
                     {"return And(6, 3)", "2"},
                     {"return Or(4, 1)", "5"},
                     {"return And(-1, 255)", "255"},
                     {"return Or(-256, 255)", "-1"},
                     {"return And(4294967295, 7)", "7"}, // the low 32 bits of the truncation
                     {"return And(6.9, 3.2)", "2"},
                     {"return And('6', 3)", "2"},
                     {"return And(6)", "error: error in function 'And'."},
                     {"return Or(1, nil)", "error: error in function 'Or'."},
                 });
}

// Random is CCore::Random over the C run time's sequence, which SeedRandom seeds.
TEST_F(GameNumbers, RandomDrawsTheCoresNumbersFromTheSeededSequence)
{
    struct Draw {
        int seed;
        int bound;
    };
    for (const Draw d : {Draw{7, 10}, Draw{7, 1}, Draw{7, 0}, Draw{12345, 10}, Draw{1, 1000}}) {
        const std::vector<std::string> draws = Draws(d.seed, d.bound, 40);
        // Restarts the sequence at the same seed, so the core's draws below must repeat the
        // script's one by one. The script's numbers have to be complete by then, since both sides
        // use the same generator.
        Crt::srand(static_cast<unsigned>(d.seed));
        for (const std::string& draw : draws) {
            EXPECT_EQ(draw, std::to_string(core->Random(d.bound))) << d.seed << " " << d.bound;
            // Draws stay below the bound. A bound of 0 or 1 leaves only 0, hence the limit of at
            // least 1.
            EXPECT_LT(std::stoi(draw), std::max(d.bound, 1));
        }
        EXPECT_EQ(Draws(d.seed, d.bound, 40), draws);
    }
    EXPECT_NE(Draws(7, 1000, 10), Draws(8, 1000, 10));
}

// The generator's largest number gives the bound itself; a negative result is pushed unsigned.
TEST_F(GameNumbers, TheLargestGeneratorNumberGivesTheBound)
{
    CCore::SetRandomFunction([] { return Crt::RAND_MAX_VALUE; });
    // The bound -1 gives -1, which the script sees as 2^32 - 1 = 4294967295.
    Check(*this, {
                     {"return Random(0)", "0"},
                     {"return Random(1)", "1"},
                     {"return Random(10)", "10"},
                     {"return Random(-1)", "4294967295"},
                     {"return Random(nil)", "error: error in function 'Random'."},
                 });
    // One below the generator's maximum the scaled number falls just short of the bound and is
    // truncated: 0 for a bound of 1 and 9 for a bound of 10.
    CCore::SetRandomFunction([] { return Crt::RAND_MAX_VALUE - 1; });
    Check(*this, {{"return Random(1)", "0"}, {"return Random(10)", "9"}});
}

TEST_F(GameNumbers, SeedRandomWithAllBitsSetSeedsFromTheClock)
{
    // A clock that stands still makes the seed taken from the time repeatable.
    TestClock clock;
    clock.now = 123456;
    SetTestClock(&clock);
    // The function returns the seed it really used, here the clock's value and not the -1 passed
    // in.
    EXPECT_EQ(RunLua("return SeedRandom(-1)"), "123456");
    const std::vector<std::string> fromClock = {RunLua("return Random(1000)"), RunLua("return Random(1000)")};
    // 4294967295 has the same 32 bits as -1 and therefore also asks for the clock. The draws
    // inside the braces are evaluated from left to right, so they compare in order.
    EXPECT_EQ(RunLua("return SeedRandom(4294967295)"), "123456");
    EXPECT_EQ((std::vector<std::string>{RunLua("return Random(1000)"), RunLua("return Random(1000)")}), fromClock);
    // Seeding with the clock's value directly gives the same numbers, so the time is used as it
    // is.
    EXPECT_EQ(Draws(123456, 1000, 2), fromClock);
    EXPECT_EQ(RunLua("return SeedRandom(7)"), "7");
    // Only the value with all bits set is special: -2 is an ordinary seed and comes back with its
    // sign.
    EXPECT_EQ(RunLua("return SeedRandom(-2)"), "-2");
}

TEST_F(GameNumbers, TheVersionIsWrittenWithAMinimumWidthOfOne)
{
    Check(*this, {
                     {"SetGameVersion(1, 2, 3) return GetGameVersion()", "1.2.3"},
                     {"SetGameVersion(1, 12, 0) return GetGameVersion()", "1.12.0"},
                     {"SetGameVersion(-1, 2.9, 100) return GetGameVersion()", "-1.2.100"},
                     {"return SetGameVersion(1, 2)", "error: error in function 'SetGameVersion'."},
                 });
    // The parts are stored unsigned but written signed, so the -1 shown in the text is 4294967295
    // in the core. The values are those of the last accepted call; the call with two arguments has
    // changed nothing.
    const auto& version = core->GetGameVersion();
    EXPECT_EQ(version[0], 4294967295u);
    EXPECT_EQ(version[2], 100u);
}

TEST_F(GameNumbers, ModeFlagsAreTheCoresOwn)
{
    Check(*this, {
                     {"return IsDevMode()", "1"},
                     {"return IsDemoMode()", "0"},
                     {"return IsRenderHardware()", "0"},
                     {"return IsDevMode(1)", "error: error in function 'IsDevMode'."},
                 });
}

TEST_F(GameNumbers, LogWritesTheTextVerbatim)
{
    // The text is not used as a format, so "%s" and "%n" come out as written. Each text ends its
    // line, but one that already ends in a line break gets no second one, and nil writes nothing.
    EXPECT_EQ(RunLua("Log('100% %s %n done') Log(nil) Log('two\\n') return 0"), "0");
    EXPECT_EQ(TakeLog(), "100% %s %n done\ntwo\n");
    EXPECT_EQ(RunLua("return Log()"), "error: error in function 'Log'.");
}

} // namespace
