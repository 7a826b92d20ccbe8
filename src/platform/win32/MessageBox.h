#pragma once

#include "platform/win32/Types.h"

// Message box buttons, icon and answers, with the values of the real interface.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Shows a modal message box through SDL when its video subsystem runs on a real display;
// otherwise writes one line to standard error and answers IDOK. The owner is ignored.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
