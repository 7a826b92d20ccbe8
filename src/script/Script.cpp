/*
 * Ties an engine object to a global Lua table and turns engine events into calls of that table's
 * functions. Create runs the file, checks that the table exists, notes which handlers it has and
 * takes registry references; Initialize then gives the table its "this" and runs its own
 * Initialize. Each event opens a CallScope, looks the function up through PushField, pushes the
 * arguments and runs them through CallFunction, which also announces the run to the debugger with
 * the script's path. What a missing function or a failed run answers differs from one event to
 * another. Destroy detaches the Lua side and clears the name, after which Create may load again.
 */
#include "script/Script.h"

#include "foundation/DebugLog.h"
#include "foundation/Path.h"
#include "script/LuaDebugServer.h"
#include "script/LuaRun.h"
#include "script/ScriptManager.h"
#include "script/ToluaValue.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <string>

// The frame of every call into the script: counts the call, so that a script destroyed
// from inside it waits for its end, and puts the stack back as it was.
class CScript::CallScope {
public:
    // The stack height is taken before anything is pushed, so a scope must be opened ahead of the
    // lookup whose values it is to drop.
    explicit CallScope(CScript& script) : m_script(script), m_top(lua_gettop(script.State()))
    {
        ++m_script.m_callDepth;
    }
    ~CallScope()
    {
        // Drops whatever the call left, results and half-built argument lists alike, which lets
        // the methods return early without popping. Scopes nest, so the depth reaches 0 only when
        // the outermost one ends.
        lua_settop(m_script.State(), m_top);
        --m_script.m_callDepth;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    CScript& m_script;
    int m_top;
};

namespace {

constexpr std::size_t ExtensionLength = 4;
// The binding's user type of the field "this".
constexpr const char* ScriptType = "CScript";

void PushFlag(lua_State* state, bool flag) { lua_pushnumber(state, flag ? 1.0 : 0.0); }

// The result rule of Update and ZoneClicNotify: true for a number other than 0.
bool AnsweredNonZero(lua_State* state, int status)
{
    double number = 0.0;
    // The status is tested first because a failed call leaves no result to read at the top. A
    // failed run, nil and non-numeric text all count as false; the text "2" counts as true.
    return status == 0 && LuaRun::ReadNumber(state, -1, number) && number != 0.0;
}

// Sets the table's field "this" to the script as a tolua value of type "CScript"; runs
// protected, since the push allocates.
int SetThis(lua_State* state)
{
    auto* script = static_cast<CScript*>(lua_touserdata(state, 1));
    // The caller must have checked that this global is a table: lua_rawset below writes into it
    // without a check of its own. At that point the stack holds the table, the key and the value,
    // hence index -3.
    LuaRun::GetGlobal(state, script->GetName().c_str());
    lua_pushstring(state, "this");
    // tolua reads the type's metatable without checking it: a binding that did not register
    // the type gets nil instead.
    luaL_getmetatable(state, ScriptType);
    const bool registered = lua_istable(state, -1);
    lua_pop(state, 1);
    if (registered)
        tolua_pushusertype(state, script, ScriptType);
    else
        lua_pushnil(state);
    lua_rawset(state, -3);
    return 0;
}

} // namespace

CScript::CScript(CScriptManager& host) : m_host(host) {}

// Destroy may already have run; the second pass finds no references left to free.
CScript::~CScript() { Destroy(); }

std::string CScript::TableName(const std::string& file)
{
    const std::string upper = ToUpper(file);
    const std::size_t slash = upper.rfind('\\');
    const std::string base = slash == std::string::npos ? upper : upper.substr(slash + 1);
    // Only a backslash separates folders. "Data\door.lua" gives "DOOR", and the three characters
    // of "a.b" give "A.B". Exactly four characters are cut whatever they are, so the file is
    // expected to have a three-letter extension.
    if (base.size() < ExtensionLength)
        return base;
    return base.substr(0, base.size() - ExtensionLength);
}

lua_State* CScript::State() const { return m_host.GetLuaState(); }

// LUA_NOREF makes PushField take both keys as text.
CScript::Lookup CScript::PushFunction(const char* function) const { return PushField(LUA_NOREF, function); }

CScript::Lookup CScript::PushUpdate() const { return PushField(m_updateRef, "Update"); }

// Leaves one value on the stack for Function and none for the other two answers, so callers push
// arguments only after Function. NotTable means the global itself is gone or was overwritten;
// Missing means the table is there but the field is no function.
CScript::Lookup CScript::PushField(int fieldRef, const char* function) const
{
    lua_State* state = State();
    // References are numbers valid only in the registry of the state that issued them. In another
    // state, or before Create has made them, the names are pushed as text instead.
    const bool referenced = m_referenceState == state && m_nameRef != LUA_NOREF && fieldRef != LUA_NOREF;
    if (referenced)
        lua_rawgeti(state, LUA_REGISTRYINDEX, m_nameRef);
    else
        lua_pushstring(state, m_name.c_str());
    lua_rawget(state, LUA_GLOBALSINDEX);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return Lookup::NotTable;
    }
    if (referenced)
        lua_rawgeti(state, LUA_REGISTRYINDEX, fieldRef);
    else
        lua_pushstring(state, function);
    lua_rawget(state, -2);
    // Takes the table out from under the field, so the function alone remains for the arguments to
    // be pushed on.
    lua_remove(state, -2);
    if (lua_isfunction(state, -1))
        return Lookup::Function;
    lua_pop(state, 1);
    return Lookup::Missing;
}

