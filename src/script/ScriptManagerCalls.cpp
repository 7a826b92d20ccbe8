/*
 * Calls Lua functions by name, reads and writes Lua globals, and runs Lua text and the save-array
 * functions. The global operations work directly on the host's state under a StackScope, so each
 * early return leaves the stack as it was. Notify with a handle goes through the CScript instead
 * and then releases retired scripts. The save-array calls also publish their file and failure flag
 * in members, which the primitives use while the call runs.
 */
#include "script/ScriptManager.h"

#include "foundation/DebugLog.h"
#include "script/LuaDebugServer.h"
#include "script/LuaRun.h"
#include "script/Script.h"

#include <lua.hpp>

#include <utility>

namespace {

// Puts the stack back as the operation found it, whatever road it leaves by.
class StackScope {
public:
    explicit StackScope(lua_State* state) : m_state(state), m_top(lua_gettop(state)) {}
    // Setting the height drops whatever was pushed since, including values left by a step that
    // failed half-way.
    ~StackScope() { lua_settop(m_state, m_top); }
    StackScope(const StackScope&) = delete;
    StackScope& operator=(const StackScope&) = delete;

private:
    lua_State* m_state;
    int m_top;
};

// The file the debugger is told the save-array functions run from.
constexpr const char* SaveArraysPath = "scp\\savearrays.scp";

bool AnsweredNonZero(lua_State* state, int status)
{
    double number = 0.0;
    // The status is tested first, because after a failed call the top of the stack is not an
    // answer. An answer of 1 gives true; 0, or a value that does not read as a number, gives
    // false.
    return status == 0 && LuaRun::ReadNumber(state, -1, number) && number != 0.0;
}

} // namespace

bool CScriptManager::Notify(std::uint32_t handle, const char* function, const char* format, ...)
{
    CScript* script = FindForward(handle, "ZoneClicNotifyScript", false);
    if (!script)
        return false;
    std::va_list values;
    // Started only after the script was found, so the early return leaves no open va_list behind.
    va_start(values, format);
    const bool result = script->Notify(function, format, values);
    va_end(values);
    ReleaseRetired();
    return result;
}

bool CScriptManager::Notify(const char* function, const char* format, ...)
{
    std::va_list values;
    va_start(values, format);
    const bool result = CallNamed(function, format, values);
    va_end(values);
    return result;
}

bool CScriptManager::CallNamed(const char* function, const char* format, std::va_list values)
{
    if (!m_state)
        return false;
    StackScope scope(m_state);
    LuaRun::GetGlobal(m_state, function ? function : "");
    // A missing global reads as nil and ends here, before any argument is taken from the list.
    if (!lua_isfunction(m_state, -1))
        return false;
    int count = 0;
    if (!LuaRun::PushValues(m_state, format, values, count))
        return false;
    // A global function belongs to no script file.
    CLuaDebugRun run("");
    // The function lies below its count arguments, and exactly one result is asked for, which is
    // the value tested.
    return AnsweredNonZero(m_state, LuaRun::Call(m_state, count, 1));
}

bool CScriptManager::SetValueWithName(const char* name, int type, const void* value)
{
    // A null value is accepted only together with TypeNil. For TypeNumber value points to a float;
    // for TypeText it points to a const char*, not to the characters.
    if (!name || (!value && type != TypeNil)) {
        DebugLog("Erreur ( CScriptManager \\ SetValueWithName ) : Argument invalide !");
        return false;
    }
    if (type != TypeNil && type != TypeNumber && type != TypeText) {
        DebugLog("Erreur ( CScriptManager \\ SetValueWithName ) : Type %d non supporté par cette fonction !", type);
        return true;
    }
    if (!m_state)
        return false;
    StackScope scope(m_state);
    lua_pushstring(m_state, name);
    if (type == TypeNil)
        lua_pushnil(m_state);
    else if (type == TypeNumber)
        lua_pushnumber(m_state, *static_cast<const float*>(value));
    else
        LuaRun::PushText(m_state, *static_cast<const char* const*>(value));
    // Takes the key and the value off the stack and writes the global without calling metamethods.
    lua_rawset(m_state, LUA_GLOBALSINDEX);
    return true;
}

