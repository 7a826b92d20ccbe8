// The debugger link over a real socket: the client library runs on a second thread of the
// test, as the debugger program would, and the game's waits serve it through the pump.
#include "base/ByteReader.h"
#include "luadebug/LuaDebugClient.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Messages.h"
#include "platform/win32/PeerSocket.h"
#include "platform/win32/PeerWindows.h"
#include "platform/win32/Window.h"
#include "script/LuaDebugServer.h"
#include "script/LuaDebugClientThread.h"
#include "script/ScriptHost.h"

#include <functional>
#include <memory>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace LuaDebugRecord;
using namespace LuaDebugTest;

namespace {

LRESULT GameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcA(window, message, wParam, lParam);
    if (CLuaDebugServer* server = CLuaDebugServer::Get())
        server->OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    return TRUE;
}

float Number(const Variable& v)
{
    ByteReader reader(v.value.data(), 4);
    return reader.F32();
}

// Everything between the two programs runs over the socket: the fixture's folder of
// published windows is its own, and the game window is a window of this program.
class SocketFolder {
public:
    SocketFolder() { PeerSocket::SetFolder(folder.Path() + "/run"); }
    ~SocketFolder()
    {
        // The folder goes only after this body, as a member, so the windows are closed while it
        // still exists.
        PeerWindows::CloseAll();
        PeerSocket::SetFolder("");
    }
    TempFolder folder;
};

class LuaDebugSocketTest : public ScriptHost {
protected:
    LuaDebugSocketTest()
    {
        WNDCLASSA description{};
        description.lpfnWndProc = &GameProcedure;
        description.lpszClassName = "LuaDebugSocketGame";
        RegisterClassA(&description);
        game = CreateWindowExA(0, "LuaDebugSocketGame", "Game", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr,
                               nullptr);
        // If no client is found the server's question is answered with cancel, so that the test
        // fails instead of asking on.
        SetMessageBoxAnswer([](LPCSTR, LPCSTR, UINT, void*) { return IDCANCEL; }, nullptr);
        core.debuggerEnabled = true;
        core.windowHandle = game;
        // The client must be published before Create, which looks for it. These are not ASSERTs,
        // as those return from the function and cannot be used in a constructor.
        EXPECT_TRUE(client.Ready());
        EXPECT_TRUE(host.Create(nullptr));
    }
    ~LuaDebugSocketTest() override
    {
        // The order counts: the host is destroyed while the client's thread still serves, then the
        // thread is joined, and only then do the message box answer and the game window go.
        host.Destroy();
        debugger.reset();
        SetMessageBoxAnswer(nullptr, nullptr);
        DestroyWindow(game);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }
    // Declared before debugger, because members are built in this order and the client publishes
    // itself in its constructor, which must find the test's own folder set.
    SocketFolder sockets;
    HWND game = nullptr;
    std::unique_ptr<LuaDebugClientThread> debugger = std::make_unique<LuaDebugClientThread>();
    // Bound to the first client only: it dangles once debugger is reset, so a test that replaces
    // the client must use a reference of its own.
    LuaDebugClientThread& client = *debugger;
};

} // namespace

TEST_F(LuaDebugSocketTest, ConnectsToThePublishedClient)
{
    ASSERT_NE(CLuaDebugServer::Get(), nullptr);
    EXPECT_TRUE(CLuaDebugServer::Get()->IsConnected());
    ASSERT_TRUE(client.AwaitReceived(CLuaDebugServer::CommandHello));
    const auto received = client.Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].command, CLuaDebugServer::CommandHello);
    ByteReader hello(received[0].bytes);
    EXPECT_EQ(hello.U32(), static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(game)));
}

