// The whole road of the debugger link: the core in developer mode with DEBUGGER 1, the
// client on a second thread reached over a socket, and a scene script's Update stopped.
#include "CoreFolder.h"

#include "platform/win32/MessageBox.h"
#include "platform/win32/PeerSocket.h"
#include "platform/win32/PeerWindows.h"
#include "script/LuaDebugClientThread.h"

#include <gtest/gtest.h>
#include <lua.hpp>

using namespace LuaDebugTest;

namespace {

constexpr const char* RoomScript = R"(ROOM = {} y = 0
function Helper()
  return 1
end
function ROOM.Update(time)
  local x = 7
  Helper()
  x = x + 1
  Result = x + y
  return 0
end
)";

// Pops what it pushed, so the script's stack is unchanged. Lua turns a missing or non-numeric
// global into 0.
double Global(CCore& core, const char* name)
{
    lua_State* state = core.GetScriptManager().GetLuaState();
    lua_getglobal(state, name);
    const double value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value;
}

} // namespace

TEST(CoreDebuggerTest, ABreakpointStopsUpdateAndClosingTheClientLetsTheScriptRunOn)
{
    CoreFolder folder;
    PeerSocket::SetFolder(folder.root.Path() + "/run");
    // Answers message boxes with Cancel, so none can hold up the test.
    SetMessageBoxAnswer([](LPCSTR, LPCSTR, UINT, void*) { return IDCANCEL; }, nullptr);
    folder.Set("DEBUGGER", "1");
    folder.root.Write("Datas/CMN/CMN/ROOM.SCP", RoomScript);
    {
        // The client has to be ready before folder.Create(), since the link is expected to be up
        // as soon as that returns.
        LuaDebugClientThread client;
        ASSERT_TRUE(client.Ready());
        TestCore& core = folder.MakeCore();
        ASSERT_TRUE(folder.Create());
        ASSERT_NE(CLuaDebugServer::Get(), nullptr);
        ASSERT_TRUE(CLuaDebugServer::Get()->IsConnected());

        CScriptManager& scripts = core.GetScriptManager();
        const std::uint32_t handle = CScriptManager::NewHandle();
        ASSERT_TRUE(scripts.CreateScript(nullptr, handle, "ROOM.SCP"));
        const std::string path = client.AwaitRunPath("room.scp");
        ASSERT_NE(path.find("room.scp"), std::string::npos) << path;
        // The breakpoint uses the path the debugger itself reported, not the name passed to
        // CreateScript.
        client.Do([path](LuaDebugClient& c) { c.AddBreakpoint(path, 7); });

        client.PlanStop({Read("x"), Set("y", "5"), [](LuaDebugClient& c) { c.StepOver(); }});
        client.PlanStop({[](LuaDebugClient& c) { c.Continue(); }});
        scripts.ScriptUpdate(handle, 1);
        EXPECT_EQ(client.StopLines(), (std::vector<std::int32_t>{7, 8}));
        const std::vector<LuaDebugRecord::Variable> replies = client.Replies();
        ASSERT_EQ(replies.size(), 2u);
        EXPECT_EQ(replies[0].name, "x");
        EXPECT_EQ(replies[0].kind, LuaDebugRecord::KindNumber);
        // x goes from 7 to 8 and the client set y to 5, which gives 13; with the script's own y it
        // would be 8.
        EXPECT_EQ(Global(core, "Result"), 13.0);

        // Stopped again, the client closes: the script runs on and the link is gone.
        client.PlanStop({[](LuaDebugClient& c) { c.Close(); }});
        core.GetScriptManager().ExecuteString("y = 1");
        scripts.ScriptUpdate(handle, 1);
        EXPECT_EQ(client.StopLines(), (std::vector<std::int32_t>{7, 8, 7}));
        EXPECT_EQ(Global(core, "Result"), 9.0);
        EXPECT_FALSE(CLuaDebugServer::Get()->IsConnected());
        core.Destroy();
    }
    // These settings outlive the test, so they are put back once the client is gone.
    PeerWindows::CloseAll();
    PeerSocket::SetFolder("");
    SetMessageBoxAnswer(nullptr, nullptr);
}
