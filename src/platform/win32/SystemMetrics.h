#pragma once

// Screen size and work area, from SDL's first display.

#include "platform/win32/Types.h"

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// The primary screen's width or height in pixels; 0 for other indices.
int GetSystemMetrics(int index);

constexpr UINT SPI_GETWORKAREA = 0x0030;

// Only SPI_GETWORKAREA (a RECT into data) is answered; other actions return FALSE.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID data, UINT winIni);
