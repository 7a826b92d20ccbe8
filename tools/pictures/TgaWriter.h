#pragma once

// Builds TGA files in memory, colour-mapped or true-colour, raw or run-length, for the
// pictures of tests and demo data that the display's uncompressed true-colour writer cannot
// make.

#include <cstdint>
#include <vector>

struct CTgaPicture {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // 8: colour-mapped indices; 16 (x1r5g5b5), 24 or 32: true colour.
    std::uint8_t pixelDepth = 24;
    // Top row first: the index of each pixel when colour-mapped, else its ARGB colour.
    std::vector<std::uint32_t> pixels;
    // Colour-mapped pictures: the entries as ARGB colours, stored in entries of entrySize
    // bits (16, 24 or 32).
    std::vector<std::uint32_t> colorMap;
    std::uint8_t entrySize = 24;
    bool runLength = false;
    // Rows stored top row first (descriptor bit 0x20), else bottom row first.
    bool topRowFirst = true;
};

// The whole file: header, colour map, pixel data. Run-length packets never cross a row.
std::vector<std::uint8_t> WriteTgaFile(const CTgaPicture& picture);
