#pragma once

// JPEG pictures made in the test with the pictures tools' encoder.

#include "pictures/JpegWriter.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// A picture of one colour (red, green, blue).
inline std::vector<std::uint8_t> FlatJpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b});
    return EncodeJpeg(pixels, width, height, 3);
}

inline bool Near(int a, int b) { return std::abs(a - b) <= 2; }
