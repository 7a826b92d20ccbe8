#pragma once

// How the keys of an SDL keyboard appear to a Windows program: the virtual key of their key
// messages and their set-1 scan code, with 0x80 added for the extended keys (so that the
// value is also the DirectInput key code).

#include "platform/win32/Types.h"

struct KeyCode {
    int sdlScancode;
    BYTE virtualKey; // 0: the key sends no key message
    BYTE sidedKey;   // the left or right virtual key of a modifier, else 0
    BYTE scanCode;   // DirectInput code; bit 0x80 marks an extended key
};

// The entry of an SDL scancode, or null for keys Windows keyboards do not have.
const KeyCode* FindKeyBySDLScancode(int scancode);
// The first entry giving that virtual key, or null.
const KeyCode* FindKeyByVirtualKey(BYTE virtualKey);
