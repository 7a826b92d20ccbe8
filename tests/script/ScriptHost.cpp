/*
 * Gives the script tests a prepared environment and a small Lua API that calls back into the host
 * under test. The constructor sets up the temporary data folder, the API table and the log, but
 * leaves host.Create to the test. The C functions reach the host through g_host, and Record fills
 * g_recorded, which TakeRecorded empties; Evaluate builds on that pair. Both are globals, so one
 * fixture can live at a time.
 */
#include "script/ScriptHost.h"

#include <lua.hpp>
#include <tolua++.h>

#include <algorithm>
#include <utility>

namespace {

CScriptManager* g_host = nullptr;
std::vector<std::string> g_recorded;

std::uint32_t Handle(lua_State* state, int index) { return static_cast<std::uint32_t>(luaL_checknumber(state, index)); }

int Post(lua_State* state)
{
    const std::uint32_t handle = Handle(state, 1);
    const char* name = luaL_checkstring(state, 2);
    const char* action = luaL_checkstring(state, 3);
    const auto a = static_cast<std::uint32_t>(luaL_checknumber(state, 4));
    const auto b = static_cast<std::uint32_t>(luaL_checknumber(state, 5));
    g_host->PostActionNotify(handle, name, action, a, b);
    return 0;
}

int Destroy(lua_State* state)
{
    lua_pushboolean(state, g_host->DestroyScript(Handle(state, 1)));
    return 1;
}

// Strings, numbers and truth values as Lua writes them, anything else as its kind.
// Action(handle, name, action): the host's ActionNotifyScript forward, at once.
int Action(lua_State* state)
{
    const std::uint32_t handle = Handle(state, 1);
    const char* name = luaL_checkstring(state, 2);
    const char* action = luaL_checkstring(state, 3);
    lua_pushboolean(state, g_host->ActionNotifyScript(handle, name, action, nullptr, 0));
    return 1;
}

int Record(lua_State* state)
{
    // Record() without an argument raises a Lua error, while Record(nil) records "nil".
    luaL_checkany(state, 1);
    const int kind = lua_type(state, 1);
    // lua_tostring turns a number into a string in place, so it gets a copy and the argument keeps
    // its type.
    lua_pushvalue(state, 1);
    const char* text = kind == LUA_TSTRING || kind == LUA_TNUMBER ? lua_tostring(state, -1)
                       : kind == LUA_TBOOLEAN                     ? (lua_toboolean(state, 1) ? "true" : "false")
                                                                  : lua_typename(state, kind);
    g_recorded.emplace_back(text);
    return 0;
}

const char* const TestFunctions[] = {"Post", "Destroy", "Action", "Record"};

int OpenTestApi(lua_State* state)
{
    tolua_usertype(state, "CScript");
    lua_register(state, "Post", Post);
    lua_register(state, "Destroy", Destroy);
    lua_register(state, "Action", Action);
    lua_register(state, "Record", Record);
    return 0;
}

void CloseTestApi(lua_State* state)
{
    for (const char* name : TestFunctions) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
}

constexpr ScriptApiEntry TestApi[] = {{3, OpenTestApi, CloseTestApi}};

} // namespace

ScriptHost::ScriptHost()
{
    core.logEnabled = true;
    core.developerMode = true;
    core.files.SetDataPath((root.Path() + "/Datas").c_str());
    EXPECT_TRUE(core.files.LoadManifest("anything"));
    g_host = &host;
    g_recorded.clear();
    CScriptManager::SetApi(TestApi);
    InitDebugLog((root.Path() + "/report.log").c_str(), true, false);
    // Text already in the report lies before this mark, so TakeLog does not return it.
    m_logStart = root.Read("report.log").size();
}

ScriptHost::~ScriptHost()
{
    // The host goes down while g_host and the API table are still set, because Destroy runs the
    // table's close functions.
    host.Destroy();
    CScriptManager::SetApi({});
    g_host = nullptr;
}

void ScriptHost::WriteScript(const std::string& name, const std::string& text) const
{
    std::string relative = "Datas/CMN/CMN/" + name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    root.Write(relative, text);
}

std::string ScriptHost::TakeLog()
{
    const std::string log = root.Read("report.log");
    // substr throws when its start lies past the end, so a mark of 120 on a log of 100 bytes is
    // cut to 100 and gives empty text.
    const std::string taken = log.substr(std::min(m_logStart, log.size()));
    m_logStart = log.size();
    return taken;
}

std::vector<std::string> ScriptHost::TakeRecorded() { return std::exchange(g_recorded, {}); }

std::uint32_t ScriptHost::Load(const std::string& name, const std::string& text)
{
    WriteScript(name, text);
    const std::uint32_t handle = CScriptManager::NewHandle();
    // The streamed TakeLog runs only when the check fails; after a successful load the log is
    // still there for the test to read.
    EXPECT_TRUE(host.CreateScript(nullptr, handle, name.c_str())) << TakeLog();
    return handle;
}

std::string ScriptHost::Evaluate(const std::string& expression)
{
    // Drops earlier records, so a single entry afterwards comes from this expression. An
    // expression that itself records once gives "recorded 2".
    TakeRecorded();
    if (host.ExecuteString(("Record(" + expression + ")").c_str()) != 0)
        return "error";
    std::vector<std::string> recorded = TakeRecorded();
    return recorded.size() == 1 ? recorded.front() : "recorded " + std::to_string(recorded.size());
}
