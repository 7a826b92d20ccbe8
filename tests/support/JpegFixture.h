#pragma once

// JPEG pictures made in the test with the pictures tools' encoder.

#include "pictures/JpegWriter.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// A picture of one colour (red, green, blue).
inline std::vector<std::uint8_t> FlatJpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Written through a pointer: the tests' own code is unoptimised, and the screens' fixtures
    // make pictures of a whole screen.
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 3);
    for (std::uint8_t* p = pixels.data(); p != pixels.data() + pixels.size(); p += 3) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
    return EncodeJpeg(pixels, width, height, 3);
}

inline bool Near(int a, int b) { return std::abs(a - b) <= 2; }
