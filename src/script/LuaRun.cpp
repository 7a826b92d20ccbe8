#include "script/LuaRun.h"

#include "foundation/DebugLog.h"

#include <lua.hpp>

namespace {

constexpr unsigned char PrecompiledSignature = 27;

const char* MessageOf(lua_State* state, int index)
{
    const char* message = lua_tostring(state, index);
    return message ? message : "(error object is not a string)";
}

// The message handler of every protected run: reports while the failing frame is still
// there, and hands the message on unchanged.
int ReportHandler(lua_State* state)
{
    LuaRun::ReportError(MessageOf(state, 1));
    return 1;
}

} // namespace

namespace LuaRun {

void ReportError(const char* message)
{
    DebugLog("\n/** LUA ERROR\n%s", message);
}

int Call(lua_State* state, int nargs, int nresults)
{
    const int base = lua_gettop(state) - nargs;
    lua_pushcfunction(state, ReportHandler);
    lua_insert(state, base);
    const int status = lua_pcall(state, nargs, nresults, base);
    lua_remove(state, base);
    if (status == 0)
        return 0;
    // A memory error skips the handler.
    if (status == LUA_ERRMEM)
        ReportError(MessageOf(state, -1));
    lua_pop(state, 1);
    return status;
}

int Load(lua_State* state, std::string_view chunk, const char* chunkName)
{
    if (!chunk.empty() && static_cast<unsigned char>(chunk.front()) == PrecompiledSignature) {
        const std::string message = std::string(chunkName ? chunkName : "?") + ": precompiled chunks are not loaded";
        ReportError(message.c_str());
        return LUA_ERRSYNTAX;
    }
    const int status = luaL_loadbuffer(state, chunk.data(), chunk.size(), chunkName);
    if (status == 0)
        return 0;
    ReportError(MessageOf(state, -1));
    lua_pop(state, 1);
    return status;
}

int RunChunk(lua_State* state, std::string_view chunk, const char* chunkName)
{
    const int status = Load(state, chunk, chunkName);
    if (status != 0)
        return status;
    return Call(state, 0, 0);
}

int RunString(lua_State* state, const char* text)
{
    return RunChunk(state, text, text);
}

void GetGlobal(lua_State* state, const char* name)
{
    lua_pushstring(state, name);
    lua_rawget(state, LUA_GLOBALSINDEX);
}

void GetField(lua_State* state, int index, const char* field)
{
    if (!lua_istable(state, index)) {
        lua_pushnil(state);
        return;
    }
    const int table = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(state) + index + 1 : index;
    lua_pushstring(state, field);
    lua_rawget(state, table);
}

bool PushTableFunction(lua_State* state, const std::string& table, const char* field)
{
    GetGlobal(state, table.c_str());
    GetField(state, -1, field);
    lua_remove(state, -2);
    if (lua_isfunction(state, -1))
        return true;
    lua_pop(state, 1);
    return false;
}

bool ReadNumber(lua_State* state, int index, double& value)
{
    if (lua_isboolean(state, index)) {
        if (!lua_toboolean(state, index))
            return false;
        value = 1.0;
        return true;
    }
    if (!lua_isnumber(state, index))
        return false;
    value = lua_tonumber(state, index);
    return true;
}

bool PushValues(lua_State* state, const char* format, std::va_list values, int& count)
{
    const int top = lua_gettop(state);
    count = 0;
    for (const char* c = format ? format : ""; *c; ++c, ++count) {
        switch (*c) {
        case 'd':
        case 'f':
            lua_pushnumber(state, va_arg(values, double));
            break;
        case 'i':
            lua_pushnumber(state, va_arg(values, int));
            break;
        case 's':
            PushText(state, va_arg(values, const char*));
            break;
        default:
            lua_settop(state, top);
            return false;
        }
    }
    return true;
}

void PushText(lua_State* state, const char* text)
{
    if (text)
        lua_pushstring(state, text);
    else
        lua_pushnil(state);
}

} // namespace LuaRun
