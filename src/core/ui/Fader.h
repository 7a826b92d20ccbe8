#pragma once

#include <cstdint>

// What SetDuration is given: the length of the fade in milliseconds, then the script the fader
// tells when it has cleared (all bits set: none). Only the script fader reads the handle.
struct CFaderDuration {
    std::int32_t duration = 0;
    std::uint32_t scriptHandle = 0xFFFFFFFF;
};

// A screen transition, made by the game's transition factory (CCore::CreateTransition) and
// run by the core. The factory owns it: the core neither stops nor deletes the one it drops.
class IFader {
public:
    virtual ~IFader() = default;
    // Starts over: captures the current screen, not finished, enabled at its next update.
    virtual void Reset() = 0;
    // Jumps to the end of the fade.
    virtual void Finish() = 0;
    // time: game time in milliseconds.
    virtual void Update(std::uint32_t time) = 0;
    // Draws the fade over the frame; true when the fade is over.
    virtual bool Draw() = 0;
    virtual void SetEnabled(std::uint8_t enabled) = 0;
    virtual void SetDuration(const CFaderDuration& duration) = 0;
    // Drops display resources before a display reset; Refresh makes them again after it.
    virtual void Release() {}
    virtual void Refresh() {}
};
