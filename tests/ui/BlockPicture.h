#pragma once

// A picture of two colours in 8 x 8 blocks, red where a block's column and row add up to an
// even number and green elsewhere, and a check of any surface that shows it. A white picture
// survives a swap of channels, a wrong row pitch or rows in the wrong order; this one does
// not: a swap turns the red or the green into another colour, and the others move blocks.

#include "display/surface/PixelFormat.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

inline constexpr std::uint32_t BlockRed = 0xFFFF0000;
inline constexpr std::uint32_t BlockGreen = 0xFF00FF00;

inline bool IsRedBlock(int x, int y) { return (x / 8 + y / 8) % 2 == 0; }
inline std::uint32_t BlockColour(int x, int y) { return IsRedBlock(x, y) ? BlockRed : BlockGreen; }

// The first pixel of the width x height area whose colour, pixel (x, y) read in format, is
// not that of its block, as text; "" when every one is. A channel counts as full from three
// quarters of its range and as empty up to a quarter, which leaves room for dithering and
// for the JPEG round trip.
inline std::string CheckBlocks(int width, int height, DWORD format, const std::function<DWORD(int, int)>& pixel)
{
    const PixelFormatInfo& info = GetPixelFormat(format);
    const auto level = [](DWORD value, DWORD mask) {
        if (mask == 0)
            return '-';
        const DWORD most = mask >> LowestSetBit(mask);
        const DWORD channel = (value & mask) >> LowestSetBit(mask);
        if (channel * 4 >= most * 3)
            return 'H';
        return channel * 4 <= most ? 'L' : '?';
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD value = pixel(x, y);
            const std::string seen = {level(value, info.c0), level(value, info.c1), level(value, info.c2)};
            const char* expected = IsRedBlock(x, y) ? "HLL" : "LHL";
            if (seen == expected)
                continue;
            char line[128];
            std::snprintf(line, sizeof line, "pixel (%d, %d) of %s is %08X: %s, not %s", x, y, info.name,
                          static_cast<unsigned>(value), seen.c_str(), expected);
            return line;
        }
    return "";
}
