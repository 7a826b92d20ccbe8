#pragma once

#include <cstdint>

// What the panorama camera sees of one cube face in this frame: the rectangle of face pixels
// (inclusive) and whether any of it is seen. The scene's drawing fills it; the sprites read
// it to draw into the face and to mark its cells.
struct CFaceView {
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    std::int32_t left = 0;
    bool visible = false;
};
