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
