#pragma once

// A window of the user32 layer whose procedure records every message it gets, for the tests
// of the window and input layers.

#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"

#include <SDL.h>

#include <string>
#include <vector>

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingWindow {
public:
    explicit RecordingWindow(DWORD style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX)
    {
        WNDCLASSA description{};
        description.lpfnWndProc = &RecordingWindow::Procedure;
        description.cbWndExtra = 8;
        description.lpszClassName = "Recording";
        RegisterClassA(&description); // fails harmlessly when an earlier test registered it
        handle = CreateWindowExA(WS_EX_APPWINDOW, "Recording", "Recording", style, 10, 20, 320, 240, nullptr, nullptr,
                                 nullptr, nullptr);
        Messages().clear();
    }

    ~RecordingWindow()
    {
        if (IsWindow(handle))
            DestroyWindow(handle);
        // Leave nothing queued for the next test.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            ;
        Messages().clear();
    }

    static std::vector<RecordedMessage>& Messages()
    {
        static std::vector<RecordedMessage> messages;
        return messages;
    }

    // Pumps every waiting message through the procedure; returns false once WM_QUIT came.
    static bool Pump(int* quitCode = nullptr)
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!GetMessageA(&message, nullptr, 0, 0)) {
                if (quitCode)
                    *quitCode = static_cast<int>(message.wParam);
                return false;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return true;
    }

    Uint32 SDLWindowId() const { return SDL_GetWindowID(GetSDLWindow(handle)); }

    HWND handle = nullptr;

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        Messages().push_back(RecordedMessage{message, wParam, lParam});
        return DefWindowProcA(window, message, wParam, lParam);
    }
};
