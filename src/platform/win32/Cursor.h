#pragma once

// Cursor and icon handles and the cursor's visibility, over SDL's cursor.

#include "platform/win32/Types.h"

inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(id)); }
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCEA(32512);
inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCEA(32512);

// The system cursors and icons (a null instance): a distinct handle per resource id, never
// freed. The program's own icon of resource id n is the picture "Icon<n>.bmp" beside the
// executable, loaded once and never freed; null when there is no such picture.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

// Moves the display counter by one; the cursor shows while it is 0 or more. Returns it.
int ShowCursor(BOOL show);
// A null cursor hides the pointer over the window; returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);

// Puts the cursor at that place of the screen. The platform's pointer itself is not moved: an
// absolute pointer's next motion is measured from this place, so that the cursor comes back
// under it, as a relative pointer's next motion moves the cursor on from here.
BOOL SetCursorPos(int x, int y);

namespace Win32Detail {
// Where SetCursorPos last put the cursor, in screen pixels, and how many times it has, so that
// a reader can tell a new placement from one it has seen.
struct CursorPlacement {
    POINT place{};
    DWORD count = 0;
};
CursorPlacement GetCursorPlacement();
} // namespace Win32Detail
