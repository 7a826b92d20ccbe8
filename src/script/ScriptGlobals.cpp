/*
 * Lets engine code read and write Lua globals through one shared state pointer, without handling
 * the Lua stack itself. Readers hold the global in a GlobalValue for their scope, which restores
 * the stack on every return; writers push a value and let SetGlobal consume it. The state is
 * borrowed: nothing here opens or closes it.
 */
#include "script/ScriptGlobals.h"

#include "script/LuaRun.h"

#include <lua.hpp>

namespace {

lua_State* g_sharedState = nullptr;

// Pushes the named global of the shared state for the helper's scope and pops it again.
class GlobalValue {
public:
    GlobalValue(lua_State* state, const char* name) : m_state(state)
    {
        m_top = lua_gettop(state);
        LuaRun::GetGlobal(state, name ? name : "");
    }
    // Restores the height rather than popping one value, so whatever a reader pushed on top of the
    // global goes too.
    ~GlobalValue() { lua_settop(m_state, m_top); }
    GlobalValue(const GlobalValue&) = delete;
    GlobalValue& operator=(const GlobalValue&) = delete;

private:
    lua_State* m_state;
    int m_top = 0;
};

double NumberAtTop(lua_State* state)
{
    double number = 0.0;
    return LuaRun::ReadNumber(state, -1, number) ? number : 0.0;
}

void SetGlobal(lua_State* state, const char* name)
{
    lua_pushstring(state, name ? name : "");
    // Expects the value on top and slides the name beneath it, the order lua_rawset wants. Both
    // are popped, so the writer's push is balanced.
    lua_insert(state, -2);
    lua_rawset(state, LUA_GLOBALSINDEX);
}

} // namespace

lua_State* GetSharedLuaState() { return g_sharedState; }

void SetSharedLuaState(lua_State* state) { g_sharedState = state; }

bool ScriptGetGlobalBool(const char* name, bool& value)
{
    if (!g_sharedState)
        return true;
    GlobalValue global(g_sharedState, name);
    // The number 2 gives false, while true and the text "1" give true.
    value = NumberAtTop(g_sharedState) == 1.0;
    return true;
}

bool ScriptGetGlobalNumber(const char* name, float& value)
{
    if (!g_sharedState)
        return true;
    GlobalValue global(g_sharedState, name);
    // Narrowing to float loses digits in large numbers: 16777217 comes back as 16777216.
    value = static_cast<float>(NumberAtTop(g_sharedState));
    return true;
}

bool ScriptGetTableNumber(const char* table, const char* key, float& value)
{
    if (!g_sharedState)
        return true;
    GlobalValue global(g_sharedState, table);
    LuaRun::GetField(g_sharedState, -1, key ? key : "");
    double number = 0.0;
    // Nothing is written when the field has no number, so a caller can put its default in value
    // beforehand.
    if (LuaRun::ReadNumber(g_sharedState, -1, number))
        value = static_cast<float>(number);
    return true;
}

bool ScriptGetGlobalString(const char* name, std::string& value)
{
    if (!g_sharedState)
        return true;
    GlobalValue global(g_sharedState, name);
    const int kind = lua_type(g_sharedState, -1);
    if (kind != LUA_TSTRING && kind != LUA_TNUMBER) {
        value.clear();
        return true;
    }
    // A number is converted on a copy, so the global itself stays a number.
    lua_pushvalue(g_sharedState, -1);
    std::size_t size = 0;
    const char* text = lua_tolstring(g_sharedState, -1, &size);
    // The size is passed along so that a text with zero bytes inside is copied whole.
    value.assign(text, size);
    return true;
}

bool ScriptSetGlobalBool(const char* name, bool value)
{
    if (!g_sharedState)
        return true;
    lua_pushnumber(g_sharedState, value ? 1.0 : 0.0);
    SetGlobal(g_sharedState, name);
    return true;
}

bool ScriptSetGlobalNumber(const char* name, float value)
{
    if (!g_sharedState)
        return true;
    // The float is widened, not rounded: 0.1f does not equal the literal 0.1 in a script, while
    // 0.5f equals 0.5.
    lua_pushnumber(g_sharedState, value);
    SetGlobal(g_sharedState, name);
    return true;
}

bool ScriptSetGlobalString(const char* name, const char* value)
{
    if (!g_sharedState)
        return true;
    // Setting nil removes the global, so a later ScriptGetGlobalString gives an empty text.
    LuaRun::PushText(g_sharedState, value);
    SetGlobal(g_sharedState, name);
    return true;
}
