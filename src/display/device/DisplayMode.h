#pragma once

// The display-mode record given to the display module, the window and the device.

#include "platform/win32/Types.h"

constexpr DWORD DisplayFullscreen = 0x1;

struct CDisplayMode {
    DWORD flags = 0; // bit 0: full screen
    DWORD width = 0;
    DWORD height = 0;
    DWORD refreshRate = 0;  // Hz, 0 for the default
    DWORD verticalSync = 1; // 1: wait for the vertical blank
    DWORD backBufferCount = 1;
    DWORD displayFormat = 0; // pixel-format id
    DWORD depthFormat = 0;   // pixel-format id
};
