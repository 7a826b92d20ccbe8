/*
 * Tests the debugger server against a client window that lives on the same thread, so whole
 * conversations run without a second program. What the server sends reaches TestClient::Receive,
 * which records it and posts an answer to the game window; the server takes that answer up while
 * it pumps messages in a wait or a stop. Because a stop holds the test's own thread, the commands
 * for it must be queued in onStop before the script is started. Commands that need no stop go
 * straight into OnCopyData through Send. The host has to be created after the client's windows and
 * destroyed before them.
 */
#include "base/ByteReader.h"
#include "foundation/FileManager.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"
#include "script/LuaDebugLiteral.h"
#include "script/LuaDebugServer.h"
#include "script/ScriptHost.h"

#include <lua.hpp>

#include <cctype>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

using namespace LuaDebugRecord;

namespace {

struct Received {
    std::uint32_t command;
    std::vector<std::uint8_t> bytes;
};

// A command waiting in the game window's queue. The posted message carries only the address of
// data, and data points into bytes, so both must stay in their place until the game has read them.
struct Posted {
    std::vector<std::uint8_t> bytes;
    COPYDATASTRUCT data{};
};

// The debugger's side, as a window of this program titled like the client. It acknowledges
// what the game waits for, and answers each stop with the commands the test queued, posted
// to the game window so that they arrive through the game's own pump.
class TestClient {
public:
    TestClient()
    {
        s_client = this;
        game = MakeWindow("DebugGame", "Game", &GameProcedure);
        window = MakeWindow("DebugClient", "LuaDebug Client 1.0", &ClientProcedure);
    }
    ~TestClient()
    {
        DestroyWindow(window);
        DestroyWindow(game);
        // Commands may still be queued with addresses into m_posted. They are removed without
        // being dispatched, and m_posted itself goes only after this body, so none of them is read
        // once its memory is gone.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            ;
        s_client = nullptr;
    }

    // Queues the command instead of delivering it, because Receive runs while the server is still
    // sending: the answer has to wait until the server pumps. The entry stays in m_posted for the
    // client's lifetime; being held by pointer, it keeps its address when the vector grows.
    void Post(std::uint32_t command, std::vector<std::uint8_t> bytes)
    {
        auto posted = std::make_unique<Posted>();
        posted->bytes = std::move(bytes);
        posted->data = {command, static_cast<DWORD>(posted->bytes.size()), posted->bytes.data()};
        PostMessageA(game, WM_COPYDATA, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&posted->data));
        m_posted.push_back(std::move(posted));
    }
    // Gives the game a command at once, as the game window's procedure would.
    void Send(std::uint32_t command, std::vector<std::uint8_t> bytes)
    {
        COPYDATASTRUCT data{command, static_cast<DWORD>(bytes.size()), bytes.data()};
        CLuaDebugServer::Get()->OnCopyData(window, &data);
    }
    std::vector<std::uint32_t> Commands() const
    {
        std::vector<std::uint32_t> commands;
        for (const Received& r : received)
            commands.push_back(r.command);
        return commands;
    }

