#pragma once

// The input of one frame as everything above the display reads it: the mouse and the keys
// as the display's blocks held them when the core began its frame steps, and the core's
// button flags with their edges. The program's own mouse moves and the recorder's playback
// go through here into the blocks as well, so that the window's next read starts from them
// and later readers of the same frame see them.

#include "display/input/Input.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The mouse buttons held in a frame.
struct CMouseButtons {
    bool left = false;
    bool right = false;
    bool middle = false;
};

class CFrameInput {
public:
    // The one record of the process, as the blocks it is sampled from are one.
    static CFrameInput& Get();

    // Copies the mouse and the keys from the display's blocks; the core calls it once a frame,
    // before its frame steps.
    void Sample();

    // ---- The mouse -------------------------------------------------------------------
    LONG GetX() const { return m_x; }
    LONG GetY() const { return m_y; }
    // The movement of the window's last read (or of a played event).
    LONG GetDx() const { return m_dx; }
    LONG GetDy() const { return m_dy; }
    // The position as fractions of a screen of that size.
    float GetFractionX(unsigned width) const { return static_cast<float>(m_x) / static_cast<float>(width); }
    float GetFractionY(unsigned height) const { return static_cast<float>(m_y) / static_cast<float>(height); }
    // The button byte (MouseButton* bits) as the devices or a playback left it; unlike the
    // flags below, a taken click does not clear it.
    BYTE GetButtonByte() const { return m_buttonByte; }
    // Puts the program's own mouse at (x, y): the display's block and this record.
    void MoveMouse(LONG x, LONG y);

    // ---- The core's button flags -------------------------------------------------------
    // This frame's flags, which a consumer clears to take the click, and the last frame's.
    CMouseButtons& GetButtons() { return m_buttons; }
    CMouseButtons& GetPreviousButtons() { return m_previous; }
    // The game's begin-frame step: the flags sampled last time become the previous ones and
    // this frame's come from the button byte. The previous flags are those sampled, so a
    // click taken last frame is not seen as held.
    void LatchButtons();
    // A new left click: down now and not the frame before.
    bool IsLeftPressed() const { return m_buttons.left && !m_previous.left; }
    // Takes the click: no later reader of the frame sees any button.
    void TakeClick() { m_buttons = CMouseButtons{}; }
    // A new core starts with no button held.
    void ResetButtons();

    // ---- The keys ------------------------------------------------------------------------
    // By engine name or code; a code without a device key is never down.
    bool IsKeyDown(const char* name) const;
    bool IsEngineKeyDown(std::uint32_t engineCode) const;
    // The release toggle of the key: flipped at each release.
    bool IsKeyToggled(const char* name) const;

    // ---- The input recorder's side -------------------------------------------------------
    // The recorder records the devices and plays as they would: it reads the display's
    // blocks as the window's read left them, and what it plays goes to the blocks and here.
    struct CDeviceMouse {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t dx = 0;
        std::int32_t dy = 0;
        BYTE buttons = 0;
    };
    static CDeviceMouse ReadDeviceMouse();
    // The key state of a device code of the keyboard block.
    static BYTE ReadDeviceKey(DWORD device);
    // The device code of an engine code; codes without a key share device code 0, as the
    // key table leaves them.
    static DWORD DeviceCodeOf(std::size_t engineCode);
    void PlayMotion(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy);
    void PlayButtons(BYTE buttons);
    // A played key: its state, and a release flips the toggle as a real one does.
    void PlayKey(DWORD device, BYTE state);

private:
    bool IsDeviceKeySet(const std::array<BYTE, KeyboardBlock::CodeCount>& states, std::uint32_t engineCode) const;

    LONG m_x = 0;
    LONG m_y = 0;
    LONG m_dx = 0;
    LONG m_dy = 0;
    BYTE m_buttonByte = 0;
    CMouseButtons m_buttons;
    CMouseButtons m_previous;
    // The flags as the last latch sampled them, before any consumer cleared them.
    CMouseButtons m_latched;
    std::array<BYTE, KeyboardBlock::CodeCount> m_keyState{};
    std::array<BYTE, KeyboardBlock::CodeCount> m_toggleState{};
};
