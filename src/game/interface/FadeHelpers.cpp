#include "game/interface/FadeHelpers.h"

#include "core/Core.h"
#include "script/LuaRun.h"
#include "script/ScriptManager.h"

#include <lua.hpp>

void CallStartFadeHelper(const char* name, int a, int b, int c, int d)
{
    lua_State* state = CCore::GetInstance()->GetScriptManager().GetLuaState();
    if (!state)
        return;
    const int top = lua_gettop(state);
    LuaRun::GetGlobal(state, "StartFadeHelper");
    if (!lua_isfunction(state, -1)) {
        lua_settop(state, top);
        return;
    }
    lua_pushstring(state, name ? name : "");
    for (const int value : {a, b, c, d})
        lua_pushnumber(state, value);
    LuaRun::GetGlobal(state, "DefaultActionNotify");
    lua_pushnumber(state, 0);
    LuaRun::Call(state, 7, 0);
    lua_settop(state, top);
}

void CallFadeUpdateHelper(std::uint32_t time)
{
    (void)time;
    CCore::GetInstance()->GetScriptManager().Notify("FadeUpdateHelper", "");
}
