#pragma once

// The engine's key codes (1 to 123, 0 "unknown"), their names, and the two translations to
// device codes: DirectInput scan codes and Windows virtual keys.

#include "display/input/Input.h"

#include <span>

struct KeyTranslationPair {
    DWORD engineCode;
    DWORD deviceCode;
};

constexpr DWORD KeyCodeCount = 123;

// The 123 pairs of each input kind, in ascending engine code. Keys without a virtual key
// have 0xFF in the virtual-key table.
std::span<const KeyTranslationPair> GetDirectInputKeyPairs();
std::span<const KeyTranslationPair> GetVirtualKeyPairs();

// Installs a translation into the keyboard block: the device code of each pair's engine code,
// then the reverse map, walking engine codes upwards so that a shared device code maps back
// to the highest engine code. Pairs with codes outside the block are skipped.
void SetKeyTranslation(const KeyTranslationPair* pairs, std::size_t count, KeyCharacterFunction function);

// The character of the last key by the installed function, or 0 without one.
int KeyToAscii();
// The character function of window-message input: the last key through the keyboard layout,
// when it gives a character from 32 to 255.
int VirtualKeyToAscii();
// The character function of DirectInput input: always 0.
int NoKeyCharacter();

// The name of an engine code ("unknown" for 0), or null outside the table.
const char* GetKeyName(DWORD code);
// The engine code of a name (case-sensitive), or 0.
DWORD GetKeyCode(const char* name);

// "left", "right", "middle", "up", "down" for 1, 2, 4, 16, 32; else null.
const char* GetMouseButtonName(DWORD button);
// The reverse, case-sensitive; 0 for other names.
DWORD GetMouseButtonCode(const char* name);
