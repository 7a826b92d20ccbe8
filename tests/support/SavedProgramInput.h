#pragma once

// The program-wide input that a test's own window takes over: the keyboard and mouse blocks,
// the DirectInput interface and devices, and the foreground window with the process's
// activation. Set aside when made, with the process in the background and the blocks at rest
// (as a program is before its first window), and put back when destroyed, after the test's
// window is gone: the shared display's window, made by an earlier test of the process, then
// reads its own devices again, in front.

#include "display/input/DirectInput.h"
#include "display/input/Input.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowState.h"

#include <utility>

class SavedProgramInput {
public:
    SavedProgramInput()
        : m_keyboard(std::exchange(g_keyboard, KeyboardBlock{})), m_mouse(std::exchange(g_mouse, MouseBlock{})),
          m_keyboardDevice(Take(g_keyboardDevice)), m_mouseDevice(Take(g_mouseDevice)),
          m_interface(CDirectInput::GetInterface() != nullptr), m_foreground(GetForegroundWindow()),
          m_active(Win32Detail::IsApplicationActive())
    {
        // A second window's creation would make an interface over this one's.
        CDirectInput::Shutdown();
        Win32Detail::SetApplicationActive(false);
    }
    ~SavedProgramInput()
    {
        if (m_interface)
            CDirectInput::Initialize();
        g_keyboardDevice.Adopt(m_keyboardDevice);
        g_mouseDevice.Adopt(m_mouseDevice);
        g_keyboard = std::move(m_keyboard);
        g_mouse = std::move(m_mouse);
        if (m_foreground != nullptr && IsWindow(m_foreground))
            SetForegroundWindow(m_foreground);
        else
            Win32Detail::SetApplicationActive(m_active);
    }
    SavedProgramInput(const SavedProgramInput&) = delete;
    SavedProgramInput& operator=(const SavedProgramInput&) = delete;

private:
    // The holder's device with a reference of ours, the holder left empty.
    static IDirectInputDevice8A* Take(CDirectInputDevice& holder)
    {
        IDirectInputDevice8A* device = holder.Get();
        if (device != nullptr)
            device->AddRef();
        holder.Release();
        return device;
    }

    KeyboardBlock m_keyboard;
    MouseBlock m_mouse;
    IDirectInputDevice8A* m_keyboardDevice;
    IDirectInputDevice8A* m_mouseDevice;
    bool m_interface;
    HWND m_foreground;
    bool m_active;
};
