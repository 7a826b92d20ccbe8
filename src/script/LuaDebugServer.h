#pragma once

#include "platform/win32/Messages.h"
#include "script/LuaDebugRecord.h"

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>

struct lua_State;
struct lua_Debug;

// The link to an external Lua debugger (the client, a window titled "LuaDebug Client"):
// it is told which script runs, keeps breakpoints by file and line, stops a script at a
// line and serves variable reads and sets until the client resumes it. No thread: its waits
// pump the main thread's messages, so the client's commands arrive re-entrantly through
// the game window's procedure.
class CLuaDebugServer {
public:
    // Commands of the game to the client and of the client to the game (dwData).
    static constexpr std::uint32_t CommandAcknowledge = 1;
    static constexpr std::uint32_t CommandHello = 2;
    static constexpr std::uint32_t CommandClientClosing = 2;
    static constexpr std::uint32_t CommandClosing = 3;
    static constexpr std::uint32_t CommandAddBreakpoint = 3;
    static constexpr std::uint32_t CommandRun = 4;
    static constexpr std::uint32_t CommandStopped = 5;
    static constexpr std::uint32_t CommandReadVariable = 5;
    static constexpr std::uint32_t CommandVariable = 6;
    static constexpr std::uint32_t CommandSetVariable = 6;
    static constexpr std::uint32_t CommandRemoveBreakpoint = 7;
    static constexpr std::uint32_t CommandStepOver = 8;
    static constexpr std::uint32_t CommandStepInto = 9;
    static constexpr std::uint32_t CommandContinue = 10;
    // An acknowledgement that does not come within this many milliseconds is given up.
    static constexpr std::uint32_t AckTimeout = 2000;
    static constexpr const char* ClientTitle = "LuaDebug Client";

    explicit CLuaDebugServer(HWND gameWindow);
    virtual ~CLuaDebugServer();
    CLuaDebugServer(const CLuaDebugServer&) = delete;
    CLuaDebugServer& operator=(const CLuaDebugServer&) = delete;

    // The one link of the program, or null; set by the script host.
    static CLuaDebugServer* Get();
    static void Set(CLuaDebugServer* server);

    // Looks for the client, offering Retry while it cannot be found; sends the hello.
    void Connect(lua_State* state);
    static HWND FindClient(const char* titlePart);
    void SendCommand(std::uint32_t command, std::uint32_t size, const void* data);
    void SendAndWait(std::uint32_t command, std::uint32_t size, const void* data);
    void WaitAck();
    void WaitResume();
    void Disconnect();
    bool IsConnected() const { return m_connected; }

    // Around every call into Lua that runs script code; runs nest, and the hooks go when the
    // outermost one ends.
    void BeginRun(const char* path);
    void EndRun();

    // A client command; any command number other than 1 to 10, and anything from another
    // window than the connected client, is ignored.
    void OnCopyData(HWND sender, const COPYDATASTRUCT* data);

    bool ReadLocal(const LuaDebugRecord::Variable& request, LuaDebugRecord::Variable& reply);
    bool ReadGlobal(const LuaDebugRecord::Variable& request, LuaDebugRecord::Variable& reply);

    // The reference count of a breakpoint, 0 when it is not set.
    int GetBreakpointCount(const std::string& path, std::int32_t line) const;

private:
    static void Hook(lua_State* state, lua_Debug* record);
    void OnCall(lua_State* state, lua_Debug* record);
    void OnLine(lua_State* state, lua_Debug* record);
    void Pump(void* event, bool withTimeout);
    void ChangeBreakpoint(std::span<const std::uint8_t> bytes, int delta);
    void ReplyVariable(std::span<const std::uint8_t> bytes, bool set);
    bool SetVariable(const LuaDebugRecord::Variable& request);
    void FillReply(int index, LuaDebugRecord::Variable& reply);
    void LoseClient();
    void Resume(bool breakNext, bool stepInto, bool stepOverReturn);

    std::map<std::string, std::map<std::int32_t, std::int32_t>> m_breakpoints;
    bool m_connected = false;
    HWND m_clientWindow = nullptr;
    HWND m_ownWindow = nullptr;
    COPYDATASTRUCT m_send{};
    void* m_resumeEvent = nullptr;
    void* m_ackEvent = nullptr;
    lua_State* m_state = nullptr;
    bool m_breakNext = false;
    bool m_stepInto = false;
    bool m_stepOverReturn = false;
    std::deque<bool> m_callStack;
    // The runs begun and not yet ended.
    int m_runDepth = 0;
    // The source name of the last line looked at, and its lower-cased path.
    std::string m_lastSource;
    std::string m_lastPath;
};

// Tells the link, when there is one, that script code of path runs for the scope's life.
class CLuaDebugRun {
public:
    explicit CLuaDebugRun(const std::string& path)
    {
        if (CLuaDebugServer* server = CLuaDebugServer::Get())
            server->BeginRun(path.c_str());
    }
    ~CLuaDebugRun()
    {
        if (CLuaDebugServer* server = CLuaDebugServer::Get())
            server->EndRun();
    }
    CLuaDebugRun(const CLuaDebugRun&) = delete;
    CLuaDebugRun& operator=(const CLuaDebugRun&) = delete;
};