TEST_F(LuaDebugSocketTest, ABreakpointStopsUpdateAndTheStepsGoOverOrInto)
{
    struct Case {
        const char* name;
        Action step;
        std::vector<std::int32_t> stops;
    };
    const Case cases[] = {
        {"step over", [](LuaDebugClient& c) { c.StepOver(); }, {8, 9}},
        // The call made under step into keeps its stepOverReturn: its return stops again.
        {"step into", [](LuaDebugClient& c) { c.StepInto(); }, {8, 3, 9}},
        {"continue", [](LuaDebugClient& c) { c.Continue(); }, {8}},
    };
    const std::uint32_t handle = Load("ROOM.SCP", RoomScript);
    const std::string path = client.AwaitRunPath("room.scp");
    ASSERT_FALSE(path.empty());
    client.Do([path](LuaDebugClient& c) { c.AddBreakpoint(path, 8); });
    EXPECT_EQ(CLuaDebugServer::Get()->GetBreakpointCount(path, 8), 1);
    // The list of stops grows over all cases, and seen marks how much belongs to earlier ones:
    // step over adds 8 and 9, so step into is compared from index 2 and continue from index 5.
    std::size_t seen = 0;
    for (const Case& c : cases) {
        // Planned only for the first stop. The later ones, 9 after step over or 3 and 9 after step
        // into, find no plan and the client continues.
        client.PlanStop({Read("x"), Set("y", "5"), c.step});
        TakeRecorded();
        host.ScriptUpdate(handle, 1);
        EXPECT_EQ(TakeRecorded(), std::vector<std::string>{"8"}) << c.name;
        // No wait is needed: the thread lists a stop before it runs that stop's actions, and the
        // script is released only by them.
        const std::vector<std::int32_t> lines = client.StopLines();
        EXPECT_EQ(std::vector<std::int32_t>(lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end()), c.stops)
            << c.name;
        seen = lines.size();
    }
    // The first case's answers come first. x shows the local 7; y shows 5, the value the set had
    // just written, which is also what the global holds afterwards.
    const std::vector<Variable> replies = client.Replies();
    ASSERT_GE(replies.size(), 2u);
    EXPECT_EQ(replies[0].name, "x");
    EXPECT_EQ(replies[0].kind, KindNumber);
    EXPECT_EQ(Number(replies[0]), 7.0f);
    EXPECT_EQ(replies[1].name, "y");
    EXPECT_EQ(Number(replies[1]), 5.0f);
    EXPECT_EQ(Evaluate("y"), "5");
}

TEST_F(LuaDebugSocketTest, AClientThatLeavesWhileAScriptIsStoppedLetsItRunOn)
{
    struct Case {
        const char* name;
        Action leave;
    };
    const Case cases[] = {
        {"closing", [](LuaDebugClient& c) { c.Close(); }},
        {"dying", [](LuaDebugClient& c) { c.Drop(); }},
    };
    for (const Case& c : cases) {
        host.Destroy();
        // A new client in place of the last one, which has left.
        debugger.reset();
        PeerWindows::CloseAll();
        debugger = std::make_unique<LuaDebugClientThread>();
        LuaDebugClientThread& other = *debugger;
        ASSERT_TRUE(other.Ready());
        ASSERT_TRUE(host.Create(nullptr));
        ASSERT_TRUE(CLuaDebugServer::Get() && CLuaDebugServer::Get()->IsConnected()) << c.name;
        const std::uint32_t handle = Load("ROOM.SCP", RoomScript);
        const std::string path = other.AwaitRunPath("room.scp");
        ASSERT_FALSE(path.empty()) << c.name;
        other.Do([path](LuaDebugClient& client) { client.AddBreakpoint(path, 9); });
        // No continue is planned: only the loss of the client can end this stop.
        other.PlanStop({c.leave});
        TakeRecorded();
        host.ScriptUpdate(handle, 1);
        EXPECT_EQ(other.StopLines(), std::vector<std::int32_t>{9}) << c.name;
        EXPECT_EQ(TakeRecorded(), std::vector<std::string>{"8"}) << c.name;
        EXPECT_FALSE(CLuaDebugServer::Get()->IsConnected()) << c.name;
    }
}