void CScript::LogFailure(const char* operation) const
{
    DebugLog("Erreur dans CScript::%s() : l'exécution d'une fonction du script %s a rencontré une erreur !", operation,
             m_name.c_str());
}

int CScript::CallFunction(int nargs, int nresults)
{
    // Lives until the run has returned, so the debugger link brackets exactly this call.
    CLuaDebugRun run(m_path);
    return LuaRun::Call(State(), nargs, nresults);
}

bool CScript::Create(void* owner, const char* file, const char* rootFolder)
{
    const std::string upper = ToUpper(file ? file : "");
    if (!rootFolder || upper.empty())
        return false;
    // Stored before the loaded check: a repeated call with valid arguments changes the owner,
    // keeps the table already loaded and answers false.
    m_owner = owner;
    if (m_loaded)
        return false;
    const std::string name = TableName(upper);
    // The file has to run before the lookup below, since running it is what defines the table.
    if (m_host.RunScriptFile(upper, m_path) != 0)
        return false;

    lua_State* state = State();
    CallScope scope(*this);
    LuaRun::GetGlobal(state, name.c_str());
    if (!lua_istable(state, -1)) {
        // A file that runs without defining its table: the host keeps no script of it.
        DebugLog("Erreur ( CScript \\ Create ) : L'execution du script %s a rencontrée une erreur !\n", m_path.c_str());
        return false;
    }
    // The two arrays are read in parallel, so a new handler needs its flag and its name at the
    // same position. The flags are taken once, here: a handler added to the table later is not
    // called through its own event method. A field that is set but is no function still sets the
    // flag, and the later lookup answers Missing.
    bool* flags[] = {&m_hasZoneClicNotify, &m_hasSoundNotify,  &m_hasSpriteAnimNotify,
                     &m_hasSpriteNotify,   &m_hasActionNotify, &m_hasWidgetNotify};
    const char* names[] = {"ZoneClicNotify", "SoundNotify",  "SpriteAnimNotify",
                           "SpriteNotify",   "ActionNotify", "WidgetNotify"};
    for (std::size_t i = 0; i < std::size(flags); ++i) {
        LuaRun::GetField(state, -1, names[i]);
        *flags[i] = !lua_isnil(state, -1);
        lua_pop(state, 1);
    }
    // Set only once the table is known to exist, so a failed Create leaves the script unloaded and
    // can be tried again.
    m_name = name;
    m_loaded = true;
    lua_pushstring(state, m_name.c_str());
    // luaL_ref pops the string and keeps it alive in the registry until ReleaseReferences frees
    // it.
    m_nameRef = luaL_ref(state, LUA_REGISTRYINDEX);
    lua_pushliteral(state, "Update");
    m_updateRef = luaL_ref(state, LUA_REGISTRYINDEX);
    m_referenceState = state;
    return true;
}

