#pragma once

// What CCore::ExitGame leaves behind, for the core's tests and the script function's.

#include "core/Core.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

// Expects the window's own procedure back and a quit message in the queue, which is emptied;
// then gives the window the core's procedure again for the tests that follow.
inline void ExpectGameExited(HWND window)
{
    EXPECT_EQ(GetWindowLongPtrA(window, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(CCore::GetSavedWindowProc()));
    MSG message{};
    bool quit = false;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        quit = quit || message.message == WM_QUIT;
    EXPECT_TRUE(quit);
    SetWindowLongPtrA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CCore::WindowProc));
}
