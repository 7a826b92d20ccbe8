#pragma once

// The global keyboard and mouse blocks that every subsystem reads during a frame, the
// listener interfaces and the event delivery. The window fills them once a pass.

#include "display/surface/ClipRect.h"
#include "foundation/Callback.h"
#include "platform/win32/Types.h"

#include <array>

// Receives key events; nothing in the engine installs one, but the block keeps the slot.
class CKeyboard {
public:
    virtual ~CKeyboard() = default;
    virtual void OnKeyDown(void* argument) { (void)argument; }
    virtual void OnKeyUp(void* argument) { (void)argument; }
};

// Receives mouse events.
class CMouse {
public:
    virtual ~CMouse() = default;
    virtual void OnMouseMove(void* argument) { (void)argument; }
    virtual void OnMouseDown(void* argument) { (void)argument; }
    virtual void OnMouseUp(void* argument) { (void)argument; }
};

// Returns the character of the last key, or 0.
using KeyCharacterFunction = int (*)();

// Device codes index the state arrays; engine codes (1 to 123) index the translation.
struct KeyboardBlock {
    static constexpr std::size_t CodeCount = 512;
    std::array<BYTE, CodeCount> keyState{};    // by device code: 1 while down
    std::array<DWORD, CodeCount> deviceCode{}; // by engine code
    std::array<DWORD, CodeCount> engineCode{}; // by device code
    DWORD lastKey = 0;                         // device code of the last key event
    std::array<BYTE, CodeCount> toggleState{}; // by device code: flipped at each release
    CKeyboard* listener = nullptr;
    KeyCharacterFunction characterFunction = nullptr;
    CCallback::Slot keyDownSlot;
    CCallback::Slot keyUpSlot;
};

// Mouse buttons as the devices report them.
constexpr BYTE MouseButtonLeft = 1;
constexpr BYTE MouseButtonRight = 2;
constexpr BYTE MouseButtonMiddle = 4;
constexpr BYTE MouseButtonFourth = 8;

struct MouseBlock {
    LONG x = 0;
    LONG y = 0;
    LONG wheel = 0; // sum of wheel steps from window messages
    LONG dx = 0;    // movement of the last read
    LONG dy = 0;
    LONG dwheel = 0;  // wheel steps of the last read
    CClipRect clamp;  // bounds of the position, inclusive
    BYTE buttons = 0; // held: MouseButton* bits
    DWORD toggles = 0;
    DWORD lastButton = 0;
    CMouse* listener = nullptr;
    CCallback::Slot moveSlot;
    CCallback::Slot downSlot;
    CCallback::Slot upSlot;
    bool exclusive = true; // the mouse is owned exclusively; nothing clears it
};

extern KeyboardBlock g_keyboard;
extern MouseBlock g_mouse;

// Delivery: the listener first, then the slot's callable. The argument carries nothing;
// handlers read the blocks.
void FireKeyDown();
void FireKeyUp();
void FireMouseMove();
void FireMouseDown();
void FireMouseUp();
