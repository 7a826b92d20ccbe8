/*
 * Links running Lua code to a debugger in another window through WM_COPYDATA messages. Connect
 * must find that window before a run is hooked; BeginRun then installs the Lua hooks and the
 * outermost EndRun removes them. OnCall and OnLine decide from the breakpoints and three step
 * flags where to stop, and a stop sends the position and waits in Pump. While Pump dispatches
 * messages, OnCopyData can run inside it to answer variable requests, change breakpoints, or set
 * the flags and the event that let the script go on.
 */
#include "script/LuaDebugServer.h"

#include "foundation/DebugLog.h"
#include "platform/win32/Events.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Time.h"
#include "platform/win32/TopLevelWindows.h"
#include "platform/win32/Window.h"
#include "script/LuaDebugLiteral.h"
#include "script/LuaRun.h"
#include "base/ByteWriter.h"

#include <lua.hpp>

#include <algorithm>
#include <bit>
#include <cstring>

using namespace LuaDebugRecord;

namespace {

constexpr const char* Caption = "Lua Debugger Server";
constexpr UINT RetryStyle = MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_SETFOREGROUND;
constexpr UINT NoticeStyle = MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND;
constexpr int TitleLength = 256;

// Lua hands a hook only the state and the activation record, so Hook finds its object through this
// pointer, which owns nothing.
CLuaDebugServer* g_server = nullptr;

// Folds A to Z only and cuts to what a position record can carry. Breakpoint paths are stored as
// the client sends them, so they match only if already folded this way.
std::string LowerPath(const char* path)
{
    std::string lower(path ? path : "");
    lower.resize(std::min(lower.size(), MaxPath));
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::span<const std::uint8_t> Bytes(const COPYDATASTRUCT& data)
{
    if (!data.lpData)
        return {};
    return {static_cast<const std::uint8_t*>(data.lpData), data.cbData};
}

void RefusedSize(const char* record, std::size_t size)
{
    DebugLog("Erreur ( CLuaDebugServer \\ OnCopyData ) : Erreur taille d'enregistrement %s invalide (%zu) !\n", record,
             size);
}

} // namespace

CLuaDebugServer::CLuaDebugServer(HWND gameWindow) : m_ownWindow(gameWindow) {}

CLuaDebugServer::~CLuaDebugServer()
{
    Disconnect();
    m_breakpoints.clear();
    m_callStack.clear();
}

CLuaDebugServer* CLuaDebugServer::Get() { return g_server; }

void CLuaDebugServer::Set(CLuaDebugServer* server) { g_server = server; }

//------------------------------------------------------------------------------------------
// Connection and waits

void CLuaDebugServer::Connect(lua_State* state)
{
    for (;;) {
        m_clientWindow = FindClient(ClientTitle);
        if (m_clientWindow)
            break;
        if (MessageBoxA(m_ownWindow, "Lua Debugger client cannot be found.", Caption, RetryStyle) != IDRETRY)
            return;
    }
    // Set before the hello, since SendAndWait turns down an unconnected link.
    m_connected = true;
    m_state = state;
    m_resumeEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_ackEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Our window handles are small numbers: the hello's 4 bytes carry them whole.
    std::vector<std::uint8_t> hello;
    ByteWriter(hello).U32(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m_ownWindow)));
    SendAndWait(CommandHello, static_cast<std::uint32_t>(hello.size()), hello.data());
}