    HWND game = nullptr;
    HWND window = nullptr;
    bool acknowledge = true;
    std::vector<Received> received;
    // One list of commands per stop, in order.
    std::deque<std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>> onStop;
    std::vector<Position> stops;

private:
    static HWND MakeWindow(const char* className, const char* title, WNDPROC procedure)
    {
        WNDCLASSA description{};
        description.lpfnWndProc = procedure;
        description.lpszClassName = className;
        RegisterClassA(&description);
        return CreateWindowExA(0, className, title, WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    }
    // wParam of WM_COPYDATA holds the sending window, which the server checks. A command that
    // arrives while no server exists is dropped but still answered with TRUE.
    static LRESULT GameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_COPYDATA && CLuaDebugServer::Get())
            CLuaDebugServer::Get()->OnCopyData(reinterpret_cast<HWND>(wParam),
                                               reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return message == WM_COPYDATA ? TRUE : DefWindowProcA(window, message, wParam, lParam);
    }
    static LRESULT ClientProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_COPYDATA || !s_client)
            return DefWindowProcA(window, message, wParam, lParam);
        s_client->Receive(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return TRUE;
    }
    // A stop is answered with the front list of onStop, or with continue when no list is left, so
    // no stop goes without an answer. Each list must end in a command that releases the script.
    // Other messages get an acknowledgement, except an acknowledgement itself, which would
    // otherwise be answered in turn.
    void Receive(const COPYDATASTRUCT& data)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data.lpData);
        const auto command = static_cast<std::uint32_t>(data.dwData);
        received.push_back({command, std::vector<std::uint8_t>(bytes, bytes + data.cbData)});
        if (command == CLuaDebugServer::CommandStopped) {
            stops.push_back(*ReadPosition(received.back().bytes));
            if (onStop.empty())
                return Post(CLuaDebugServer::CommandContinue, {});
            for (auto& [next, record] : onStop.front())
                Post(next, record);
            onStop.pop_front();
            return;
        }
        if (acknowledge && command != CLuaDebugServer::CommandAcknowledge)
            Post(CLuaDebugServer::CommandAcknowledge, {});
    }

    static inline TestClient* s_client = nullptr;
    std::vector<std::unique_ptr<Posted>> m_posted;
};

std::vector<std::uint8_t> PositionBytes(const std::string& path, std::int32_t line)
{
    return WritePosition({path, line});
}

std::vector<std::uint8_t> VariableBytes(const std::string& name, const std::string& valueText = "")
{
    Variable request;
    request.name = name;
    std::copy(valueText.begin(), valueText.end(), request.value.begin());
    return WriteVariable(request);
}

class LuaDebugServerTest : public ScriptHost {
protected:
    // The server announces core.windowHandle when it connects, so the handle is set before Create.
    // client is a member and already has its windows here.
    LuaDebugServerTest()
    {
        core.debuggerEnabled = true;
        core.windowHandle = client.game;
        EXPECT_TRUE(host.Create(nullptr));
    }
    // Destroy runs while client still exists, since members go after this body and the server's
    // closing message needs the window.
    ~LuaDebugServerTest() override { host.Destroy(); }

    CLuaDebugServer& Server() { return *CLuaDebugServer::Get(); }
    // Loads the room script and returns the path the game reports for it.
    std::uint32_t LoadRoom(std::string& path)
    {
        const std::uint32_t handle = Load("ROOM.SCP", RoomScript);
        // The last run message wins. Its bytes are read as a zero-terminated path, and path is
        // left as it was when no run was announced.
        for (const Received& r : client.received)
            if (r.command == CLuaDebugServer::CommandRun)
                path.assign(reinterpret_cast<const char*>(r.bytes.data()));
        return handle;
    }
    Variable LastVariable() const
    {
        // Searched from the end, as the latest reply is wanted and an acknowledgement follows it.
        // With no reply at all the result is an empty Variable, whose name compares equal to "".
        for (auto r = client.received.rbegin(); r != client.received.rend(); ++r)
            if (r->command == CLuaDebugServer::CommandVariable)
                return *ReadVariable(r->bytes);
        return {};
    }
    static float Number(const Variable& v)
    {
        ByteReader reader(v.value.data(), 4);
        return reader.F32();
    }

    TestClient client;
};

} // namespace

TEST_F(LuaDebugServerTest, ConnectsWithAHelloCarryingTheGameWindow)
{
    ASSERT_NE(CLuaDebugServer::Get(), nullptr);
    EXPECT_TRUE(Server().IsConnected());
    ASSERT_FALSE(client.received.empty());
    EXPECT_EQ(client.received[0].command, CLuaDebugServer::CommandHello);
    ByteReader hello(client.received[0].bytes);
    EXPECT_EQ(hello.U32(), static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(client.game)));
    host.Destroy();
    EXPECT_EQ(CLuaDebugServer::Get(), nullptr);
    EXPECT_EQ(client.received.back().command, CLuaDebugServer::CommandClosing);
}

