/*
 * Ties together three codes for a key: SDL's scancode, the Windows virtual key and the scan code
 * that DirectInput also uses. One constant table holds a row for each key; both lookups walk it
 * from the top and hand back a pointer to the row, where the caller reads the other codes.
 * MapVirtualKeyA in Keyboard.cpp enters it by virtual key to get a scan code. Since some keys
 * share a virtual key, the order of the rows decides which of them that lookup finds. Nothing here
 * changes at run time, so no call has to come before another.
 */
#include "platform/win32/KeyCodes.h"

#include <SDL.h>

#include <array>

namespace {

// The rows run in rising scan code. That puts the left modifiers above the right ones (0x2A before
// 0x36 for shift), Return above the keypad's Enter and the backslash above INTERNATIONAL3, so a
// search for a virtual key they share gives the former; a new row must not upset this. The array's
// length is deduced from the list, which needs each row spelled out as a KeyCode. Letters are
// written as capitals because their virtual keys equal those ASCII codes.
constexpr std::array Keys = {
    KeyCode{SDL_SCANCODE_ESCAPE, 0x1B, 0, 0x01},
    KeyCode{SDL_SCANCODE_1, 0x31, 0, 0x02},
    KeyCode{SDL_SCANCODE_2, 0x32, 0, 0x03},
    KeyCode{SDL_SCANCODE_3, 0x33, 0, 0x04},
    KeyCode{SDL_SCANCODE_4, 0x34, 0, 0x05},
    KeyCode{SDL_SCANCODE_5, 0x35, 0, 0x06},
    KeyCode{SDL_SCANCODE_6, 0x36, 0, 0x07},
    KeyCode{SDL_SCANCODE_7, 0x37, 0, 0x08},
    KeyCode{SDL_SCANCODE_8, 0x38, 0, 0x09},
    KeyCode{SDL_SCANCODE_9, 0x39, 0, 0x0A},
    KeyCode{SDL_SCANCODE_0, 0x30, 0, 0x0B},
    KeyCode{SDL_SCANCODE_MINUS, 0xBD, 0, 0x0C},
    KeyCode{SDL_SCANCODE_EQUALS, 0xBB, 0, 0x0D},
    KeyCode{SDL_SCANCODE_BACKSPACE, 0x08, 0, 0x0E},
    KeyCode{SDL_SCANCODE_TAB, 0x09, 0, 0x0F},
    KeyCode{SDL_SCANCODE_Q, 'Q', 0, 0x10},
    KeyCode{SDL_SCANCODE_W, 'W', 0, 0x11},
    KeyCode{SDL_SCANCODE_E, 'E', 0, 0x12},
    KeyCode{SDL_SCANCODE_R, 'R', 0, 0x13},
    KeyCode{SDL_SCANCODE_T, 'T', 0, 0x14},
    KeyCode{SDL_SCANCODE_Y, 'Y', 0, 0x15},
    KeyCode{SDL_SCANCODE_U, 'U', 0, 0x16},
    KeyCode{SDL_SCANCODE_I, 'I', 0, 0x17},
    KeyCode{SDL_SCANCODE_O, 'O', 0, 0x18},
    KeyCode{SDL_SCANCODE_P, 'P', 0, 0x19},
    KeyCode{SDL_SCANCODE_LEFTBRACKET, 0xDB, 0, 0x1A},
    KeyCode{SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0, 0x1B},
    KeyCode{SDL_SCANCODE_RETURN, 0x0D, 0, 0x1C},
    KeyCode{SDL_SCANCODE_LCTRL, 0x11, 0xA2, 0x1D},
    KeyCode{SDL_SCANCODE_A, 'A', 0, 0x1E},
    KeyCode{SDL_SCANCODE_S, 'S', 0, 0x1F},
    KeyCode{SDL_SCANCODE_D, 'D', 0, 0x20},
    KeyCode{SDL_SCANCODE_F, 'F', 0, 0x21},
    KeyCode{SDL_SCANCODE_G, 'G', 0, 0x22},
    KeyCode{SDL_SCANCODE_H, 'H', 0, 0x23},
    KeyCode{SDL_SCANCODE_J, 'J', 0, 0x24},
    KeyCode{SDL_SCANCODE_K, 'K', 0, 0x25},
    KeyCode{SDL_SCANCODE_L, 'L', 0, 0x26},
    KeyCode{SDL_SCANCODE_SEMICOLON, 0xBA, 0, 0x27},
    KeyCode{SDL_SCANCODE_APOSTROPHE, 0xDE, 0, 0x28},
    KeyCode{SDL_SCANCODE_GRAVE, 0xC0, 0, 0x29},
    KeyCode{SDL_SCANCODE_LSHIFT, 0x10, 0xA0, 0x2A},
    KeyCode{SDL_SCANCODE_BACKSLASH, 0xDC, 0, 0x2B},
    KeyCode{SDL_SCANCODE_Z, 'Z', 0, 0x2C},
    KeyCode{SDL_SCANCODE_X, 'X', 0, 0x2D},
    KeyCode{SDL_SCANCODE_C, 'C', 0, 0x2E},
    KeyCode{SDL_SCANCODE_V, 'V', 0, 0x2F},
    KeyCode{SDL_SCANCODE_B, 'B', 0, 0x30},
    KeyCode{SDL_SCANCODE_N, 'N', 0, 0x31},
    KeyCode{SDL_SCANCODE_M, 'M', 0, 0x32},
    KeyCode{SDL_SCANCODE_COMMA, 0xBC, 0, 0x33},
    KeyCode{SDL_SCANCODE_PERIOD, 0xBE, 0, 0x34},
    KeyCode{SDL_SCANCODE_SLASH, 0xBF, 0, 0x35},
    KeyCode{SDL_SCANCODE_RSHIFT, 0x10, 0xA1, 0x36},
    KeyCode{SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0, 0x37},
    KeyCode{SDL_SCANCODE_LALT, 0x12, 0xA4, 0x38},
    KeyCode{SDL_SCANCODE_SPACE, 0x20, 0, 0x39},
    KeyCode{SDL_SCANCODE_CAPSLOCK, 0x14, 0, 0x3A},
    KeyCode{SDL_SCANCODE_F1, 0x70, 0, 0x3B},
    KeyCode{SDL_SCANCODE_F2, 0x71, 0, 0x3C},
    KeyCode{SDL_SCANCODE_F3, 0x72, 0, 0x3D},
    KeyCode{SDL_SCANCODE_F4, 0x73, 0, 0x3E},
    KeyCode{SDL_SCANCODE_F5, 0x74, 0, 0x3F},
    KeyCode{SDL_SCANCODE_F6, 0x75, 0, 0x40},
    KeyCode{SDL_SCANCODE_F7, 0x76, 0, 0x41},
    KeyCode{SDL_SCANCODE_F8, 0x77, 0, 0x42},
    KeyCode{SDL_SCANCODE_F9, 0x78, 0, 0x43},
    KeyCode{SDL_SCANCODE_F10, 0x79, 0, 0x44},
    KeyCode{SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0, 0x45},
    KeyCode{SDL_SCANCODE_SCROLLLOCK, 0x91, 0, 0x46},
    KeyCode{SDL_SCANCODE_KP_7, 0x67, 0, 0x47},
    KeyCode{SDL_SCANCODE_KP_8, 0x68, 0, 0x48},
    KeyCode{SDL_SCANCODE_KP_9, 0x69, 0, 0x49},
    KeyCode{SDL_SCANCODE_KP_MINUS, 0x6D, 0, 0x4A},
    KeyCode{SDL_SCANCODE_KP_4, 0x64, 0, 0x4B},
    KeyCode{SDL_SCANCODE_KP_5, 0x65, 0, 0x4C},
    KeyCode{SDL_SCANCODE_KP_6, 0x66, 0, 0x4D},
    KeyCode{SDL_SCANCODE_KP_PLUS, 0x6B, 0, 0x4E},
    KeyCode{SDL_SCANCODE_KP_1, 0x61, 0, 0x4F},
    KeyCode{SDL_SCANCODE_KP_2, 0x62, 0, 0x50},
    KeyCode{SDL_SCANCODE_KP_3, 0x63, 0, 0x51},
    KeyCode{SDL_SCANCODE_KP_0, 0x60, 0, 0x52},
    KeyCode{SDL_SCANCODE_KP_PERIOD, 0x6E, 0, 0x53},
    KeyCode{SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0, 0x56},
    KeyCode{SDL_SCANCODE_F11, 0x7A, 0, 0x57},
    KeyCode{SDL_SCANCODE_F12, 0x7B, 0, 0x58},
    KeyCode{SDL_SCANCODE_F13, 0x7C, 0, 0x64},
    KeyCode{SDL_SCANCODE_F14, 0x7D, 0, 0x65},
    KeyCode{SDL_SCANCODE_F15, 0x7E, 0, 0x66},
    KeyCode{SDL_SCANCODE_INTERNATIONAL2, 0x15, 0, 0x70},
    KeyCode{SDL_SCANCODE_INTERNATIONAL1, 0xC1, 0, 0x73},
    KeyCode{SDL_SCANCODE_INTERNATIONAL4, 0x1C, 0, 0x79},
    KeyCode{SDL_SCANCODE_INTERNATIONAL5, 0x1D, 0, 0x7B},
    KeyCode{SDL_SCANCODE_INTERNATIONAL3, 0xDC, 0, 0x7D},
    KeyCode{SDL_SCANCODE_KP_EQUALS, 0x92, 0, 0x8D},
    KeyCode{SDL_SCANCODE_STOP, 0, 0, 0x95},
    KeyCode{SDL_SCANCODE_KP_ENTER, 0x0D, 0, 0x9C},
    KeyCode{SDL_SCANCODE_RCTRL, 0x11, 0xA3, 0x9D},
    KeyCode{SDL_SCANCODE_KP_COMMA, 0xC2, 0, 0xB3},
    KeyCode{SDL_SCANCODE_KP_DIVIDE, 0x6F, 0, 0xB5},
    KeyCode{SDL_SCANCODE_PRINTSCREEN, 0x2C, 0, 0xB7},
    KeyCode{SDL_SCANCODE_RALT, 0x12, 0xA5, 0xB8},
    KeyCode{SDL_SCANCODE_PAUSE, 0x13, 0, 0xC5},
    KeyCode{SDL_SCANCODE_HOME, 0x24, 0, 0xC7},
    KeyCode{SDL_SCANCODE_UP, 0x26, 0, 0xC8},
    KeyCode{SDL_SCANCODE_PAGEUP, 0x21, 0, 0xC9},
    KeyCode{SDL_SCANCODE_LEFT, 0x25, 0, 0xCB},
    KeyCode{SDL_SCANCODE_RIGHT, 0x27, 0, 0xCD},
    KeyCode{SDL_SCANCODE_END, 0x23, 0, 0xCF},
    KeyCode{SDL_SCANCODE_DOWN, 0x28, 0, 0xD0},
    KeyCode{SDL_SCANCODE_PAGEDOWN, 0x22, 0, 0xD1},
    KeyCode{SDL_SCANCODE_INSERT, 0x2D, 0, 0xD2},
    KeyCode{SDL_SCANCODE_DELETE, 0x2E, 0, 0xD3},
    KeyCode{SDL_SCANCODE_LGUI, 0x5B, 0, 0xDB},
    KeyCode{SDL_SCANCODE_RGUI, 0x5C, 0, 0xDC},
    KeyCode{SDL_SCANCODE_APPLICATION, 0x5D, 0, 0xDD},
};

} // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed. The caller has to test for null before reading a field.
const KeyCode* FindKeyBySDLScancode(int scancode)
{
    // No scancode occurs in two rows, so the first match is the only one.
    for (const KeyCode& key : Keys)
        if (key.sdlScancode == scancode)
            return &key;
    return nullptr;
}

// Both virtual keys of a row are compared: 0x10 stops at the left shift (scan code 0x2A), while
// 0xA1 passes it by and stops at the right shift (0x36).
const KeyCode* FindKeyByVirtualKey(BYTE virtualKey)
{
    // Zero means "none" in both columns. Without this test it would match the empty sidedKey of
    // the first row and return Escape.
    if (virtualKey == 0)
        return nullptr;
    for (const KeyCode& key : Keys)
        if (key.virtualKey == virtualKey || key.sidedKey == virtualKey)
            return &key;
    return nullptr;
}
