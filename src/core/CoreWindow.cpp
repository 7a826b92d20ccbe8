/*
 * Handles messages of the game window, then hands most of them on to the procedure saved in
 * s_savedWindowProc. The static WindowProc finds the core through s_instance and
 * HandleWindowMessage picks the case. Losing the focus saves the game time and regaining it
 * resumes from there, while dropped files are turned into a list of names. Alt+F4 ends the
 * application, and a lost device queues a reset command in m_commands instead of resetting on the
 * spot.
 */
#include "core/Core.h"

#include "display/device/Display.h"
#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "foundation/Application.h"
#include "platform/win32/DropFiles.h"
#include "platform/win32/Messages.h"
#include "script/LuaDebugServer.h"

namespace {

// Counts the terminating null, so a name keeps at most 259 characters.
constexpr UINT DroppedNameSize = 260;

} // namespace

LRESULT CCore::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a core the window keeps its own procedure's behaviour.
    if (!s_instance)
        return CallWindowProcA(s_savedWindowProc, window, message, wParam, lParam);
    return s_instance->HandleWindowMessage(window, message, wParam, lParam);
}

LRESULT CCore::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATEAPP:
        OnActivateApp(wParam != FALSE);
        break;
    case WM_SETCURSOR:
        if (m_fullScreen)
            return 0;
        break;
    case WM_COPYDATA:
        if (CLuaDebugServer* server = CLuaDebugServer::Get())
            server->OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        OnCopyData(wParam, lParam);
        break;
    case WM_SYSCOMMAND:
        // The keyboard does not open the system menu.
        if ((wParam & 0xFFF0) == SC_KEYMENU)
            return 0;
        break;
    case WM_DROPFILES: {
        // The names are read first because DragFinish frees the handle; the saved procedure also
        // gets the message while the handle still exists.
        OnDropFiles(DroppedFiles(wParam));
        const LRESULT result = CallWindowProcA(s_savedWindowProc, window, message, wParam, lParam);
        DragFinish(reinterpret_cast<HDROP>(wParam));
        return result;
    }
    default:
        break;
    }
    return CallWindowProcA(s_savedWindowProc, window, message, wParam, lParam);
}

void CCore::OnActivateApp(bool active)
{
    const double now = Now();
    if (active) {
        m_gameClock.offset = m_savedGameTime;
        m_gameClock.start = now;
        m_windowActive = true;
        return;
    }
    // Time away is not counted: with start 10, offset 5 and the switch away at 30, 25 is saved.
    // Coming back at 100 sets offset 25 and start 100, so the same sum goes on from 25.
    m_savedGameTime = now - m_gameClock.start + m_gameClock.offset;
    m_gameClock.accumulated += now - m_gameClock.start;
    m_windowActive = false;
}

std::vector<std::string> CCore::DroppedFiles(WPARAM drop) const
{
    HDROP files = reinterpret_cast<HDROP>(drop);
    const UINT count = DragQueryFileA(files, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::string> names;
    for (UINT i = 0; i < count; ++i) {
        char name[DroppedNameSize] = "";
        DragQueryFileA(files, i, name, DroppedNameSize);
        names.emplace_back(name);
    }
    return names;
}

void CCore::OnKeyEvent()
{
    const DWORD f4 = g_keyboard.deviceCode[GetKeyCode("f4")];
    const DWORD alt = g_keyboard.deviceCode[GetKeyCode("alt")];
    // The alt code is checked because it indexes keyState; f4 is just compared.
    if (g_keyboard.lastKey == f4 && alt < KeyboardBlock::CodeCount && g_keyboard.keyState[alt])
        CApplication().ExitApplication(0);
}

void CCore::OnDeviceLost()
{
    // Switching to the debugger's client must not tear the scene down and build it again.
    if (!CDisplay::IsActive() && !CLuaDebugServer::Get())
        PostResetDisplay();
}

void CCore::PostResetDisplay() { m_commands.push_back(CCoreCommand{CCoreCommand::ResetDisplay}); }
