#pragma once

// Shared state of the user32 layer's files: the windows, the activation and the queue's
// hooks. Not part of the layer's interface.

#include "platform/win32/Window.h"

struct SDL_Surface;

#include <string>
#include <vector>

namespace Win32Detail {

struct WindowRecord {
    HINSTANCE instance = nullptr; // of the class
    std::string className;
    std::string title;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::vector<BYTE> extra;
    RECT rect{}; // window rectangle, screen coordinates
    bool visible = false;
    bool minimized = false;
    SDL_Window* sdl = nullptr;
    HWND parent = nullptr; // of a WS_CHILD window
};

// Starts SDL's video (and events) once; false when no video driver works.
bool EnsureVideo();

WindowRecord* FindWindowRecord(HWND window);
// The live windows, in creation order.
std::vector<HWND> ListWindows();

// The application's activation as its windows were told it.
bool IsApplicationActive();
// Tells every window (WM_ACTIVATEAPP, sent at once) when the activation changes.
void SetApplicationActive(bool active);
// Foreground window without telling anyone (the SDL focus events' early view of it).
void SetForeground(HWND window);

// The client rectangle of a window rectangle with that style, screen coordinates.
RECT ClientFromWindowRect(const RECT& windowRect, DWORD style);

// The picture of an icon our LoadIconA loaded, or null (the system icons have none).
SDL_Surface* GetIconSurface(HICON icon);

// Key state after a key message; sidedKey is 0 for keys without left and right forms.
void NoteKey(BYTE virtualKey, BYTE sidedKey, bool down);

} // namespace Win32Detail
