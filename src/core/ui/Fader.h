#pragma once

#include <cstdint>

// A screen transition, made by the game's transition factory (CCore::CreateTransition) and
// run by the core. The factory owns it: the core neither stops nor deletes the one it drops.
class IFader {
public:
    virtual ~IFader() = default;
    // Restarts: captures the current picture, not finished, enabled at its next update.
    virtual void Reset() = 0;
    // Finishes at once: progress to its end value.
    virtual void Start() = 0;
    // time: game time in milliseconds.
    virtual void Update(std::uint32_t time) = 0;
    // Whether it has finished.
    virtual bool IsFinished() = 0;
    virtual void SetEnabled(std::uint8_t enabled) = 0;
    // Drops display resources before a display reset; Refresh makes them again after it.
    virtual void Release() {}
    virtual void Refresh() {}
};
