#pragma once

#include <cstdint>

// The category of a sound; each has one process-wide volume factor.
enum SoundCategory : std::uint32_t {
    Sfx = 0,
    // Dialogue: only these are analysed for the speakers' lips.
    Voice = 1,
    Ambient = 2,
    Sfx3d = 3,
};
