/*
 * Ties engine key codes to names and to two kinds of device code, all from one table whose order
 * defines the engine codes. The pair lists are cut from that table at compile time, and
 * SetKeyTranslation writes a list into g_keyboard together with a character function. KeyToAscii
 * then calls whichever function was installed last. The name lookups read the tables directly and
 * do not depend on the installed translation.
 */
#include "display/input/KeyTable.h"

#include "platform/win32/Keyboard.h"

#include <array>
#include <cstring>

namespace {

// The engine code is not stored: it is the row's position plus one, so inserting a row renumbers
// the keys after it. The last three rows repeat the scan codes of the left control, alt and shift
// keys.
struct KeyEntry {
    const char* name;
    BYTE directInput;
    BYTE virtualKey;
};

// Engine codes 1 to 123 in order.
constexpr std::array<KeyEntry, KeyCodeCount> Keys = {{
    {"escape", 0x01, 0x1B},
    {"one", 0x02, 0x31},
    {"two", 0x03, 0x32},
    {"three", 0x04, 0x33},
    {"four", 0x05, 0x34},
    {"five", 0x06, 0x35},
    {"six", 0x07, 0x36},
    {"seven", 0x08, 0x37},
    {"eight", 0x09, 0x38},
    {"nine", 0x0A, 0x39},
    {"zero", 0x0B, 0x30},
    {"minus", 0x0C, 0xFF},
    {"equals", 0x0D, 0xFF},
    {"backspace", 0x0E, 0x08},
    {"tab", 0x0F, 0x09},
    {"q", 0x10, 0x51},
    {"w", 0x11, 0x57},
    {"e", 0x12, 0x45},
    {"r", 0x13, 0x52},
    {"t", 0x14, 0x54},
    {"y", 0x15, 0x59},
    {"u", 0x16, 0x55},
    {"i", 0x17, 0x49},
    {"o", 0x18, 0x4F},
    {"p", 0x19, 0x50},
    {"leftBracket", 0x1A, 0xFF},
    {"rightBracket", 0x1B, 0xFF},
    {"enter", 0x1C, 0x0D},
    {"leftControl", 0x1D, 0xA2},
    {"a", 0x1E, 0x41},
    {"s", 0x1F, 0x53},
    {"d", 0x20, 0x44},
    {"f", 0x21, 0x46},
    {"g", 0x22, 0x47},
    {"h", 0x23, 0x48},
    {"j", 0x24, 0x4A},
    {"k", 0x25, 0x4B},
    {"l", 0x26, 0x4C},
    {"semicolon", 0x27, 0xFF},
    {"apostrophe", 0x28, 0xFF},
    {"grave", 0x29, 0xFF},
    {"leftShift", 0x2A, 0xA0},
    {"backslash", 0x2B, 0xFF},
    {"z", 0x2C, 0x5A},
    {"x", 0x2D, 0x58},
    {"c", 0x2E, 0x43},
    {"v", 0x2F, 0x56},
    {"b", 0x30, 0x42},
    {"n", 0x31, 0x4E},
    {"m", 0x32, 0x4D},
    {"comma", 0x33, 0xFF},
    {"period", 0x34, 0xFF},
    {"slash", 0x35, 0xFF},
    {"rightShift", 0x36, 0xA1},
    {"numpadMultiply", 0x37, 0x6A},
    {"leftAlt", 0x38, 0xA4},
    {"space", 0x39, 0x20},
    {"capital", 0x3A, 0x14},
    {"f1", 0x3B, 0x70},
    {"f2", 0x3C, 0x71},
    {"f3", 0x3D, 0x72},
    {"f4", 0x3E, 0x73},
    {"f5", 0x3F, 0x74},
    {"f6", 0x40, 0x75},
    {"f7", 0x41, 0x76},
    {"f8", 0x42, 0x77},
    {"f9", 0x43, 0x78},
    {"f10", 0x44, 0x79},
    {"numLock", 0x45, 0x90},
    {"scrollLock", 0x46, 0x91},
    {"numpadSeven", 0x47, 0x67},
    {"numpadEight", 0x48, 0x68},
    {"numpadNine", 0x49, 0x69},
    {"numpadSubtract", 0x4A, 0x6D},
    {"numpadFour", 0x4B, 0x64},
    {"numpadFive", 0x4C, 0x65},
    {"numpadSix", 0x4D, 0x66},
    {"numpadAdd", 0x4E, 0x6B},
    {"numpadOne", 0x4F, 0x61},
    {"numpadTwo", 0x50, 0x62},
    {"numpadThree", 0x51, 0x63},
    {"numpadZero", 0x52, 0x60},
    {"numpadDecimal", 0x53, 0x6E},
    {"f11", 0x57, 0x7A},
    {"f12", 0x58, 0x7B},
    {"f13", 0x64, 0x7C},
    {"f14", 0x65, 0x7D},
    {"f15", 0x66, 0x7E},
    {"kana", 0x70, 0xFF},
    {"convert", 0x79, 0xFF},
    {"noConvert", 0x7B, 0xFF},
    {"yen", 0x7D, 0xFF},
    {"numpadEquals", 0x8D, 0xFF},
    {"circumflex", 0x90, 0xFF},
    {"at", 0x91, 0xFF},
    {"colon", 0x92, 0xFF},
    {"underline", 0x93, 0xFF},
    {"kanji", 0x94, 0xFF},
    {"stop", 0x95, 0xFF},
    {"ax", 0x96, 0xFF},
    {"unlabeled", 0x97, 0xFF},
    {"numpadEnter", 0x9C, 0x6C},
    {"rightControl", 0x9D, 0xA3},
    {"numpadComma", 0xB3, 0x6E},
    {"numpadDivide", 0xB5, 0x6F},
    {"sysrq", 0xB7, 0xFF},
    {"rightAlt", 0xB8, 0xA5},
    {"home", 0xC7, 0x24},
    {"up", 0xC8, 0x26},
    {"pageUp", 0xC9, 0x21},
    {"left", 0xCB, 0x25},
    {"right", 0xCD, 0x27},
    {"end", 0xCF, 0x23},
    {"down", 0xD0, 0x28},
    {"pageDown", 0xD1, 0x22},
    {"insert", 0xD2, 0x2D},
    {"erase", 0xD3, 0x2E},
    {"leftWindows", 0xDB, 0x5B},
    {"rightWindows", 0xDC, 0x5C},
    {"appMenu", 0xDD, 0x5D},
    {"control", 0x1D, 0x11},
    {"alt", 0x38, 0x12},
    {"shift", 0x2A, 0x10},
}};

// Column picks which byte of the row becomes the device code, so both lists share one loop. At i =
// 47 the row is "b", which gives {48, 0x30} for DirectInput and {48, 0x42} for virtual keys.
template <BYTE KeyEntry::*Column>
constexpr std::array<KeyTranslationPair, KeyCodeCount> MakePairs()
{
    std::array<KeyTranslationPair, KeyCodeCount> pairs{};
    for (DWORD i = 0; i < KeyCodeCount; ++i)
        pairs[i] = KeyTranslationPair{i + 1, Keys[i].*Column};
    return pairs;
}

constexpr auto DirectInputPairs = MakePairs<&KeyEntry::directInput>();
constexpr auto VirtualKeyPairs = MakePairs<&KeyEntry::virtualKey>();

struct ButtonName {
    DWORD button;
    const char* name;
};

constexpr ButtonName ButtonNames[] = {{1, "left"}, {2, "right"}, {4, "middle"}, {16, "up"}, {32, "down"}};

} // namespace

