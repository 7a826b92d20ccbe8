#pragma once

// Display mode changes (user32's ChangeDisplaySettingsA). The desktop's own mode is the only
// one offered: the program never changes the user's display, as it never touches the desktop's
// mixer, so a request for another size is refused and the caller keeps the desktop.

#include "platform/gdi/WinSpool.h"

constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr DWORD CDS_FULLSCREEN = 0x00000004;

// Null mode: back to the desktop's mode (successful). Otherwise the pixel width and height
// asked (0: as now) must be the screen's own.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);
