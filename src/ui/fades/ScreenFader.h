#pragma once

// The cross-fade of the game's ordinary transitions: the screen before the change fades out
// over a still picture of the first frame drawn after it.

#include "ui/fades/Fader.h"

#include <cstdint>

class CScreenFader : public CFader {
public:
    CScreenFader() = default;

    // The base's Reset, the progress back to 0 and the target to be captured again.
    void Reset() override;
    // Captures the target at the first draw of the fade only.
    bool Draw() override;

    // How many times Draw has captured the target since the last Reset: 0 or 1.
    std::int32_t GetFrameCount() const { return m_frames; }

private:
    std::int32_t m_frames = 0;
};
