#pragma once

// Walking the top-level windows and reading their titles, as a program looks for another
// program's window: our own windows first, then those other programs published
// (PeerWindows.h).

#include "platform/win32/Types.h"

constexpr UINT GW_HWNDNEXT = 2;

// The first top-level window; class and title must both be null (no other search is served).
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// With GW_HWNDNEXT the top-level window after this one, null after the last.
HWND GetWindow(HWND window, UINT command);
// Copies at most count - 1 characters of the title and a zero; returns the characters copied.
int GetWindowTextA(HWND window, LPSTR text, int count);
