/*
 * Keeps one table of key states for the whole process, which NoteKey changes and GetKeyboardState
 * copies out. ToAscii works from the states its caller passes, not from that table, so a character
 * reflects the moment of the copy. Scan codes come from the KeyCodes table, and the layout
 * language is a separate value that has no effect on the characters.
 */
#include "platform/win32/Keyboard.h"

#include "platform/win32/KeyCodes.h"
#include "platform/win32/WindowState.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

std::array<BYTE, 256>& KeyStates()
{
    static std::array<BYTE, 256> states{};
    return states;
}

void SetKey(BYTE virtualKey, bool down)
{
    BYTE& state = KeyStates()[virtualKey];
    // The toggle bit flips only on the change from up to down, so a repeated press leaves it
    // alone. From 0x00 a press gives 0x81, the release 0x01, the next press 0x80 and its release
    // 0x00.
    if (down && !(state & 0x80))
        state ^= 0x01;
    state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
}

bool IsDown(const BYTE* states, BYTE key) { return (states[key] & 0x80) != 0; }

// United States layout: the unshifted and shifted characters of the keys that have one.
struct CharacterKey {
    BYTE virtualKey;
    char plain;
    char shifted;
};

constexpr CharacterKey CharacterKeys[] = {
    {'0', '0', ')'},      {'1', '1', '!'},         {'2', '2', '@'},       {'3', '3', '#'},      {'4', '4', '$'},
    {'5', '5', '%'},      {'6', '6', '^'},         {'7', '7', '&'},       {'8', '8', '*'},      {'9', '9', '('},
    {VK_SPACE, ' ', ' '}, {VK_RETURN, '\r', '\r'}, {VK_BACK, '\b', '\b'}, {VK_TAB, '\t', '\t'}, {VK_ESCAPE, 0x1B, 0x1B},
    {0xBA, ';', ':'},     {0xBB, '=', '+'},        {0xBC, ',', '<'},      {0xBD, '-', '_'},     {0xBE, '.', '>'},
    {0xBF, '/', '?'},     {0xC0, '`', '~'},        {0xDB, '[', '{'},      {0xDC, '\\', '|'},    {0xDD, ']', '}'},
    {0xDE, '\'', '"'},    {0x60, '0', '0'},        {0x61, '1', '1'},      {0x62, '2', '2'},     {0x63, '3', '3'},
    {0x64, '4', '4'},     {0x65, '5', '5'},        {0x66, '6', '6'},      {0x67, '7', '7'},     {0x68, '8', '8'},
    {0x69, '9', '9'},     {0x6A, '*', '*'},        {0x6B, '+', '+'},      {0x6D, '-', '-'},     {0x6E, '.', '.'},
    {0x6F, '/', '/'},
};

} // namespace

// A modifier sets two entries, such as 0x10 and 0xA1 for the right shift, so a reader may ask for
// either; a sidedKey of 0 means there is no second one.
void Win32Detail::NoteKey(BYTE virtualKey, BYTE sidedKey, bool down)
{
    SetKey(virtualKey, down);
    if (sidedKey)
        SetKey(sidedKey, down);
}

BOOL GetKeyboardState(BYTE* state)
{
    if (!state)
        return FALSE;
    std::memcpy(state, KeyStates().data(), KeyStates().size());
    return TRUE;
}

int ToAscii(UINT virtualKey, UINT, const BYTE* keyState, WORD* character, UINT)
{
    if (!keyState || !character || virtualKey > 0xFF)
        return 0;
    bool shift = IsDown(keyState, VK_SHIFT);
    bool control = IsDown(keyState, VK_CONTROL);
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Shift and Caps Lock cancel each other out. Control overrides both: 'C' then gives 3,
        // otherwise 67 or 99.
        bool upper = shift != ((keyState[VK_CAPITAL] & 0x01) != 0);
        *character = static_cast<WORD>(control ? virtualKey - 'A' + 1 : (upper ? virtualKey : virtualKey + 32));
        return 1;
    }
    for (const CharacterKey& key : CharacterKeys) {
        if (key.virtualKey != virtualKey)
            continue;
        *character = static_cast<BYTE>(shift ? key.shifted : key.plain);
        return 1;
    }
    return 0;
}

UINT MapVirtualKeyA(UINT code, UINT mapType)
{
    if (mapType != MAPVK_VK_TO_VSC || code > 0xFF)
        return 0;
    const KeyCode* key = FindKeyByVirtualKey(static_cast<BYTE>(code));
    // The extended bit is dropped, so right control (0x9D) answers 0x1D, the same as the left.
    return key ? key->scanCode & 0x7F : 0;
}

namespace {
WORD g_layoutLanguage = 0x040C;
} // namespace

void SetKeyboardLayoutLanguage(WORD language) { g_layoutLanguage = language; }

// With the default language the handle is 0x040C040C.
HKL GetKeyboardLayout(DWORD threadId)
{
    (void)threadId;
    // Windows repeats the language in the device word above it.
    const std::uintptr_t layout = (std::uintptr_t(g_layoutLanguage) << 16) | g_layoutLanguage;
    return reinterpret_cast<HKL>(layout);
}