bool CScriptManager::GetValueWithName(const char* name, int& type, float& number, std::string& text)
{
    if (!name) {
        DebugLog("Erreur ( CScriptManager \\ GetValueWithName ) : Argument 1 invalide !");
        return false;
    }
    if (!m_state)
        return false;
    StackScope scope(m_state);
    LuaRun::GetGlobal(m_state, name);
    // The result says that the name could be looked up, not that its type is supported: a table,
    // for instance, is logged, answers true and leaves the outputs as they were. number and text
    // change only when type says so.
    switch (lua_type(m_state, -1)) {
    case LUA_TNIL:
        type = TypeNil;
        return true;
    case LUA_TBOOLEAN:
        // true reads as 1, false as nil.
        type = lua_toboolean(m_state, -1) ? TypeNumber : TypeNil;
        if (type == TypeNumber)
            number = 1.0f;
        return true;
    case LUA_TNUMBER:
        type = TypeNumber;
        // Lua's double is narrowed to float, so large whole numbers lose digits: 16777217 arrives
        // as 16777216.
        number = static_cast<float>(lua_tonumber(m_state, -1));
        return true;
    case LUA_TSTRING: {
        type = TypeText;
        std::size_t size = 0;
        const char* characters = lua_tolstring(m_state, -1, &size);
        // Copied with its length, so zero bytes inside survive, and before the scope pops the
        // string, after which Lua may free it.
        text.assign(characters, size);
        return true;
    }
    default:
        DebugLog("Erreur ( CScriptManager \\ GetValueWithName ) : Type non supporté par cette fonction !");
        return true;
    }
}

int CScriptManager::ExecuteString(const char* text)
{
    if (!m_state || !text)
        return LUA_ERRRUN;
    StackScope scope(m_state);
    // The caller gets the status alone; the scope removes whatever the text left on the stack.
    return LuaRun::RunString(m_state, text);
}

bool CScriptManager::LoadGlobalArray(std::FILE* file)
{
    return CallSaveArray("LoadGlobalArray", file, nullptr, "Erreur lors de l'execution de LoadGlobalArray");
}

bool CScriptManager::SaveGlobalArray(std::FILE* file, const char* name)
{
    return CallSaveArray("SaveGlobalArray", file, name, "Erreur lors de l'execution de SaveGlobalArray");
}

bool CScriptManager::CallSaveArray(const char* function, std::FILE* file, const char* name, const char* failure)
{
    if (!m_state)
        return false;
    StackScope scope(m_state);
    LuaRun::GetGlobal(m_state, function);
    if (!lua_isfunction(m_state, -1))
        return false;
    // Lua receives the file as a bare pointer and does not own it: closing it stays with the
    // caller.
    lua_pushlightuserdata(m_state, file);
    if (name)
        LuaRun::PushText(m_state, name);
    // The primitives take this stream alone, and only while the call runs; a call made from
    // inside it keeps the outer one's afterwards.
    std::FILE* const outerStream = std::exchange(m_saveArrayStream, file);
    // Say the outer call uses file A and an inner one file B. The inner call starts with B and a
    // clear flag, and on its return A and the outer flag come back, so a failure in B does not
    // mark A.
    const bool outerFailed = std::exchange(m_saveArrayFailed, false);
    int status = 0;
    {
        CLuaDebugRun run(SaveArraysPath);
        status = LuaRun::Call(m_state, name ? 2 : 1, 0);
    }
    // Read before the outer flag is put back. Both members are restored before the status is
    // looked at, so a failed call restores them too.
    const bool failed = m_saveArrayFailed;
    m_saveArrayStream = outerStream;
    m_saveArrayFailed = outerFailed;
    if (status != 0) {
        // A call that failed half-way must not pass for a whole one.
        DebugLog("%s", failure);
        return false;
    }
    // A field that did not go through leaves the entry incomplete.
    return !failed;
}