TEST_F(LuaDebugServerTest, BreakpointsAreCountedByFileAndLine)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, int>> edits; // command, line
        int count;
    };
    // Command 3 adds and 7 removes. The first case counts 1, then 2, then back to 1; removing what
    // was never set stays at 0 instead of going to -1.
    const Case cases[] = {
        {"added twice, removed once", {{3, 5}, {3, 5}, {7, 5}}, 1},
        {"removed twice", {{3, 5}, {3, 5}, {7, 5}, {7, 5}}, 0},
        {"never set", {{7, 5}}, 0},
        {"another line removed", {{3, 5}, {7, 6}}, 1},
    };
    for (const Case& c : cases) {
        for (auto [command, line] : c.edits)
            client.Send(command, PositionBytes("scp\\room.scp", line));
        EXPECT_EQ(Server().GetBreakpointCount("scp\\room.scp", 5), c.count) << c.name;
        // All cases share one server and one position, so what is left is removed before the next
        // case counts.
        while (Server().GetBreakpointCount("scp\\room.scp", 5) > 0)
            client.Send(CLuaDebugServer::CommandRemoveBreakpoint, PositionBytes("scp\\room.scp", 5));
    }
}

TEST_F(LuaDebugServerTest, RecordsOfTheWrongSizeAreRefused)
{
    // One byte short of the 264 of a position, and below it one byte over the 4376 of a variable:
    // the log names the sizes received, 263 and 4377.
    std::vector<std::uint8_t> shortPosition = PositionBytes("a", 1);
    shortPosition.pop_back();
    std::vector<std::uint8_t> longVariable = VariableBytes("x");
    longVariable.push_back(0);
    TakeLog();
    client.Send(CLuaDebugServer::CommandAddBreakpoint, shortPosition);
    client.Send(CLuaDebugServer::CommandReadVariable, longVariable);
    client.Send(CLuaDebugServer::CommandReadVariable, {});
    EXPECT_EQ(Server().GetBreakpointCount("a", 1), 0);
    EXPECT_EQ(LastVariable().name, "");
    const std::string log = TakeLog();
    EXPECT_NE(log.find("position invalide (263)"), std::string::npos) << log;
    EXPECT_NE(log.find("variable invalide (4377)"), std::string::npos) << log;
    EXPECT_NE(log.find("variable invalide (0)"), std::string::npos) << log;
}

TEST_F(LuaDebugServerTest, NamesAndPathsEndInsideTheirFields)
{
    // No byte of the path field is zero, so its end has to come from the field's size. The line
    // takes the last four bytes, low byte first: 4, 0, 0, 0 reads as 4.
    std::vector<std::uint8_t> position(PositionSize, 'a');
    position[260] = 4;
    position[261] = position[262] = position[263] = 0;
    // Here the length field consists of 'n' bytes too, a value far above the limit, and it is read
    // back as MaxString.
    std::vector<std::uint8_t> variable(VariableSize, 'n');
    const std::optional<Position> read = ReadPosition(position);
    const std::optional<Variable> readVariable = ReadVariable(variable);
    ASSERT_TRUE(read && readVariable);
    EXPECT_EQ(read->path, std::string(MaxPath, 'a'));
    EXPECT_EQ(read->line, 4);
    EXPECT_EQ(readVariable->name, std::string(MaxName, 'n'));
    EXPECT_EQ(readVariable->length, MaxString);
}