std::span<const KeyTranslationPair> GetDirectInputKeyPairs() { return DirectInputPairs; }

std::span<const KeyTranslationPair> GetVirtualKeyPairs() { return VirtualKeyPairs; }

void SetKeyTranslation(const KeyTranslationPair* pairs, std::size_t count, KeyCharacterFunction function)
{
    g_keyboard.characterFunction = function;
    // A null list skips only this loop: the function is still installed and the reverse map still
    // rebuilt. The range check keeps the device codes stored here usable as indexes in the next
    // loop.
    for (std::size_t i = 0; pairs && i < count; ++i)
        if (pairs[i].engineCode < KeyboardBlock::CodeCount && pairs[i].deviceCode < KeyboardBlock::CodeCount)
            g_keyboard.deviceCode[pairs[i].engineCode] = pairs[i].deviceCode;
    // With the DirectInput pairs, 0x1D is written first for code 29 (leftControl) and then for 121
    // (control), so it ends as 121. With the virtual keys, the rows marked 0xFF share one slot,
    // which ends as 106 (sysrq).
    for (DWORD code = 0; code <= KeyCodeCount; ++code)
        g_keyboard.engineCode[g_keyboard.deviceCode[code]] = code;
}

int KeyToAscii() { return g_keyboard.characterFunction ? g_keyboard.characterFunction() : 0; }

// Needs lastKey to hold a virtual key, so it belongs with the virtual-key pairs.
int VirtualKeyToAscii()
{
    BYTE state[256];
    GetKeyboardState(state);
    WORD character = 0;
    UINT scanCode = MapVirtualKeyA(g_keyboard.lastKey, MAPVK_VK_TO_VSC);
    // ToAscii returns 1 for exactly one character; 0 means none, 2 means two and a negative value
    // a dead key, and those give 0 here.
    if (ToAscii(g_keyboard.lastKey, scanCode, state, &character, 0) != 1)
        return 0;
    // Drops control characters such as backspace (8) and enter (13).
    return character >= 32 && character <= 255 ? character : 0;
}

int NoKeyCharacter() { return 0; }

const char* GetKeyName(DWORD code)
{
    if (code == 0)
        return "unknown";
    // Code 0 has already returned, so code - 1 cannot wrap; 123 reads the last row, "shift", and
    // 124 gives null.
    return code <= KeyCodeCount ? Keys[code - 1].name : nullptr;
}

// Searches the rows in order and turns the index back into a code: "escape" at index 0 gives 1,
// which leaves 0 free to mean not found. "unknown" has no row, so it gives 0 too and mirrors
// GetKeyName(0).
DWORD GetKeyCode(const char* name)
{
    if (!name)
        return 0;
    for (DWORD i = 0; i < KeyCodeCount; ++i)
        if (std::strcmp(Keys[i].name, name) == 0)
            return i + 1;
    return 0;
}

const char* GetMouseButtonName(DWORD button)
{
    for (const ButtonName& entry : ButtonNames)
        if (entry.button == button)
            return entry.name;
    return nullptr;
}

DWORD GetMouseButtonCode(const char* name)
{
    if (!name)
        return 0;
    for (const ButtonName& entry : ButtonNames)
        if (std::strcmp(entry.name, name) == 0)
            return entry.button;
    return 0;
}
