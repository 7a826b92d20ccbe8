#pragma once

// The user32 window services the engine calls, over SDL2 windows. A window keeps the
// geometry and styles Windows would give it (frame sizes of our own), and its SDL window
// follows: the client area is the SDL window, a popup covering the screen goes full screen.

#include "platform/win32/Types.h"

struct SDL_Window;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);
constexpr int COLOR_WINDOW = 5;

// Window long indices; non-negative indices address the window extra memory.
constexpr int GWL_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// Class long indices of SetClassLongPtrA.
constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HICON = -14;
constexpr int GCLP_HICONSM = -34;

// SetWindowPos.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2));
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Classes: registered per (instance, name); the name is compared without regard to case.
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* description);
// Returns a non-zero atom, or 0 when the class exists already or the description is invalid.
WORD RegisterClassA(const WNDCLASSA* description);

// Creates the window hidden unless WS_VISIBLE is given; sends no creation messages.
// Returns null when the class is unknown or no SDL window can be made. A WS_CHILD window needs
// its parent: it is placed in the parent's client area (x and y from its top-left corner) and
// moves with it, has no SDL window of its own (it shows in the frames presented into its
// parent, ChildWindowFrames.h), and shows black until something is drawn into it through GDI;
// its parent's destruction destroys it first.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_ACTIVATEAPP (FALSE) when the window was the foreground one, then WM_DESTROY, then
// frees it. Handles are never reused, so a stale handle is simply refused.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// The parent of a child window; null for any other.
HWND GetParent(HWND window);
// Copies the window's class name (cut to size - 1 characters) and returns its length; 0 for an
// unknown window.
int GetClassNameA(HWND window, LPSTR name, int size);

// Told by DestroyWindow after WM_DESTROY and before the window's SDL window is freed, so that
// a layer drawing into that window lets go first of what it made on it.
using WindowDestroyHook = void (*)(HWND window, void* context);
// The same hook and context registered twice are kept once.
void AddWindowDestroyHook(WindowDestroyHook hook, void* context);
void RemoveWindowDestroyHook(WindowDestroyHook hook, void* context);

// Styles, the window procedure and 32-bit slots of the extra memory. 0 for a bad index.
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
// Pointer-sized slots of the extra memory (and GWL_WNDPROC, GWLP_HINSTANCE: the instance of the
// window's class), as on 64-bit Windows.
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);

// Sets the cursor or an icon of the window's class and returns the previous one; 0 for any
// other index or an unknown window. A new large icon shows on every window of the class.
ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value);

// Grows a client rectangle into the window rectangle of that style.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
// Our windows never have a menu.
HMENU GetMenu(HWND window);
// Moves and sizes the window (a child in its parent's client coordinates); sends WM_MOVE and
// WM_SIZE when they change.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);

// Activating commands make the window the foreground one (WM_ACTIVATEAPP when the
// application was inactive); minimising sends WM_SIZE with SIZE_MINIMIZED.
// Returns whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
// Sends WM_PAINT to a visible window.
BOOL UpdateWindow(HWND window);
// Returns the previous focus window.
HWND SetFocus(HWND window);
HWND GetFocus();
// Makes the window the foreground one; the application becomes active (WM_ACTIVATEAPP).
BOOL SetForegroundWindow(HWND window);
// Null while the application is not the active one.
HWND GetForegroundWindow();
BOOL SetWindowTextA(HWND window, LPCSTR text);

// WM_SETCURSOR sets the class cursor; WM_CLOSE destroys the window; SC_CLOSE closes it.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The SDL window behind a window handle, for the layers that present into it; null if none.
SDL_Window* GetSDLWindow(HWND window);
// The window handle of an SDL window id, or null.
HWND GetWindowFromSDLWindowId(std::uint32_t id);
