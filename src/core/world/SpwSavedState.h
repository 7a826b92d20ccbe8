#pragma once

#include <cstdint>
#include <string>

// What a sprite character leaves in its decor when its scene is left, so that it takes up
// the same animation when a scene of the decor shows it again. Kept by sprite key.
struct SpwSavedState {
    std::string animation;
    std::int32_t frame = 0; // within the sequence of the mode
    std::int32_t loopCounter = 0;
    std::int32_t mode = 0;
    bool visible = true;
    std::string automatonState;
};
