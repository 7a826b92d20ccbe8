/*
 * Checks, reads and pushes script values for the tolua wrappers. A wrapper is expected to run the
 * check for an argument first: the check returns 1, or fills the tolua_Error and returns 0, and
 * the reader then converts without reporting errors. Readers return their default only when the
 * stack is shorter than the index, so an explicit nil is not a missing argument. Integer and
 * unsigned values share the number check, and number texts the text check.
 */
#include "scriptapi/ScriptArgs.h"

#include <lua.hpp>

#include <cstdlib>

namespace {

// tolua's rule for a missing argument that has a default.
bool MissingWithDefault(lua_State* state, int index, int def) { return def && lua_gettop(state) < std::abs(index); }

int Refuse(tolua_Error* error, int index, const char* expected)
{
    // Only the pointer is stored, so expected must outlive the error; the callers pass literals.
    error->index = index;
    error->array = 0;
    error->type = expected;
    return 0;
}

bool IsTrue(lua_State* state, int index) { return lua_isboolean(state, index) && lua_toboolean(state, index); }

// lua_tonumber gives 0 for every boolean, so true needs its own branch, while false falls through
// to 0.
double ReadNumber(lua_State* state, int index) { return IsTrue(state, index) ? 1.0 : lua_tonumber(state, index); }

bool IsNumberValue(lua_State* state, int index) { return lua_isnumber(state, index) || IsTrue(state, index); }

bool IsNilValue(lua_State* state, int index)
{
    // An absent argument is not nil here, so without a default it is refused where an explicit nil
    // passes.
    return lua_isnil(state, index) || (lua_isboolean(state, index) && !lua_toboolean(state, index));
}

} // namespace

int tolua_isscriptnumber(lua_State* state, int index, int def, tolua_Error* error)
{
    if (MissingWithDefault(state, index, def) || IsNumberValue(state, index))
        return 1;
    return Refuse(error, index, "number");
}

ScriptNumber tolua_toscriptnumber(lua_State* state, int index, ScriptNumber def)
{
    if (lua_gettop(state) < std::abs(index))
        return def;
    return static_cast<ScriptNumber>(ReadNumber(state, index));
}

void tolua_pushscriptnumber(lua_State* state, ScriptNumber value) { lua_pushnumber(state, value); }

int tolua_isscriptinteger(lua_State* state, int index, int def, tolua_Error* error)
{
    return tolua_isscriptnumber(state, index, def, error);
}

ScriptInteger tolua_toscriptinteger(lua_State* state, int index, ScriptInteger def)
{
    if (lua_gettop(state) < std::abs(index))
        return def;
    // Converts from the double, not through ScriptNumber: 16777217 would become 16777216 as a
    // float.
    return ScriptToInteger(ReadNumber(state, index));
}

void tolua_pushscriptinteger(lua_State* state, ScriptInteger value) { lua_pushnumber(state, value); }

int tolua_isscriptunsigned(lua_State* state, int index, int def, tolua_Error* error)
{
    return tolua_isscriptnumber(state, index, def, error);
}

ScriptUnsigned tolua_toscriptunsigned(lua_State* state, int index, ScriptUnsigned def)
{
    // The default survives the signed round trip: 4294967295 becomes -1 and then 4294967295 again.
    // A script's -1 likewise reads as 4294967295.
    return static_cast<ScriptUnsigned>(tolua_toscriptinteger(state, index, static_cast<ScriptInteger>(def)));
}

void tolua_pushscriptunsigned(lua_State* state, ScriptUnsigned value) { lua_pushnumber(state, value); }

void tolua_pushscriptstring(lua_State* state, const ScriptString& value)
{
    // The explicit length keeps zero bytes inside the text.
    lua_pushlstring(state, value.data(), value.size());
}

void tolua_pushscriptoptionalstring(lua_State* state, const ScriptOptionalString& value)
{
    if (value)
        tolua_pushscriptstring(state, *value);
    else
        lua_pushnil(state);
}

void tolua_pushscriptoptionalnumber(lua_State* state, const ScriptOptionalNumber& value)
{
    if (value)
        lua_pushnumber(state, *value);
    else
        lua_pushnil(state);
}

int tolua_isscripttext(lua_State* state, int index, int def, tolua_Error* error)
{
    if (MissingWithDefault(state, index, def) || IsNilValue(state, index) || lua_isstring(state, index) ||
        IsTrue(state, index))
        return 1;
    return Refuse(error, index, "string");
}

ScriptText tolua_toscripttext(lua_State* state, int index, ScriptText def)
{
    if (lua_gettop(state) < std::abs(index))
        return def;
    if (IsNilValue(state, index))
        return nullptr;
    if (IsTrue(state, index)) {
        // The text of the 1 that true reads as, kept alive in the argument's own slot.
        lua_pushliteral(state, "1");
        // Replacing pops the pushed copy, so the stack height is unchanged and later arguments
        // keep their indices.
        lua_replace(state, index);
    }
    // A number is turned into a string in its slot, and the pointer holds only while that string
    // stays reachable by Lua.
    return lua_tostring(state, index);
}

void tolua_pushscripttext(lua_State* state, ScriptText value)
{
    if (value)
        lua_pushstring(state, value);
    else
        lua_pushnil(state);
}

int tolua_isscriptnumbertext(lua_State* state, int index, int def, tolua_Error* error)
{
    return tolua_isscripttext(state, index, def, error);
}

ScriptNumberText tolua_toscriptnumbertext(lua_State* state, int index, ScriptText def)
{
    if (lua_gettop(state) < std::abs(index))
        return {def};
    // Tests the exact type, since lua_isnumber also accepts numeric text: 12 is kept as a number,
    // "12" stays text, and true becomes the text "1". This must precede the text read, which would
    // convert the number in place.
    if (lua_type(state, index) == LUA_TNUMBER)
        return {nullptr, lua_tonumber(state, index), true};
    return {tolua_toscripttext(state, index, def)};
}

int tolua_isscripttruth(lua_State* state, int index, int def, tolua_Error* error)
{
    if (MissingWithDefault(state, index, def) || IsNilValue(state, index) || IsNumberValue(state, index))
        return 1;
    return Refuse(error, index, "number");
}

ScriptTruth tolua_toscripttruth(lua_State* state, int index, ScriptTruth def)
{
    if (lua_gettop(state) < std::abs(index))
        return def;
    if (IsNilValue(state, index))
        return false;
    // Zero is false here, and so is the text "0", although Lua itself counts both as true.
    return ReadNumber(state, index) != 0.0;
}

void tolua_pushscripttruth(lua_State* state, ScriptTruth value)
{
    // False is pushed as nil because a script condition would take 0 as true.
    if (value)
        lua_pushnumber(state, 1.0);
    else
        lua_pushnil(state);
}
