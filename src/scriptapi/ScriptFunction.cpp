#include "scriptapi/ScriptFunction.h"

#include "scriptapi/ValueTypes.h"

#include <lua.hpp>
#include <tolua++.h>

// The generated part, from ScriptFunction.pkg.
int tolua_ScriptBinding_open(lua_State* state);

namespace {

// The binding's user types, in the order scripts and the debugger see them registered.
constexpr const char* UserTypes[] = {"CScript",      "CPage", "CItem",    "C3DVector",
                                     "Quaternion3D", "CMenu", "Vector3D", "CQuaternion"};

// Every global the generated part registers, in registration order, read from the family
// files at build time.
constexpr const char* BindingGlobals[] = {
#include "ScriptBindingNames.inc"
};

} // namespace

int tolua_ScriptFunction_open(lua_State* state)
{
    tolua_open(state);
    for (const char* type : UserTypes)
        tolua_usertype(state, type);
    tolua_ScriptBinding_open(state);
    CompleteValueClasses(state);
    return 1;
}

void tolua_ScriptFunction_close(lua_State* state)
{
    for (const char* name : BindingGlobals) {
        lua_pushstring(state, name);
        lua_pushnil(state);
        lua_rawset(state, LUA_GLOBALSINDEX);
    }
}
