#include "script/LuaRun.h"

#include "foundation/DebugLog.h"
#include "script/ScriptLink.h"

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

// Each state keeps one reporter closure under a registry reference, whose number it keeps
// under ReporterKey: pushing a C function makes a new closure each time, which the per-frame
// calls would pay for in allocation and collection. The last state's reference is remembered
// here, since a reference reads faster than a keyed entry.
char ReporterKey;
lua_State* g_reporterState = nullptr;
int g_reporterRef = LUA_NOREF;

void PushReporter(lua_State* state)
{
    if (state == g_reporterState) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, g_reporterRef);
        // A state opened where a closed one was has other references.
        if (lua_tocfunction(state, -1) == ReportHandler)
            return;
        lua_pop(state, 1);
    }
    lua_pushlightuserdata(state, &ReporterKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    int reference = lua_isnumber(state, -1) ? static_cast<int>(lua_tointeger(state, -1)) : LUA_NOREF;
    lua_pop(state, 1);
    if (reference == LUA_NOREF) {
        lua_pushcfunction(state, ReportHandler);
        reference = luaL_ref(state, LUA_REGISTRYINDEX);
        lua_pushlightuserdata(state, &ReporterKey);
        lua_pushinteger(state, reference);
        lua_rawset(state, LUA_REGISTRYINDEX);
    }
    g_reporterState = state;
    g_reporterRef = reference;
    lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
}

} // namespace

namespace LuaRun {

void ReportError(const char* message) { DebugLog("\n/** LUA ERROR\n%s", message); }

int Call(lua_State* state, int nargs, int nresults)
{
    const int base = lua_gettop(state) - nargs;
    PushReporter(state);
    lua_insert(state, base);
    CScriptLink& core = CScriptLink::Get();
    core.OnLuaCallBegin();
    const int status = lua_pcall(state, nargs, nresults, base);
    lua_remove(state, base);
    // After the stack work: what the call ended may be deleted now, and its deletion may call
    // into Lua again.
    core.OnLuaCallEnd();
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

int RunString(lua_State* state, const char* text) { return RunChunk(state, text, text); }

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
    switch (lua_type(state, index)) {
    case LUA_TNUMBER:
        value = lua_tonumber(state, index);
        return true;
    case LUA_TBOOLEAN:
        value = 1.0;
        return lua_toboolean(state, index);
    case LUA_TSTRING:
        if (!lua_isnumber(state, index))
            return false;
        value = lua_tonumber(state, index);
        return true;
    default:
        return false;
    }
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