// Appends the text to the table name, giving for example "DOOR.Initialize()", and runs it as Lua
// source. Nothing is formatted. A table without that function makes the call raise an error, which
// is reported and answered with false.
bool CScript::RunTableText(const char* format)
{
    std::string text = m_name;
    text += format;
    CLuaDebugRun run(m_path);
    return LuaRun::RunString(State(), text.c_str()) == 0;
}

bool CScript::Initialize()
{
    CallScope scope(*this);
    lua_State* state = State();
    LuaRun::GetGlobal(state, m_name.c_str());
    const bool isTable = lua_istable(state, -1);
    lua_pop(state, 1);
    // The table check comes first because SetThis relies on it. lua_cpcall hands the script over
    // as light userdata at index 1, and the error object it leaves on failure is dropped by the
    // scope.
    if (!isTable || lua_cpcall(state, SetThis, this) != 0) {
        LogFailure("Initialize");
        return false;
    }
    return RunTableText(".Initialize()");
}

bool CScript::UnInitialize()
{
    CallScope scope(*this);
    return RunTableText(".UnInitialize()");
}

// A script without an Update function answers true, and so does one whose table is gone, though
// that is logged. A run that fails answers false.
bool CScript::Update(std::uint32_t time)
{
    CallScope scope(*this);
    const Lookup lookup = PushUpdate();
    if (lookup == Lookup::NotTable)
        LogFailure("Update");
    if (lookup != Lookup::Function)
        return true;
    lua_pushnumber(State(), time);
    return AnsweredNonZero(State(), CallFunction(1, 1));
}

// Answers true when there is no handler to ask; once the handler runs, its answer decides, and a
// failed run gives false.
bool CScript::ZoneClicNotify(const char* zone, bool flagA, bool flagB)
{
    if (!m_hasZoneClicNotify)
        return true;
    CallScope scope(*this);
    const Lookup lookup = PushFunction("ZoneClicNotify");
    if (lookup == Lookup::NotTable)
        LogFailure("ZoneClicNotify");
    if (lookup != Lookup::Function)
        return true;
    LuaRun::PushText(State(), zone);
    PushFlag(State(), flagA);
    PushFlag(State(), flagB);
    // The count must match the pushes above: the runtime finds the function just below that many
    // arguments. With one result requested, a handler that returns nothing yields nil, hence
    // false.
    return AnsweredNonZero(State(), CallFunction(3, 1));
}

// Does nothing without a handler. The flags reach Lua as 1 and 0, and since 0 is true in Lua, a
// handler has to compare them with a number.
void CScript::SoundNotify(const char* sound, bool flagA, bool flagB, std::uint8_t value)
{
    if (!m_hasSoundNotify)
        return;
    CallScope scope(*this);
    const Lookup lookup = PushFunction("SoundNotify");
    if (lookup == Lookup::NotTable)
        LogFailure("SoundNotify");
    if (lookup != Lookup::Function)
        return;
    LuaRun::PushText(State(), sound);
    PushFlag(State(), flagA);
    PushFlag(State(), flagB);
    lua_pushnumber(State(), value);
    CallFunction(4, 0);
}

void CScript::SpriteAnimNotify(const char* textA, const char* textB, bool flagA, bool flagB, bool flagC)
{
    if (!m_hasSpriteAnimNotify)
        return;
    CallScope scope(*this);
    const Lookup lookup = PushFunction("SpriteAnimNotify");
    if (lookup == Lookup::NotTable)
        LogFailure("SpriteAnimNotify");
    if (lookup != Lookup::Function)
        return;
    LuaRun::PushText(State(), textA);
    LuaRun::PushText(State(), textB);
    PushFlag(State(), flagA);
    PushFlag(State(), flagB);
    PushFlag(State(), flagC);
    CallFunction(5, 0);
}

