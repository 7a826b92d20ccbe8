#pragma once

// A black overlay that clears over its duration and then tells a script, with the action
// notification ("Fader", "Black"), at every draw from the end of the fade on.

#include "ui/Fader.h"

#include <cstdint>

class CScriptFader : public CFader {
public:
    static constexpr std::uint32_t NoScript = 0xFFFFFFFF;

    CScriptFader() = default;

    // Draws the target, never captured, and the black overlay at the square of the fade's
    // opacity; posts to the script once the progress has reached 1.0. True when the fade is
    // over.
    bool Draw() override;
    // The duration and the script handle.
    void SetDuration(const CFaderDuration& duration) override;
    // The target stays as it was made.
    void CaptureTarget() override {}

    std::uint32_t GetScriptHandle() const { return m_scriptHandle; }

private:
    void DrawOverlay() const;

    std::uint32_t m_scriptHandle = NoScript;
};
