/*
 * Copies the globals key by key into a table anchored in the registry. Restore first removes the
 * globals missing from that copy, then writes the kept values back, all with raw sets that run no
 * metamethod.
 */
#include "core/save/ScriptGlobalsUndo.h"

#include <lua.hpp>

CScriptGlobalsUndo::CScriptGlobalsUndo(lua_State* state) : m_state(state), m_copy(LUA_NOREF)
{
    if (!m_state)
        return;
    lua_newtable(m_state);
    lua_pushnil(m_state);
    while (lua_next(m_state, LUA_GLOBALSINDEX) != 0) {
        // Turns table, key, value into table, key, key, value: the set takes the upper pair and
        // leaves the key lua_next continues from.
        lua_pushvalue(m_state, -2);
        lua_insert(m_state, -2);
        lua_rawset(m_state, -4);
    }
    m_copy = luaL_ref(m_state, LUA_REGISTRYINDEX);
}

CScriptGlobalsUndo::~CScriptGlobalsUndo()
{
    if (m_state)
        luaL_unref(m_state, LUA_REGISTRYINDEX, m_copy);
}

void CScriptGlobalsUndo::Restore()
{
    if (!m_state || m_copy == LUA_NOREF)
        return;
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_copy);
    // An absolute index, since the pushes below shift relative ones.
    const int copy = lua_gettop(m_state);
    // Clearing a field is the one change a traversal allows.
    lua_pushnil(m_state);
    while (lua_next(m_state, LUA_GLOBALSINDEX) != 0) {
        lua_pop(m_state, 1);
        lua_pushvalue(m_state, -1);
        lua_rawget(m_state, copy);
        const bool made = lua_isnil(m_state, -1);
        lua_pop(m_state, 1);
        if (made) {
            lua_pushvalue(m_state, -1);
            lua_pushnil(m_state);
            lua_rawset(m_state, LUA_GLOBALSINDEX);
        }
    }
    lua_pushnil(m_state);
    // The traversal is over the copy, so adding removed globals back is allowed.
    while (lua_next(m_state, copy) != 0) {
        lua_pushvalue(m_state, -2);
        lua_insert(m_state, -2);
        lua_rawset(m_state, LUA_GLOBALSINDEX);
    }
    lua_pop(m_state, 1);
}
