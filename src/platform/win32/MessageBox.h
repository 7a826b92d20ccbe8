#pragma once

#include "platform/win32/Types.h"

// Message box buttons, icon and answers, with the values of the real interface.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;

// Shows a modal message box through SDL when its video subsystem runs on a real display.
// Headless it writes one line to standard error and answers Cancel for a box with a Cancel
// button (OK and Cancel, Retry and Cancel), else OK: nobody there can act on what a box
// asks (insert a volume, start a program), so no box nobody sees holds the program in a
// loop. The owner is ignored.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Answers every box in place of the user while set (null goes back to the real boxes).
using MessageBoxAnswer = int (*)(LPCSTR text, LPCSTR caption, UINT type, void* context);
void SetMessageBoxAnswer(MessageBoxAnswer answer, void* context);
