#pragma once

// A black overlay that clears over its duration and then tells a script, with the action
// notification ("Fader", "Black"), at every draw from the end of the fade on.

#include "ui/fades/Fader.h"

#include <cstdint>

class CScriptFader : public CFader {
public:
    static constexpr std::uint32_t NoScript = 0xFFFFFFFF;

    CScriptFader() = default;

    // Darkens the frame by its target, never captured and black, and the black overlay, each
    // at the fade's opacity: black at the start, the frame alone at the end. Posts to the
    // script once the progress has reached 1.0. True when the fade is over; the captures play
    // no part.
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