void CScript::SpriteNotify(const char* sprite, bool flagA, bool flagB)
{
    if (!m_hasSpriteNotify)
        return;
    CallScope scope(*this);
    const Lookup lookup = PushFunction("SpriteNotify");
    if (lookup == Lookup::NotTable)
        LogFailure("SpriteNotify");
    if (lookup != Lookup::Function)
        return;
    LuaRun::PushText(State(), sprite);
    PushFlag(State(), flagA);
    PushFlag(State(), flagB);
    CallFunction(3, 0);
}

// Its defaults differ from the other events: true when no handler was seen at loading, false when
// the handler has vanished since, true when its run fails.
bool CScript::ActionNotify(const char* name, const char* action, void* userValue, std::uint32_t number)
{
    if (!m_hasActionNotify)
        return true;
    CallScope scope(*this);
    const Lookup lookup = PushFunction("ActionNotify");
    if (lookup == Lookup::NotTable) {
        LogFailure("ActionNotify");
        return false;
    }
    if (lookup == Lookup::Missing)
        return false;
    LuaRun::PushText(State(), name);
    LuaRun::PushText(State(), action);
    lua_pushlightuserdata(State(), userValue);
    lua_pushnumber(State(), number);
    if (CallFunction(4, 1) != 0)
        return true;
    double answer = 0.0;
    // Only an answer that reads as the number 0 refuses. A handler returning nil or false has no
    // number to read, so the result is true.
    return !LuaRun::ReadNumber(State(), -1, answer) || answer != 0.0;
}

void CScript::WidgetNotify(const char* area, const char* event, const char* itemName, const char* parameter)
{
    if (!m_hasWidgetNotify)
        return;
    CallScope scope(*this);
    const Lookup lookup = PushFunction("WidgetNotify");
    if (lookup == Lookup::NotTable) {
        LogFailure("WidgetNotify");
        return;
    }
    // Unlike the other events, a handler that was there at loading and has since vanished is
    // logged.
    if (lookup == Lookup::Missing) {
        DebugLog("Erreur dans CScript::WidgetNotify() : script %s, fonction introuvable !", m_name.c_str());
        return;
    }
    LuaRun::PushText(State(), area);
    LuaRun::PushText(State(), event);
    // A null item arrives as an empty text, while the other three texts arrive as nil when null.
    LuaRun::PushText(State(), itemName ? itemName : "");
    LuaRun::PushText(State(), parameter);
    CallFunction(4, 0);
}

// Consults no flag from Create, so it also reaches functions added to the table after loading.
bool CScript::Notify(const char* function, const char* format, std::va_list values)
{
    CallScope scope(*this);
    const Lookup lookup = PushFunction(function ? function : "");
    if (lookup == Lookup::NotTable) {
        DebugLog(
            "Erreur dans CScriptManager::Notify() : l'exécution d'une fonction du script %s a rencontré une erreur !",
            m_name.c_str());
        return false;
    }
    if (lookup == Lookup::Missing)
        return false;
    int count = 0;
    // On an unknown format character the function is still on the stack; the scope removes it. For
    // the format "ds" count becomes 2, which is the argument count of the call.
    if (!LuaRun::PushValues(State(), format, values, count))
        return false;
    return AnsweredNonZero(State(), CallFunction(count, 1));
}

void CScript::Destroy()
{
    // A script may have kept its "this" elsewhere: from now on it holds no object.
    ToluaValue::Forget(State(), this, ScriptType);
    m_hasZoneClicNotify = false;
    m_hasSoundNotify = false;
    m_hasSpriteAnimNotify = false;
    m_name.clear();
    m_loaded = false;
    // The path and the owner are kept, so GetPath and GetOwner still answer afterwards.
    ReleaseReferences();
}

void CScript::ReleaseReferences()
{
    // A state closed since (or replaced) took the references with it.
    if (m_referenceState && m_referenceState == State()) {
        luaL_unref(m_referenceState, LUA_REGISTRYINDEX, m_nameRef);
        luaL_unref(m_referenceState, LUA_REGISTRYINDEX, m_updateRef);
    }
    // Clearing the state as well as the numbers keeps a second call from freeing references that
    // the registry may have handed out again.
    m_referenceState = nullptr;
    m_nameRef = LUA_NOREF;
    m_updateRef = LUA_NOREF;
}
