#pragma once

// The user32 keyboard: the key state that key messages leave behind, and the character of a
// key on a United States layout.

#include "platform/win32/Types.h"

// Virtual keys the layers name.
constexpr BYTE VK_BACK = 0x08;
constexpr BYTE VK_TAB = 0x09;
constexpr BYTE VK_RETURN = 0x0D;
constexpr BYTE VK_SHIFT = 0x10;
constexpr BYTE VK_CONTROL = 0x11;
constexpr BYTE VK_MENU = 0x12;
constexpr BYTE VK_CAPITAL = 0x14;
constexpr BYTE VK_ESCAPE = 0x1B;
constexpr BYTE VK_SPACE = 0x20;
constexpr BYTE VK_F4 = 0x73;

// Copies the 256 key states: bit 0x80 while down, bit 0x01 toggled at every press.
BOOL GetKeyboardState(BYTE* state);
// Writes the character of the key with those key states; returns 1, or 0 when none.
int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, WORD* character, UINT flags);

constexpr UINT MAPVK_VK_TO_VSC = 0;
// Only MAPVK_VK_TO_VSC is answered: the set-1 scan code of the key, or 0.
UINT MapVirtualKeyA(UINT code, UINT mapType);

// A keyboard layout handle: its low word is the layout's language identifier.
using HKL = void*;
// The language the layout answers for; the program sets it from its language choice, since
// the host's keyboard says nothing of the game's language. French (0x040C) until set.
void SetKeyboardLayoutLanguage(WORD language);
// The layout of the thread (only the calling thread, 0, is answered).
HKL GetKeyboardLayout(DWORD threadId);