TEST_F(LuaDebugServerTest, VariablesOfGlobalsAndTablesAreRead)
{
    ASSERT_EQ(host.ExecuteString("t = {x = 2.5} a = {b = {c = 1}} s = string.rep('z', 5000) f = false n = 3"), 0);
    struct Case {
        const char* name;
        std::int32_t kind;
        std::uint32_t length;
    };
    // Kind 0 with length 0 answers a name that cannot be read: two dots in a.b.c, or an index into
    // the number n in n.x. false is reported as nil, and the 5000 characters of s are cut to 4096.
    const Case cases[] = {
        {"t.x", KindNumber, 4}, {"a.b.c", 0, 0},         {"s", KindString, 4096}, {"f", KindNil, 0},
        {"n", KindNumber, 4},   {"missing", KindNil, 0}, {"n.x", 0, 0},
    };
    for (const Case& c : cases) {
        client.Send(CLuaDebugServer::CommandReadVariable, VariableBytes(c.name));
        const Variable reply = LastVariable();
        EXPECT_EQ(reply.name, c.name);
        EXPECT_EQ(reply.kind, c.kind) << c.name;
        EXPECT_EQ(reply.length, c.length) << c.name;
        // The reply comes first and an acknowledgement after it, for refused names too.
        EXPECT_EQ(client.received.back().command, CLuaDebugServer::CommandAcknowledge) << c.name;
    }
    client.Send(CLuaDebugServer::CommandReadVariable, VariableBytes("t.x"));
    EXPECT_FLOAT_EQ(Number(LastVariable()), 2.5f);
    client.Send(CLuaDebugServer::CommandReadVariable, VariableBytes("s"));
    EXPECT_EQ(LastVariable().value[4095], 'z');
    EXPECT_EQ(LastVariable().value[4096], 0);
}

