#pragma once

// What a 32-bit picture of rows without gaps looks like once the world's frame copy has taken
// it into a 5-6-5 image (dithered) and widened it back, through the landed converters.

#include "display/surface/BlitRows.h"

#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> ReducedTo565(const std::vector<std::uint8_t>& rows, DWORD width, DWORD height)
{
    std::vector<std::uint16_t> reduced(std::size_t(width) * height);
    std::vector<std::uint8_t> back(rows.size());
    BlitRows32To565Dither(rows.data(), reduced.data(), width, height, LONG(width));
    BlitRows16To32(reduced.data(), back.data(), width, height, LONG(width));
    return back;
}
