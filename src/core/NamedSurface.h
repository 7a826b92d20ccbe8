#pragma once

#include "display/image/ImageBuffer.h"
#include "display/surface/DirectDrawSurface.h"

#include <cstdint>
#include <string>

// One entry of the core's sprite texture pool: the square texture hardware sprite drawing
// renders an image into, with a work image beside it.
struct CNamedSurface {
    std::string name;
    Tarnwel::CDirectDrawSurface surface;
    CImageBuffer image;
    std::uint32_t word = 0;
};
