/*
 * Drives a scene script through a real CScriptManager, from creation through updates,
 * notifications and a script error to destruction and a second creation. The scripts report each
 * call through the Record probe into g_recorded, which the test compares as an ordered list, while
 * TakeLog hands over the log written since it was last asked. The fixture lays out the same two
 * scripts either as loose files or in an archive, and the one test runs over both. The script
 * table must be set before the host is created, and the probes reach that host through g_host.
 */
#include "bfpack/BigFileWriter.h"
#include "foundation/DebugLog.h"
#include "script/Script.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptFunction.h"
#include "support/ScriptLinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The probes are plain Lua C functions that receive only the state, so the host and the record are
// globals. They outlive a single fixture, which is why the constructor sets one and clears the
// other.
CScriptManager* g_host = nullptr;
Strings g_recorded;

// Post(handle, name, action): what an item's notification posts.
int Post(lua_State* state)
{
    // The luaL_check functions raise a Lua error on an argument they cannot use and do not return,
    // so nothing is posted from a bad call.
    const auto handle = static_cast<std::uint32_t>(luaL_checknumber(state, 1));
    const char* name = luaL_checkstring(state, 2);
    const char* action = luaL_checkstring(state, 3);
    g_host->PostActionNotify(handle, name, action, 0, 0);
    return 0;
}

int Record(lua_State* state)
{
    // The string is copied, so the record stays valid after Lua collects its own or the state is
    // closed.
    g_recorded.emplace_back(luaL_checkstring(state, 1));
    return 0;
}

int OpenProbes(lua_State* state)
{
    lua_register(state, "Post", Post);
    lua_register(state, "Record", Record);
    return 0;
}

void CloseProbes(lua_State* state)
{
    // Must name the same globals as OpenProbes. Setting a global to nil removes it, and
    // lua_setglobal pops the value, so the stack ends as it began.
    for (const char* name : {"Post", "Record"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
}

// The program's binding, and two probes as a later raw-function entry.
constexpr ScriptApiEntry Api[] = {{3, tolua_ScriptFunction_open, tolua_ScriptFunction_close},
                                  {5, OpenProbes, CloseProbes}};

// Started counts the runs of this script within one Lua state: a second run in the same state
// would give 2, a run in a new one gives 1.
const char* const GlobalScript = R"lua(
Started = (Started or 0) + 1
function DefaultPostUpdate(item) Record('default post ' .. item) end
function DefaultInitialize() Record('default initialize') end
)lua";

// The vector made with new belongs to the script, so UnInitialize has to delete it. PostUpdate
// returns 0 to decline, whereas Update and ZoneClicNotify return 1. ActionNotify answers only
// 'Clic', so its own 'Reply' does not set off another post and the exchange ends.
const char* const SceneScript = R"lua(
SCENE1 = {}
function SCENE1.Initialize()
  SCENE1.position = Vector3D:new(1, 2, 3)
  Record('initialize ' .. tolua.type(SCENE1.this))
end
function SCENE1.UnInitialize()
  SCENE1.position:delete()
  Record('uninitialize')
end
function SCENE1.Update(time)
  local twice = SCENE1.position + SCENE1.position
  Record('update ' .. time .. ' ' .. twice.x .. twice.y .. twice.z)
  return 1
end
function SCENE1.ZoneClicNotify(zone, clicked, first)
  Record('zone ' .. zone .. ' ' .. clicked .. first)
  return 1
end
function SCENE1.PostUpdate(item) Record('post ' .. item) return 0 end
function SCENE1.ActionNotify(name, action, value, number)
  Record('action ' .. name .. ' ' .. action)
  if action == 'Clic' then Post(SceneHandle, 'Scene1', 'Reply') end
end
function SCENE1.SoundNotify(name) error('no sound ' .. name) end
)lua";

// The same data tree as loose files in developer mode, or packed in an archive with a manifest.
class EndToEnd : public testing::TestWithParam<bool> {
protected:
    EndToEnd()
    {
        core.logEnabled = true;
        core.developerMode = !GetParam();
        g_host = &host;
        g_recorded.clear();
        // The table is static and not part of a host, so it is set before any Create and emptied
        // again in the destructor.
        CScriptManager::SetApi(Api);
        InitDebugLog((root.Path() + "/report.log").c_str(), true, false);
        // Skips whatever the log holds once it is opened, so the first TakeLog returns only what
        // the test caused.
        logStart = root.Read("report.log").size();
        if (GetParam())
            Pack();
        else
            Loose();
    }
    ~EndToEnd() override
    {
        // The host is destroyed while the table it was created with is still in place; emptying
        // the table comes second.
        host.Destroy();
        CScriptManager::SetApi({});
    }

    // No Install.ins is written here, yet LoadManifest is expected to succeed, as this mode runs
    // with developerMode on.
    void Loose()
    {
        root.Write("Datas/CMN/CMN/Scp/Global.scp", GlobalScript);
        root.Write("Datas/CMN/CMN/Scp/Scene1.scp", SceneScript);
        core.files.SetDataPath((root.Path() + "/Datas").c_str());
        EXPECT_TRUE(core.files.LoadManifest("INS\\Install.ins"));
    }

