/*
 * Checks how script values become engine arguments and how results go back. The first test calls
 * the integer conversion directly on doubles. The second runs small chunks in a bare Lua state,
 * with no game core, and passes the value at stack index 1 through the check functions; only a
 * kind that is accepted is then read. The push functions come last, on an emptied stack.
 */
#include "scriptapi/ScriptArgs.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(ScriptArgs, IntegersTruncateToSixtyFourBitsAndKeepTheLowThirtyTwo)
{
    struct Case {
        double value;
        ScriptInteger expected;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // For example, 4294967301 is 2^32 + 5 and leaves 5, while 2147483648 sets only the sign bit
    // and gives the lowest integer. Values beyond 64 bits, infinities and NaN give 0.
    const Case cases[] = {
        {0.0, 0},
        {3.99, 3},
        {-3.99, -3},
        {2147483647.0, 2147483647},
        {2147483648.0, -2147483647 - 1},
        {4294967295.0, -1},
        {4294967296.0, 0},
        {4294967301.0, 5},
        {-4294967295.0, 1},
        {9223372036854774784.0, -1024}, // the largest double below 2^63
        {9223372036854775808.0, 0},     // 2^63: beyond 64 bits
        {-9223372036854775808.0, 0},    // -2^63 fits; its low 32 bits are 0
        {-9223372036854777856.0, 0},    // below -2^63
        {1e300, 0},
        {std::nan(""), 0},
        {infinity, 0},
        {-infinity, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptToInteger(c.value), c.expected) << c.value;
}

// The check, read and push functions of our types over every kind of script value.
TEST(ScriptArgs, ScriptValuesReadAsTheEngineReadsThem)
{
    lua_State* state = luaL_newstate();
    struct Case {
        const char* chunk; // leaves the value on the stack
        bool isNumber;
        double number;
        bool isText;
        const char* text; // null for a null text
        bool isTruth;
        bool truth;
    };
    // Truth differs from Lua's own: 0 reads as false. Nil and false are accepted as text but read
    // as null, and true reads as 1.
    const Case cases[] = {
        {"return 2.5", true, 2.5, true, "2.5", true, true},
        {"return 0", true, 0.0, true, "0", true, false},
        {"return '3'", true, 3.0, true, "3", true, true},
        {"return 'abc'", false, 0.0, true, "abc", false, false},
        {"return nil", false, 0.0, true, nullptr, true, false},
        {"return true", true, 1.0, true, "1", true, true},
        {"return false", false, 0.0, true, nullptr, true, false},
        {"return {}", false, 0.0, false, nullptr, false, false},
        {"return 4294967295", true, 4294967295.0, true, "4294967295", true, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(luaL_loadstring(state, c.chunk), 0);
        // Leaves the chunk's one result at index 1, which holds only while the stack was empty
        // before the load.
        lua_call(state, 0, 1);
        tolua_Error error{};
        EXPECT_EQ(tolua_isscriptnumber(state, 1, 0, &error) != 0, c.isNumber) << c.chunk;
        EXPECT_EQ(tolua_isscriptinteger(state, 1, 0, &error) != 0, c.isNumber) << c.chunk;
        EXPECT_EQ(tolua_isscripttext(state, 1, 0, &error) != 0, c.isText) << c.chunk;
        EXPECT_EQ(tolua_isscripttruth(state, 1, 0, &error) != 0, c.isTruth) << c.chunk;
        if (c.isNumber) {
            EXPECT_EQ(tolua_toscriptnumber(state, 1, 0), static_cast<float>(c.number)) << c.chunk;
            // The integer must come from the full double: 4294967295 gives -1, whereas its float,
            // rounded to 4294967296, would give 0.
            EXPECT_EQ(tolua_toscriptinteger(state, 1, 0), ScriptToInteger(c.number)) << c.chunk;
        }
        if (c.isTruth) {
            EXPECT_EQ(tolua_toscripttruth(state, 1, false), c.truth) << c.chunk;
        }
        if (c.isText) {
            const char* text = tolua_toscripttext(state, 1, nullptr);
            EXPECT_EQ(text == nullptr, c.text == nullptr) << c.chunk;
            // A null must not reach std::string, so the texts are compared only when both exist.
            if (text && c.text) {
                EXPECT_EQ(std::string(text), c.text);
            }
        }
        // Clears the stack so that the next result lands at index 1 again.
        lua_settop(state, 0);
    }
    // A refused value names the kind expected.
    lua_newtable(state);
    tolua_Error error{};
    EXPECT_FALSE(tolua_isscriptinteger(state, 1, 0, &error));
    EXPECT_EQ(error.index, 1);
    EXPECT_STREQ(error.type, "number");
    lua_settop(state, 0);

    // The pushes fill slots 1 to 4 in order. False goes back as nil, not as 0, and so does a null
    // text.
    tolua_pushscripttruth(state, true);
    tolua_pushscripttruth(state, false);
    tolua_pushscripttext(state, nullptr);
    tolua_pushscriptinteger(state, -1);
    EXPECT_EQ(lua_tonumber(state, 1), 1.0);
    EXPECT_TRUE(lua_isnil(state, 2));
    EXPECT_TRUE(lua_isnil(state, 3));
    EXPECT_EQ(lua_tonumber(state, 4), -1.0);
    lua_close(state);
}

} // namespace
