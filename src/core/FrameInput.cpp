/*
 * Keeps one frame's copy of the mouse and keyboard blocks in a single static record. Sample copies
 * g_mouse and g_keyboard, and LatchButtons then makes the flags from the copied button byte, so it
 * has to run after Sample to see the new frame. A key query by name goes through the engine code
 * and the device code to the copied state. MoveMouse and the Play methods write block and copy
 * together to keep them in step, while the recorder's read methods look at the blocks alone.
 */
#include "core/FrameInput.h"

#include "display/input/KeyTable.h"

CFrameInput& CFrameInput::Get()
{
    static CFrameInput input;
    return input;
}

void CFrameInput::Sample()
{
    m_x = g_mouse.x;
    m_y = g_mouse.y;
    m_dx = g_mouse.dx;
    m_dy = g_mouse.dy;
    m_buttonByte = g_mouse.buttons;
    m_keyState = g_keyboard.keyState;
    m_toggleState = g_keyboard.toggleState;
}

void CFrameInput::MoveMouse(LONG x, LONG y)
{
    g_mouse.x = m_x = x;
    g_mouse.y = m_y = y;
}

// ---------------------------------------------------------------------------------------
// Button flags
// ---------------------------------------------------------------------------------------

void CFrameInput::LatchButtons()
{
    // Must come before m_latched is overwritten, and uses it because TakeClick may have cleared
    // m_buttons. With left held for two frames and the click taken in the first, the second still
    // has a previous left, so IsLeftPressed is false.
    m_previous = m_latched;
    m_latched = CMouseButtons{(m_buttonByte & MouseButtonLeft) != 0, (m_buttonByte & MouseButtonRight) != 0,
                              (m_buttonByte & MouseButtonMiddle) != 0};
    m_buttons = m_latched;
}

void CFrameInput::ResetButtons()
{
    m_buttons = CMouseButtons{};
    m_previous = CMouseButtons{};
    m_latched = CMouseButtons{};
}

// ---------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------

bool CFrameInput::IsDeviceKeySet(const std::array<BYTE, KeyboardBlock::CodeCount>& states,
                                 std::uint32_t engineCode) const
{
    // A device code of CodeCount or more would index past the array, so it reads as not set. The
    // engine code itself is not checked and must be a valid index of deviceCode.
    const DWORD device = g_keyboard.deviceCode[engineCode];
    return device < KeyboardBlock::CodeCount && states[device] != 0;
}

bool CFrameInput::IsKeyDown(const char* name) const { return IsDeviceKeySet(m_keyState, GetKeyCode(name)); }

bool CFrameInput::IsEngineKeyDown(std::uint32_t engineCode) const { return IsDeviceKeySet(m_keyState, engineCode); }

bool CFrameInput::IsKeyToggled(const char* name) const { return IsDeviceKeySet(m_toggleState, GetKeyCode(name)); }

// ---------------------------------------------------------------------------------------
// The recorder's side
// ---------------------------------------------------------------------------------------

CFrameInput::CDeviceMouse CFrameInput::ReadDeviceMouse()
{
    return CDeviceMouse{g_mouse.x, g_mouse.y, g_mouse.dx, g_mouse.dy, g_mouse.buttons};
}

BYTE CFrameInput::ReadDeviceKey(DWORD device) { return g_keyboard.keyState[device]; }

DWORD CFrameInput::DeviceCodeOf(std::size_t engineCode)
{
    const DWORD device = g_keyboard.deviceCode[engineCode];
    return device < KeyboardBlock::CodeCount ? device : 0;
}

void CFrameInput::PlayMotion(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy)
{
    g_mouse.x = m_x = x;
    g_mouse.y = m_y = y;
    g_mouse.dx = m_dx = dx;
    g_mouse.dy = m_dy = dy;
}

void CFrameInput::PlayButtons(BYTE buttons) { g_mouse.buttons = m_buttonByte = buttons; }

void CFrameInput::PlayKey(DWORD device, BYTE state)
{
    g_keyboard.keyState[device] = m_keyState[device] = state;
    if (state == 0) {
        // The block holds the toggle and the copy takes its result: from 0, one played release
        // gives 1 and a second gives 0.
        g_keyboard.toggleState[device] ^= 1;
        m_toggleState[device] = g_keyboard.toggleState[device];
    }
}