HWND CLuaDebugServer::FindClient(const char* titlePart)
{
    for (HWND window = FindWindowA(nullptr, nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        char title[TitleLength];
        GetWindowTextA(window, title, TitleLength);
        if (std::strstr(title, titlePart))
            return window;
    }
    return nullptr;
}

// SendMessageA returns only once the client's window has handled the message, so data need live no
// longer than this call.
void CLuaDebugServer::SendCommand(std::uint32_t command, std::uint32_t size, const void* data)
{
    if (!m_connected)
        return;
    m_send.dwData = command;
    m_send.cbData = size;
    m_send.lpData = const_cast<void*>(data);
    SendMessageA(m_clientWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(m_ownWindow), reinterpret_cast<LPARAM>(&m_send));
}

void CLuaDebugServer::SendAndWait(std::uint32_t command, std::uint32_t size, const void* data)
{
    if (!m_connected) {
        MessageBoxA(m_ownWindow, "no Lua Debugger client connection.", Caption, NoticeStyle);
        return;
    }
    // Reset before the send: the client's acknowledgement can be dispatched while SendMessageA
    // still waits, and a later reset would wipe it out.
    ResetEvent(m_ackEvent);
    SendCommand(command, size, data);
    WaitAck();
}

// Returns on a timeout as on an answer, and the caller is not told which.
void CLuaDebugServer::WaitAck() { Pump(m_ackEvent, true); }

void CLuaDebugServer::WaitResume()
{
    if (!m_connected)
        return;
    ResetEvent(m_resumeEvent);
    Pump(m_resumeEvent, false);
}

// Serves the main thread's messages until the event is set. A client gone meanwhile
// (closing, or its window lost) ends the wait: the events are gone with the connection.
void CLuaDebugServer::Pump(void* event, bool withTimeout)
{
    const DWORD start = timeGetTime();
    // m_connected is tested first: a message dispatched below may disconnect and close the event,
    // and a closed handle must not be waited on.
    while (m_connected && WaitForSingleObject(event, 0) != WAIT_OBJECT_0) {
        // Unsigned subtraction carries the timeout across the clock's wrap: from 0xFFFFFF00 to
        // 0x00000100 gives 0x200, 512 milliseconds.
        if (withTimeout && timeGetTime() - start > AckTimeout)
            return;
        if (!IsWindow(m_clientWindow)) {
            LoseClient();
            return;
        }
        MSG message;
        // GetMessageA would block on an empty queue and hold up the checks above, so it is called
        // only when something is queued. The peek itself also delivers messages sent from other
        // threads, which is how the client's WM_COPYDATA gets in. With nothing queued, the
        // one-millisecond wait keeps the loop from spinning.
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            WaitForSingleObject(event, 1);
            continue;
        }
        if (!GetMessageA(&message, nullptr, 0, 0)) {
            // The program is closing: the quit stays for the frame loop, the script runs on.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// A second call does nothing. Clearing m_connected also ends a Pump whose dispatched message led
// here. The breakpoints stay.
void CLuaDebugServer::Disconnect()
{
    if (!m_connected)
        return;
    // A run under way goes on without the hooks: its EndRun finds the link closed.
    if (m_state)
        lua_sethook(m_state, nullptr, 0, 0);
    CloseHandle(m_resumeEvent);
    CloseHandle(m_ackEvent);
    m_resumeEvent = nullptr;
    m_ackEvent = nullptr;
    m_connected = false;
    m_state = nullptr;
}

//------------------------------------------------------------------------------------------
// Runs and hooks

void CLuaDebugServer::BeginRun(const char* path)
{
    // Counted without a connection too, so that EndRun still matches its BeginRun when the link
    // opens or closes during a run.
    ++m_runDepth;
    if (!m_connected)
        return;
    lua_sethook(m_state, &CLuaDebugServer::Hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE, 0);
    const std::string lower = LowerPath(path);
    SendAndWait(CommandRun, static_cast<std::uint32_t>(lower.size() + 1), lower.c_str());
}

void CLuaDebugServer::EndRun()
{
    if (m_runDepth > 0)
        --m_runDepth;
    // A run nested in another (a script function calling back into Lua) leaves the hooks
    // to the outer one.
    if (!m_connected || m_runDepth > 0)
        return;
    lua_sethook(m_state, nullptr, 0, 0);
}

void CLuaDebugServer::Hook(lua_State* state, lua_Debug* record)
{
    if (!g_server)
        return;
    if (record->event == LUA_HOOKLINE)
        g_server->OnLine(state, record);
    else
        g_server->OnCall(state, record);
}

// Keeps one flag per hooked call: whether to stop again once it returns. Step over on a line whose
// only call is f arrives with m_stepOverReturn true and m_stepInto false. The call pushes true and
// clears m_breakNext, so f runs through unless it meets a breakpoint; calls inside f push false;
// f's return pops true and the next line stops. Step into differs only in m_stepInto, which leaves
// m_breakNext set for f's first line.
void CLuaDebugServer::OnCall(lua_State* state, lua_Debug* record)
{
    if (lua_getinfo(state, "Sn", record)) {
        if (record->event == LUA_HOOKCALL) {
            m_callStack.push_back(m_stepOverReturn);
            m_breakNext = m_stepInto;
        } else if (!m_callStack.empty()) {
            m_breakNext = m_callStack.back();
            m_callStack.pop_back();
        }
    }
    m_stepInto = false;
    m_stepOverReturn = false;
}

void CLuaDebugServer::OnLine(lua_State* state, lua_Debug* record)
{
    // Nothing can stop this line: the hook costs no more than its call.
    if (!m_breakNext && m_breakpoints.empty())
        return;
    const int line = record->currentline;
    // Chunks loaded from a file have by convention a source starting with "@". Lines of others do
    // not stop, and a stop already asked for stays pending.
    if (!lua_getinfo(state, "S", record) || !record->source || record->source[0] != '@')
        return;
    // Lines come by the million from few files: the lower-cased path of the last is kept.
    if (m_lastSource != record->source) {
        m_lastSource = record->source;
        m_lastPath = LowerPath(record->source + 1);
    }
    const std::string& path = m_lastPath;
    auto file = m_breakpoints.find(path);
    if (file != m_breakpoints.end() && file->second.count(line))
        m_breakNext = true;
    if (!m_breakNext)
        return;
    // Cleared before the wait: the client's next command sets the flags anew while WaitResume
    // runs, and clearing them afterwards would lose a step.
    m_breakNext = m_stepInto = m_stepOverReturn = false;
    const std::vector<std::uint8_t> stopped = WritePosition({path, line});
    SendCommand(CommandStopped, static_cast<std::uint32_t>(stopped.size()), stopped.data());
    WaitResume();
}

//------------------------------------------------------------------------------------------
// Client commands

void CLuaDebugServer::OnCopyData(HWND sender, const COPYDATASTRUCT* data)
{
    // Only the client the link connected to is obeyed; any other program of the user that
    // sends to the game window is ignored.
    if (!data || !m_connected || sender != m_clientWindow)
        return;
    const std::uint32_t command = static_cast<std::uint32_t>(data->dwData);
    const std::span<const std::uint8_t> bytes = Bytes(*data);
    switch (command) {
    case CommandAcknowledge:
        SetEvent(m_ackEvent);
        break;
    case CommandClientClosing:
        LoseClient();
        break;
    case CommandAddBreakpoint:
        ChangeBreakpoint(bytes, 1);
        break;
    case CommandReadVariable:
    case CommandSetVariable:
        ReplyVariable(bytes, command == CommandSetVariable);
        break;
    case CommandRemoveBreakpoint:
        ChangeBreakpoint(bytes, -1);
        break;
    case CommandStepOver:
        Resume(true, false, true);
        break;
    case CommandStepInto:
        Resume(true, true, true);
        break;
    case CommandContinue:
        Resume(false, false, false);
        break;
    default:
        break;
    }
}

// A client closing or a lost connection: a stopped script runs on as after continue.
void CLuaDebugServer::LoseClient()
{
    MessageBoxA(m_ownWindow, "Lua Debugger client connection lost.", Caption, NoticeStyle);
    // Resume comes before Disconnect, while the event it sets still exists.
    Resume(false, false, false);
    Disconnect();
}

void CLuaDebugServer::Resume(bool breakNext, bool stepInto, bool stepOverReturn)
{
    m_breakNext = breakNext;
    m_stepInto = stepInto;
    m_stepOverReturn = stepOverReturn;
    if (m_connected)
        SetEvent(m_resumeEvent);
}

// Breakpoints are counted: one added twice at a line needs two removals. Only the sign of delta
// matters, and removing one that is not set does nothing.
void CLuaDebugServer::ChangeBreakpoint(std::span<const std::uint8_t> bytes, int delta)
{
    const std::optional<Position> position = ReadPosition(bytes);
    if (!position) {
        RefusedSize("position", bytes.size());
        return;
    }
    if (delta > 0) {
        ++m_breakpoints[position->path][position->line];
        return;
    }
    auto file = m_breakpoints.find(position->path);
    if (file == m_breakpoints.end())
        return;
    auto line = file->second.find(position->line);
    if (line == file->second.end())
        return;
    // Nothing is kept at zero: OnLine takes a line's mere presence as set and returns early when
    // the map is empty.
    if (--line->second <= 0)
        file->second.erase(line);
    if (file->second.empty())
        m_breakpoints.erase(file);
}

int CLuaDebugServer::GetBreakpointCount(const std::string& path, std::int32_t line) const
{
    auto file = m_breakpoints.find(path);
    if (file == m_breakpoints.end())
        return 0;
    auto found = file->second.find(line);
    return found == file->second.end() ? 0 : found->second;
}

// A set that fails sends no reply; one that succeeds goes on to the same reading as a plain
// request. Locals are tried before globals, the order in which Lua resolves names.
void CLuaDebugServer::ReplyVariable(std::span<const std::uint8_t> bytes, bool set)
{
    const std::optional<Variable> request = ReadVariable(bytes);
    if (!request) {
        RefusedSize("variable", bytes.size());
        return;
    }
    if (!m_connected || !m_state)
        return;
    if (set && !SetVariable(*request))
        return;
    Variable reply;
    if (!ReadLocal(*request, reply))
        ReadGlobal(*request, reply);
    const std::vector<std::uint8_t> out = WriteVariable(reply);
    // While a script is stopped, this pumps messages inside WaitResume's own pump; the separate
    // acknowledgement event keeps the two waits apart.
    SendAndWait(CommandVariable, static_cast<std::uint32_t>(out.size()), out.data());
    SendCommand(CommandAcknowledge, static_cast<std::uint32_t>(out.size()), out.data());
}

// Assigns the literal through the C API, raw: no metamethod runs outside a protected call.
// A local of the stopped function is not reached: the global of its name is set.
bool CLuaDebugServer::SetVariable(const Variable& request)
{
    const std::optional<LuaDebugLiteral::Name> name = LuaDebugLiteral::ParseName(request.name);
    const std::optional<LuaDebugLiteral::Value> value = LuaDebugLiteral::ParseValue(ValueText(request));
    if (!name || !value)
        return false;
    // The globals are reached by pseudo-index, with no table on the stack. A field's table gets an
    // absolute index, because the key and value pushed next would shift a relative one.
    int table = LUA_GLOBALSINDEX;
    if (!name->field.empty()) {
        LuaRun::GetGlobal(m_state, name->global.c_str());
        if (!lua_istable(m_state, -1)) {
            lua_pop(m_state, 1);
            return false;
        }
        table = lua_gettop(m_state);
    }
    const std::string& key = name->field.empty() ? name->global : name->field;
    lua_pushlstring(m_state, key.data(), key.size());
    switch (value->kind) {
    case LuaDebugLiteral::Value::Kind::Nil:
        lua_pushnil(m_state);
        break;
    case LuaDebugLiteral::Value::Kind::Number:
        lua_pushnumber(m_state, value->number);
        break;
    case LuaDebugLiteral::Value::Kind::String:
        lua_pushlstring(m_state, value->text.data(), value->text.size());
        break;
    }
    // Takes the key and value off the stack, so only a field's table is left to pop. A nil value
    // removes the entry.
    lua_rawset(m_state, table);
    if (table != LUA_GLOBALSINDEX)
        lua_pop(m_state, 1);
    return true;
}

// Level 0 inside a hook is the function that was stopped. A dotted name equals no local's name, so
// it falls through to ReadGlobal.
bool CLuaDebugServer::ReadLocal(const Variable& request, Variable& reply)
{
    reply = request;
    lua_Debug record;
    if (!m_state || !lua_getstack(m_state, 0, &record))
        return false;
    for (int n = 1;; ++n) {
        // A successful lua_getlocal pushes the value, which must be popped on both paths below;
        // null, with nothing pushed, marks the end of the locals.
        const char* name = lua_getlocal(m_state, &record, n);
        if (!name)
            return false;
        if (request.name == name) {
            FillReply(-1, reply);
            lua_pop(m_state, 1);
            return true;
        }
        lua_pop(m_state, 1);
    }
}

bool CLuaDebugServer::ReadGlobal(const Variable& request, Variable& reply)
{
    // Starting from a copy, a name that cannot be read goes back with the kind and value it came
    // with.
    reply = request;
    if (!m_state)
        return false;
    const std::size_t dot = request.name.find('.');
    LuaRun::GetGlobal(m_state, request.name.substr(0, dot).c_str());
    if (dot == std::string::npos) {
        FillReply(-1, reply);
        lua_pop(m_state, 1);
        return true;
    }
    const bool isTable = lua_istable(m_state, -1);
    if (isTable) {
        // Takes the part between the first dot and a second one, if any: "a.b.c" has dots at 1 and
        // 3, a count of 3 - 1 - 1 = 1, and reads "b". With no second dot the count is huge and
        // substr stops at the end.
        const std::string field = request.name.substr(dot + 1, request.name.find('.', dot + 1) - dot - 1);
        LuaRun::GetField(m_state, -1, field.c_str());
        FillReply(-1, reply);
        lua_pop(m_state, 1);
    }
    lua_pop(m_state, 1);
    return isTable;
}

// Describes the stack value at index without popping it. Tables, functions and threads match no
// case, so reply keeps what the caller put there.
void CLuaDebugServer::FillReply(int index, Variable& reply)
{
    // The number is narrowed to a 4-byte float, so 16777217 arrives as 16777216. Just the first
    // four value bytes are written, and length says so.
    const auto setNumber = [&reply](float number) {
        reply.kind = KindNumber;
        reply.length = 4;
        std::vector<std::uint8_t> bytes;
        ByteWriter(bytes).F32(number);
        std::copy(bytes.begin(), bytes.end(), reply.value.begin());
    };
    switch (lua_type(m_state, index)) {
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA: {
        // The record has 32 bits for it: the low half of the address.
        reply.kind = KindUserData;
        reply.length = 4;
        std::vector<std::uint8_t> bytes;
        ByteWriter(bytes).U32(
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(lua_touserdata(m_state, index))));
        std::copy(bytes.begin(), bytes.end(), reply.value.begin());
        break;
    }
    case LUA_TNIL:
        reply.kind = KindNil;
        reply.length = 0;
        break;
    case LUA_TBOOLEAN:
        // As everywhere in the host: true reads as 1, false as nil.
        if (lua_toboolean(m_state, index)) {
            setNumber(1.0f);
        } else {
            reply.kind = KindNil;
            reply.length = 0;
        }
        break;
    case LUA_TNUMBER:
        setNumber(static_cast<float>(lua_tonumber(m_state, index)));
        break;
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(m_state, index, &length);
        length = std::min(length, MaxString);
        reply.kind = KindString;
        reply.length = static_cast<std::uint32_t>(length);
        // Clears the request's own text first; as at most 4096 of the 4100 bytes are then filled,
        // at least four zeros follow.
        reply.value.fill(0);
        std::memcpy(reply.value.data(), text, length);
        break;
    }
    default:
        break;
    }
}