namespace {

// The luadebug command as a child process, its standard input and output on pipes.
class ClientCommand {
public:
    explicit ClientCommand(const std::string& folder)
    {
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        // The child must not keep the writing end of its own input, or it would never see the
        // input end when the parent closes it.
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::string program = LUADEBUG_COMMAND;
        std::string option = "--folder";
        std::string where = folder;
        char* argv[] = {program.data(), option.data(), where.data(), nullptr};
        // posix_spawn returns an error number instead of setting errno; m_child is then put back
        // to -1 so that nobody waits for it.
        if (posix_spawn(&m_child, program.c_str(), &actions, nullptr, argv, environ) != 0)
            m_child = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops its copies of the child's ends. Were output[1] left open here, ReadLine
        // would block instead of seeing the end of the output.
        close(input[0]);
        close(output[1]);
        m_input = input[1];
        m_output = output[0];
    }
    ~ClientCommand()
    {
        // The pipes are closed before the wait: a child that still reads its input sees it end and
        // can leave, where waiting first could block for good.
        CloseInput();
        if (m_output >= 0)
            close(m_output);
        if (m_child > 0)
            waitpid(m_child, nullptr, 0);
    }
    void Write(const std::string& text) { EXPECT_EQ(write(m_input, text.data(), text.size()), ssize_t(text.size())); }
    void CloseInput()
    {
        if (m_input >= 0)
            close(m_input);
        m_input = -1;
    }
    // The next line of its output, "" at its end.
    std::string ReadLine()
    {
        // Read byte by byte, so nothing beyond the line is taken from the pipe. An empty line
        // gives "" as well, which ends the callers' loops.
        std::string line;
        char c = 0;
        while (read(m_output, &c, 1) == 1) {
            if (c == '\n')
                return line;
            line += c;
        }
        return line;
    }
    // Waits for the command to end and returns its exit status.
    int Wait()
    {
        // The raw status from waitpid: 0 for an exit with 0, and -1 when there is no child to wait
        // for. Clearing m_child keeps the destructor from waiting a second time.
        int status = -1;
        if (m_child > 0 && waitpid(m_child, &status, 0) == m_child)
            m_child = -1;
        return status;
    }

private:
    pid_t m_child = -1;
    int m_input = -1;
    int m_output = -1;
};

class LuaDebugCommandTest : public ScriptHost {
protected:
    // The host is not created here: the test starts the command first, and creates the host once
    // the command has said it is ready.
    LuaDebugCommandTest()
    {
        WNDCLASSA description{};
        description.lpfnWndProc = &GameProcedure;
        description.lpszClassName = "LuaDebugCommandGame";
        RegisterClassA(&description);
        game = CreateWindowExA(0, "LuaDebugCommandGame", "Game", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr,
                               nullptr);
        SetMessageBoxAnswer([](LPCSTR, LPCSTR, UINT, void*) { return IDCANCEL; }, nullptr);
        core.debuggerEnabled = true;
        core.windowHandle = game;
    }
    ~LuaDebugCommandTest() override
    {
        host.Destroy();
        SetMessageBoxAnswer(nullptr, nullptr);
        DestroyWindow(game);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }
    // Serves the game's messages until done holds (at most a bounded number of them).
    static void PumpUntil(const std::function<bool()>& done)
    {
        MSG message;
        // When the turns run out it returns without a word, so callers check the condition again.
        // A turn without a message polls the peer windows instead of spinning.
        for (int turn = 0; turn < 10000 && !done(); ++turn)
            if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&message);
            else
                PeerWindows::Poll(10);
    }

    SocketFolder sockets;
    HWND game = nullptr;
};

} // namespace

TEST_F(LuaDebugCommandTest, TheCommandStopsAScriptReadsSetsStepsAndLeaves)
{
    ClientCommand command(PeerSocket::Folder());
    ASSERT_EQ(command.ReadLine(), "ready");
    ASSERT_TRUE(host.Create(nullptr));
    ASSERT_TRUE(CLuaDebugServer::Get()->IsConnected());
    const std::uint32_t handle = Load("ROOM.SCP", RoomScript);
    std::string path;
    for (std::string line = command.ReadLine(); !line.empty(); line = command.ReadLine())
        if (line.rfind("run ", 0) == 0 && line.find("room.scp") != std::string::npos) {
            path = line.substr(4);
            break;
        }
    ASSERT_FALSE(path.empty());

    // Typed ahead: each command waits until it can be done.
    command.Write("break " + path + " 8\nget x\nset y 5\nover\nget x\ncont\nquit\n");
    command.CloseInput();
    PumpUntil([&] { return CLuaDebugServer::Get()->GetBreakpointCount(path, 8) == 1; });
    ASSERT_EQ(CLuaDebugServer::Get()->GetBreakpointCount(path, 8), 1);
    TakeRecorded();
    host.ScriptUpdate(handle, 1);
    EXPECT_EQ(TakeRecorded(), std::vector<std::string>{"8"});
    PumpUntil([] { return !CLuaDebugServer::Get()->IsConnected(); });
    EXPECT_FALSE(CLuaDebugServer::Get()->IsConnected());

    std::vector<std::string> lines;
    for (std::string line = command.ReadLine(); !line.empty(); line = command.ReadLine())
        lines.push_back(line);
    // The first line is the run announced by the update, as the one from loading was read above. x
    // stays 7 after the step, and cont and quit print nothing.
    const std::vector<std::string> expected = {
        "run " + path, "stopped " + path + " 8", "value x = 7", "value y = 5", "stopped " + path + " 9", "value x = 7",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(command.Wait(), 0);
    EXPECT_EQ(Evaluate("y"), "5");
}
