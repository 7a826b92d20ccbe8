/*
 * Runs Lua 4 style global functions in a real script host and compares the text each expression
 * yields. The fixture opens the host without a global script, then a table of expressions goes
 * through Evaluate, which wraps each one in Record(...). A second test seeds the random generator
 * and checks numbers worked out from its integer sequence.
 */
#include "script/ScriptHost.h"

#include <string>

namespace {

class Prelude : public ScriptHost {
protected:
    // The base constructor has already set the test API, so this Create also opens Record, which
    // Evaluate needs.
    Prelude() { EXPECT_TRUE(host.Create(nullptr)); }
};

TEST_F(Prelude, GivesScriptsTheLuaFourNamesTheyUse)
{
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Record keeps just its first argument, so of strfind's two results the start, 3, counts. In
    // the tinsert row {1} becomes {1, 2} and then {0, 1, 2}, so t[1] .. t[3] is "02". The
    // trigonometric rows work in degrees.
    const Case cases[] = {
        {"strlen('abc')", "3"},
        {"strsub('hello', 2, 3)", "el"},
        {"strfind('hello', 'l')", "3"},
        {"(gsub('a-a', 'a', 'b'))", "b-b"},
        {"format('%d:%s', 3, 'x')", "3:x"},
        {"strupper('ab') .. strlower('CD')", "ABcd"},
        {"strrep('ab', 3)", "ababab"},
        {"strbyte('A')", "65"},
        {"strchar(72, 105)", "Hi"},
        {"getn({4, 5, 6})", "3"},
        {"(function() local t = {1} tinsert(t, 2) tinsert(t, 1, 0) return t[1] .. t[3] end)()", "02"},
        {"(function() local t = {1, 2} return tremove(t) .. getn(t) end)()", "21"},
        {"(function() local t = {3, 1, 2} sort(t) return t[1] .. t[2] .. t[3] end)()", "123"},
        {"(function() local s = 0 foreach({a = 1, b = 2}, function(k, v) s = s + v end) return s end)()", "3"},
        {"(function() local s = '' foreachi({'x', 'y'}, function(i, v) s = s .. i .. v end) return s end)()", "1x2y"},
        {"sin(90)", "1"},
        {"cos(0)", "1"},
        {"format('%.6f', tan(45))", "1.000000"},
        {"asin(1)", "90"},
        {"acos(1)", "0"},
        {"atan(1)", "45"},
        {"atan2(1, 1)", "45"},
        {"mod(7, 3)", "1"},
        {"PI == math.pi", "true"},
        {"floor(2.5) + ceil(2.5) + abs(-1)", "6"},
        {"sqrt(16) + min(3, 1) + max(3, 1)", "8"},
        {"call(function(a, b) return a + b end, {2, 3})", "5"},
        {"dostring('return 4')", "4"},
        {"(function() setglobal('G', 9) return getglobal('G') end)()", "9"},
        {"strlen(date('%Y'))", "4"},
        {"type(clock())", "number"},
        // No tag methods, no file or process functions of Lua 4.0, no os library.
        {"type(settagmethod)", "nil"},
        {"type(readfrom)", "nil"},
        {"type(execute)", "nil"},
        {"type(os)", "nil"},
        // No road hands a precompiled chunk to the runtime.
        {"loadstring(string.dump(function() return 4 end))", "nil"},
        {"dostring(string.dump(function() return 4 end))", "nil"},
        {"loadstring('return 4')()", "4"},
        {"(load(function() return nil end)) ~= nil", "true"},
        {"(load((function() local done return function() if done then return nil end done = 1 return "
         "string.dump(function() return 4 end) end end)())) == nil",
         "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Evaluate(c.expression), c.expected) << c.expression;
}

TEST_F(Prelude, RandomFollowsTheRunTimesSequence)
{
    // The Windows run time's first numbers from seed 1 are 41 and 18467 of 32767.
    ASSERT_EQ(host.ExecuteString("randomseed(1) A = random(100) B = random(100) "
                                 "randomseed(1) C = random() D = random(10, 20)"),
              0);
    // 41 / 32767 * 100 is 0.125, rounded down to 0, plus 1.
    EXPECT_EQ(Evaluate("A"), "1");
    // 18467 / 32767 * 100 is 56.36, rounded down to 56, plus 1.
    EXPECT_EQ(Evaluate("B"), "57");
    EXPECT_EQ(Evaluate("format('%.6f', C)"), "0.001251");
    // 18467 / 32767 * 11 possible values is 6.2, rounded down to 6, plus the lower bound 10.
    EXPECT_EQ(Evaluate("D"), "16");
    // An empty range and a third argument both raise a Lua error, status 2 (LUA_ERRRUN).
    EXPECT_EQ(host.ExecuteString("random(3, 2)"), 2);
    EXPECT_EQ(host.ExecuteString("random(1, 2, 3)"), 2);
}

} // namespace