TEST_F(LuaDebugServerTest, SetCommandsTakeOnlyLiterals)
{
    struct Case {
        const char* name;
        const char* value;
        const char* after; // the global's value read back, "unchanged" when nothing was set
    };
    // The text must be one literal: a call, a second statement or two strings side by side are
    // refused, while escapes and hexadecimal are understood (-0x10 gives -16). The name may be one
    // identifier or a table and a field; a keyword, a second dot, an index in brackets or a field
    // of the number n is refused.
    const Case cases[] = {
        {"g", "5", "5"},
        {"g", "'it''s'", "unchanged"},
        {"g", "\"a\\tb\"", "a\tb"},
        {"g", "nil", "nil"},
        {"g", "-0x10", "-16"},
        {"t.x", "1.5", "1.5"},
        {"g", "os.exit()", "unchanged"},
        {"g", "1; io.write('x')", "unchanged"},
        {"g", "inf", "unchanged"},
        {"end", "1", "unchanged"},
        {"g.x.y", "1", "unchanged"},
        {"n.x", "1", "unchanged"},
        {"g[1]", "1", "unchanged"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(host.ExecuteString("g = 'before' t = {} n = 3"), 0);
        const std::size_t count = client.received.size();
        client.Send(CLuaDebugServer::CommandSetVariable, VariableBytes(c.name, c.value));
        const std::string shown = std::string(c.name) == "t.x" ? "t.x" : "g";
        const std::string value = Evaluate(shown);
        if (std::string(c.after) == "unchanged") {
            // A refused set sends nothing at all, unlike a refused read, which is still answered.
            EXPECT_EQ(client.received.size(), count) << c.name << " = " << c.value;
            EXPECT_EQ(Evaluate("g"), "before") << c.value;
            continue;
        }
        EXPECT_EQ(value, c.after) << c.value;
        EXPECT_EQ(client.received.size(), count + 2) << c.value;
    }
}

TEST_F(LuaDebugServerTest, ABreakpointStopsUpdateWhereVariablesAreReadAndSet)
{
    std::string path;
    const std::uint32_t handle = LoadRoom(path);
    ASSERT_FALSE(path.empty());
    client.Send(CLuaDebugServer::CommandAddBreakpoint, PositionBytes(path, 8));
    client.onStop.push_back({{CLuaDebugServer::CommandReadVariable, VariableBytes("x")},
                             {CLuaDebugServer::CommandSetVariable, VariableBytes("x", "5")},
                             {CLuaDebugServer::CommandStepOver, {}}});
    client.onStop.push_back({{CLuaDebugServer::CommandContinue, {}}});
    TakeRecorded();
    host.ScriptUpdate(handle, 1);
    ASSERT_EQ(client.stops.size(), 2u);
    EXPECT_EQ(client.stops[0].path, path);
    EXPECT_EQ(client.stops[0].line, 8);
    // Step over runs Helper without stopping in it.
    EXPECT_EQ(client.stops[1].line, 9);
    // The set reached the global x; the reply showed the local, unchanged.
    EXPECT_EQ(TakeRecorded(), std::vector<std::string>{"8"});
    EXPECT_FLOAT_EQ(Number(LastVariable()), 7.0f);
    EXPECT_EQ(Evaluate("x"), "5");
}

TEST_F(LuaDebugServerTest, StepIntoStopsInTheCalledFunction)
{
    std::string path;
    const std::uint32_t handle = LoadRoom(path);
    client.Send(CLuaDebugServer::CommandAddBreakpoint, PositionBytes(path, 8));
    client.onStop.push_back({{CLuaDebugServer::CommandStepInto, {}}});
    client.onStop.push_back({{CLuaDebugServer::CommandContinue, {}}});
    host.ScriptUpdate(handle, 1);
    ASSERT_EQ(client.stops.size(), 3u);
    EXPECT_EQ(client.stops[1].line, 3);
    // The call was made under step into, so its return stops in the caller even after continue.
    EXPECT_EQ(client.stops[2].line, 9);
}

TEST_F(LuaDebugServerTest, PathsThatNeverStop)
{
    std::string path;
    const std::uint32_t handle = LoadRoom(path);
    std::string upper = path;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    client.Send(CLuaDebugServer::CommandAddBreakpoint, PositionBytes(upper, 8));
    // A function defined from a buffer has no file source.
    ASSERT_EQ(host.ExecuteString("function Buffered()\nRecord(1)\nend"), 0);
    // The path is the text of the buffer, which Lua takes as the source of a chunk loaded from a
    // string without a name. Even so the breakpoint does not stop the call.
    client.Send(CLuaDebugServer::CommandAddBreakpoint, PositionBytes("function Buffered()\nRecord(1)\nend", 2));
    host.ScriptUpdate(handle, 1);
    host.Notify("Buffered", "");
    EXPECT_TRUE(client.stops.empty());
}

// A script function that calls back into Lua (here Action, which runs another script's
// ActionNotify) makes a run inside the run: its end leaves the outer run's hooks in place.
TEST_F(LuaDebugServerTest, ABreakpointAfterANestedRunStops)
{
    const std::uint32_t inner = Load("INNER.SCP", "INNER = {}\nfunction INNER.ActionNotify() return 1 end\n");
    const std::uint32_t outer = Load("OUTER.SCP", "OUTER = {}\n"
                                                  "function OUTER.Update(time)\n"
                                                  "  Action(Inner, 'a', 'b')\n"
                                                  "  Record(1)\n"
                                                  "  return 0\n"
                                                  "end\n");
    std::string path;
    for (const Received& r : client.received)
        if (r.command == CLuaDebugServer::CommandRun)
            path.assign(reinterpret_cast<const char*>(r.bytes.data()));
    ASSERT_EQ(host.ExecuteString(("Inner = " + std::to_string(inner)).c_str()), 0);
    client.Send(CLuaDebugServer::CommandAddBreakpoint, PositionBytes(path, 4));
    TakeRecorded();
    host.ScriptUpdate(outer, 1);
    EXPECT_EQ(TakeRecorded(), std::vector<std::string>{"1"});
    // Were the hooks gone after the inner run, Record(1) would still run but no stop would be
    // listed.
    ASSERT_EQ(client.stops.size(), 1u);
    EXPECT_EQ(client.stops[0].path, path);
    EXPECT_EQ(client.stops[0].line, 4);
    // The outermost run's end takes the hooks away.
    EXPECT_EQ(lua_gethook(State()), nullptr);
}

// Another program of the user that sends to the game window is not the client.
TEST_F(LuaDebugServerTest, OnlyTheConnectedClientIsObeyed)
{
    // The game window itself, a handle that is not the client's, and no window. None of them may
    // set, read or close.
    const HWND strangers[] = {client.game, reinterpret_cast<HWND>(std::uintptr_t{0x40001234}), nullptr};
    for (HWND stranger : strangers) {
        std::vector<std::uint8_t> position = PositionBytes("scp\\room.scp", 5);
        COPYDATASTRUCT breakpoint{CLuaDebugServer::CommandAddBreakpoint, static_cast<DWORD>(position.size()),
                                  position.data()};
        Server().OnCopyData(stranger, &breakpoint);
        std::vector<std::uint8_t> variable = VariableBytes("x");
        COPYDATASTRUCT read{CLuaDebugServer::CommandReadVariable, static_cast<DWORD>(variable.size()), variable.data()};
        const std::size_t count = client.received.size();
        Server().OnCopyData(stranger, &read);
        COPYDATASTRUCT closing{CLuaDebugServer::CommandClientClosing, 0, nullptr};
        Server().OnCopyData(stranger, &closing);
        EXPECT_EQ(Server().GetBreakpointCount("scp\\room.scp", 5), 0);
        EXPECT_EQ(client.received.size(), count);
        EXPECT_TRUE(Server().IsConnected());
    }
    // The same record is taken from the client, which shows that the sender was the reason for the
    // refusals.
    client.Send(CLuaDebugServer::CommandAddBreakpoint, PositionBytes("scp\\room.scp", 5));
    EXPECT_EQ(Server().GetBreakpointCount("scp\\room.scp", 5), 1);
}

TEST_F(LuaDebugServerTest, RunsAreAnnouncedUnderThePathsOfTheirScripts)
{
    const auto runsSince = [this](std::size_t from) {
        std::vector<std::string> paths;
        for (std::size_t i = from; i < client.received.size(); ++i)
            if (client.received[i].command == CLuaDebugServer::CommandRun)
                paths.emplace_back(reinterpret_cast<const char*>(client.received[i].bytes.data()));
        return paths;
    };
    ASSERT_EQ(host.ExecuteString("function Global() end function SaveGlobalArray() end function LoadGlobalArray() end"),
              0);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Taken after ExecuteString, so only the three calls below count. Global belongs to no script
    // and gives an empty path; the two array functions are announced under the script
    // savearrays.scp.
    std::size_t from = client.received.size();
    host.Notify("Global", "");
    host.SaveGlobalArray(file, "Array");
    host.LoadGlobalArray(file);
    std::fclose(file);
    EXPECT_EQ(runsSince(from), (std::vector<std::string>{"", "scp\\savearrays.scp", "scp\\savearrays.scp"}));

    // Through the file manager a script's loading is not announced; its calls are.
    core.developerMode = false;
    CFileManager& files = core.files;
    files.Reset();
    files.SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
    root.Write("Datas/CMN/CMN/INS/Install.ins", "AddFile(\"Scp\\Room.scp\",255,0)\n");
    ASSERT_TRUE(files.LoadManifest("INS\\Install.ins"));
    WriteScript("Scp\\Room.scp", "ROOM = {}\nfunction ROOM.Update() return 1 end\n");
    // CreateScript adds no run after this index; the update adds one, with the path in lower case
    // although the script was named with capitals.
    from = client.received.size();
    const std::uint32_t handle = CScriptManager::NewHandle();
    ASSERT_TRUE(host.CreateScript(nullptr, handle, "Scp\\Room.scp")) << TakeLog();
    EXPECT_EQ(runsSince(from), std::vector<std::string>{});
    EXPECT_TRUE(host.ScriptUpdate(handle, 1));
    EXPECT_EQ(runsSince(from), std::vector<std::string>{"scp\\room.scp"});
}

namespace {

bool g_connectedAtStepFive = false;

int OpenAfterTheLink(lua_State*)
{
    g_connectedAtStepFive = CLuaDebugServer::Get() && CLuaDebugServer::Get()->IsConnected();
    return 0;
}

constexpr ScriptApiEntry StepFive[] = {{5, OpenAfterTheLink, nullptr}};

} // namespace

TEST_F(LuaDebugServerTest, TheEntriesOfStepFiveOpenAfterTheLinkConnects)
{
    CScriptManager::SetApi(StepFive);
    g_connectedAtStepFive = false;
    ASSERT_TRUE(host.Create(nullptr));
    EXPECT_TRUE(g_connectedAtStepFive);
}

TEST_F(LuaDebugServerTest, TheClientClosingWhileStoppedLetsTheScriptRunOn)
{
    std::string path;
    const std::uint32_t handle = LoadRoom(path);
    client.Send(CLuaDebugServer::CommandAddBreakpoint, PositionBytes(path, 7));
    client.onStop.push_back({{CLuaDebugServer::CommandClientClosing, {}}});
    TakeRecorded();
    testing::internal::CaptureStderr();
    host.ScriptUpdate(handle, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Lua Debugger Server: Lua Debugger client connection lost.\n");
    EXPECT_EQ(TakeRecorded(), std::vector<std::string>{"8"});
    EXPECT_FALSE(Server().IsConnected());
    // Later runs and the closing do nothing but the notice that nobody is connected.
    testing::internal::CaptureStderr();
    host.ScriptUpdate(handle, 1);
    host.Destroy();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Lua Debugger Server: no Lua Debugger client connection.\n");
}

TEST_F(LuaDebugServerTest, AnAcknowledgementThatNeverComesIsGivenUp)
{
    struct Clock {
        // Every reading moves the time on by 50, so the timeout passes without real waiting.
        DWORD now = 1000;
    } clock;
    SetTimeSource([](void* context) { return static_cast<Clock*>(context)->now += 50; }, &clock);
    client.acknowledge = false;
    Server().SendAndWait(CLuaDebugServer::CommandRun, 2, "a");
    // clock is a local, so the time source must be put back before it goes out of scope.
    SetTimeSource(nullptr, nullptr);
    client.acknowledge = true;
    EXPECT_GT(clock.now, 1000u + CLuaDebugServer::AckTimeout);
    EXPECT_LT(clock.now, 1000u + CLuaDebugServer::AckTimeout + 200);
    EXPECT_EQ(client.received.back().command, CLuaDebugServer::CommandRun);
}

// No fixture is used, so no window with the client's title exists and Connect has to ask.
TEST(LuaDebugServer, WithoutAClientCancelLeavesTheLinkUnconnected)
{
    int asked = 0;
    SetMessageBoxAnswer(
        [](LPCSTR text, LPCSTR caption, UINT type, void* context) {
            EXPECT_STREQ(text, "Lua Debugger client cannot be found.");
            EXPECT_STREQ(caption, "Lua Debugger Server");
            EXPECT_EQ(type, 0x10035u);
            // The first and second question are answered with retry and the third with cancel,
            // which must end the asking: the counts 1 and 2 are below 3.
            return ++*static_cast<int*>(context) < 3 ? IDRETRY : IDCANCEL;
        },
        &asked);
    CLuaDebugServer server(nullptr);
    server.Connect(nullptr);
    SetMessageBoxAnswer(nullptr, nullptr);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(server.IsConnected());
}

TEST(LuaDebugLiteral, NamesAreOneOrTwoIdentifiers)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // At most one dot, with an identifier on each side of it. Keywords are refused in either
    // place, as nil alone and as end in t.end.
    const Case cases[] = {{"x", true},   {"_a1.b_2", true}, {"", false},    {"1x", false},    {"a.b.c", false},
                          {"a.", false}, {".a", false},     {"nil", false}, {"t.end", false}, {"a b", false}};
    for (const Case& c : cases)
        EXPECT_EQ(LuaDebugLiteral::ParseName(c.text).has_value(), c.valid) << c.text;
}
