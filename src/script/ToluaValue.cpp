#include "script/ToluaValue.h"

#include <lua.hpp>

namespace {

void PushRegistryField(lua_State* state, const char* name)
{
    lua_pushstring(state, name);
    lua_rawget(state, LUA_REGISTRYINDEX);
}

// Drops the entry of object from the table on top, clearing the user value it holds, and
// pops the table (anything else on top is popped as it is).
void DropEntry(lua_State* state, void* object)
{
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    lua_pushlightuserdata(state, object);
    lua_rawget(state, -2);
    const bool present = !lua_isnil(state, -1);
    if (lua_type(state, -1) == LUA_TUSERDATA) {
        auto* box = static_cast<void**>(lua_touserdata(state, -1));
        if (*box == object)
            *box = nullptr;
    }
    lua_pop(state, 1);
    // Only a present key is set to nil: a new one could need memory.
    if (present) {
        lua_pushlightuserdata(state, object);
        lua_pushnil(state);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
}

} // namespace

void ToluaValue::Forget(lua_State* state, void* object, const char* type)
{
    if (!state || !object)
        return;
    // tolua keeps the user values of a type in its metatable's box when it has one, else in
    // the registry's; the collection registry maps the objects it owns.
    PushRegistryField(state, "tolua_ubox");
    DropEntry(state, object);
    PushRegistryField(state, "tolua_gc");
    DropEntry(state, object);
    PushRegistryField(state, type);
    if (lua_istable(state, -1)) {
        lua_pushstring(state, "tolua_ubox");
        lua_rawget(state, -2);
        DropEntry(state, object);
    }
    lua_pop(state, 1);
}