    // ASSERT_TRUE returns from the function it stands in, which a constructor does not allow,
    // hence a separate void method. A failure leaves only Pack; the constructor carries on.
    void Pack()
    {
        CBigFileWriter writer;
        // One script is compressed and the other stored, so the packed run reads both kinds of
        // entry.
        writer.AddFile("Scp\\Global.scp", GlobalScript, CBigFileWriter::Storage::Compressed);
        writer.AddFile("Scp\\Scene1.scp", SceneScript, CBigFileWriter::Storage::Stored);
        root.Write("Install/cd1/cmn_cmn.bf", "");
        ASSERT_TRUE(writer.Save(root.Path() + "/Install/cd1/cmn_cmn.bf"));
        root.Write("Install/CMN/CMN/INS/Install.ins", "SetGameVersion(1.0.0)\n"
                                                      "AddBigFile(\"cmn_cmn.bf\",0,1)\n"
                                                      "AddFile(\"Scp\\Global.scp\",0,1)\n"
                                                      "AddFile(\"Scp\\Scene1.scp\",0,1)\n");
        core.files.SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
        core.files.SetDataPath((root.Path() + "/Install").c_str());
        EXPECT_TRUE(core.files.LoadManifest("INS\\Install.ins"));
    }

    std::string TakeLog()
    {
        const std::string log = root.Read("report.log");
        // substr throws when its start lies past the end, so the start is held to the log's size.
        // With logStart at 120 and a log of 150 bytes, the last 30 are returned and logStart
        // becomes 150.
        const std::string taken = log.substr(std::min(logStart, log.size()));
        logStart = log.size();
        return taken;
    }

    // Members are destroyed in reverse order, so the host goes before the core and the folder goes
    // last.
    TempFolder root;
    ScriptLinkDouble core;
    CScriptManager host;
    std::size_t logStart = 0;
};

TEST_P(EndToEnd, ASceneScriptLivesThroughTheEngineCalls)
{
    ASSERT_TRUE(host.Create("Scp\\Global.scp")) << TakeLog();
    const std::uint32_t handle = CScriptManager::NewHandle();
    // Numbers pass to the script as float, which holds whole numbers exactly up to 16777216; a
    // larger handle could change on the way.
    const float handleValue = static_cast<float>(handle);
    ASSERT_TRUE(host.SetValueWithName("SceneHandle", CScriptManager::TypeNumber, &handleValue));
    int owner = 0;
    ASSERT_TRUE(host.CreateScript(&owner, handle, "Scp\\Scene1.scp")) << TakeLog();
    EXPECT_EQ(host.FindScript(handle)->GetOwner(), &owner);

    EXPECT_TRUE(host.InitializeScript(handle));
    // The default runs and is recorded, but it returns nothing, which counts as false.
    EXPECT_FALSE(host.Notify("DefaultInitialize", ""));
    EXPECT_TRUE(host.ScriptUpdate(handle, 40));
    EXPECT_TRUE(host.ZoneClicNotifyScript(handle, "Door", true, false));
    // The scene item's road: the script declines, so the global default runs.
    if (!host.Notify(handle, "PostUpdate", "s", "Guard"))
        host.Notify("DefaultPostUpdate", "s", "Guard");
    // The post waits for the flush. While 'Clic' is being delivered the script posts 'Reply', and
    // the same flush delivers that too, leaving nothing pending.
    host.PostActionNotify(handle, "Button", "Clic", 0, 0);
    host.FlushNotifications();
    // In "update 40 246" the position 1, 2, 3 is doubled to 2, 4, 6 and joined without spaces; in
    // "zone Door 10" the flags true and false arrive as 1 and 0.
    EXPECT_EQ(g_recorded, (Strings{"initialize CScript", "default initialize", "update 40 246", "zone Door 10",
                                   "post Guard", "default post Guard", "action Button Clic", "action Scene1 Reply"}));
    ASSERT_EQ(core.actions.size(), 2u);
    EXPECT_EQ(core.actions[1].action, "Reply");
    EXPECT_EQ(host.GetPendingActionCount(), 0u);
    EXPECT_EQ(TakeLog(), "");

    // A script error is logged, and the next call works.
    host.SoundNotifyScript(handle, "Music", true, true, 10);
    const std::string log = TakeLog();
    EXPECT_NE(log.find("\n/** LUA ERROR\n"), std::string::npos) << log;
    EXPECT_NE(log.find("no sound Music"), std::string::npos) << log;
    g_recorded.clear();
    // The same 246 shows that the script's position survived the error.
    EXPECT_TRUE(host.ScriptUpdate(handle, 80));
    EXPECT_TRUE(host.UnInitializeScript(handle));
    EXPECT_TRUE(host.DestroyScript(handle));
    EXPECT_EQ(g_recorded, (Strings{"update 80 246", "uninitialize"}));

    // Destroy then Create starts clean; handles count on.
    host.Destroy();
    ASSERT_TRUE(host.Create("Scp\\Global.scp"));
    int type = -1;
    float number = 0.0f;
    std::string text;
    // An undefined global is still a successful read, reported as TypeNil; SCENE1 is gone because
    // the new state has not run the scene script.
    ASSERT_TRUE(host.GetValueWithName("SCENE1", type, number, text));
    EXPECT_EQ(type, CScriptManager::TypeNil);
    ASSERT_TRUE(host.GetValueWithName("Started", type, number, text));
    EXPECT_EQ(number, 1.0f);
    // The handle count outlives Destroy. The sum holds only while nothing between the two calls
    // draws another handle.
    EXPECT_EQ(CScriptManager::NewHandle(), handle + 1);
    EXPECT_EQ(TakeLog(), "");
}

// The parameter is true for the archive and false for loose files, and the lambda turns it into a
// readable test name.
INSTANTIATE_TEST_SUITE_P(Roads, EndToEnd, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Packed" : "Loose"; });

} // namespace
