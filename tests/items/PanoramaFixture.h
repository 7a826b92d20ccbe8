#pragma once

// Panorama faces written in the test: 24-bit TGA files of one colour each, and a JP6
// container of the same faces, and the colours themselves by face slot.

#include "display/image/Tga.h"
#include "pictures/Jp6Writer.h"
#include "support/JpegFixture.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FaceColor {
    std::uint8_t r, g, b;
    std::uint32_t Rgb() const { return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b; }
};

// Slot order: "ft", "bk", "up", "dn", "lf", "rt".
inline constexpr std::array<FaceColor, 6> FaceColors = {{
    {0xE0, 0x20, 0x20},
    {0x20, 0xE0, 0x20},
    {0x20, 0x20, 0xE0},
    {0xE0, 0xE0, 0x20},
    {0x20, 0xE0, 0xE0},
    {0xE0, 0x20, 0xE0},
}};

inline constexpr const char* FaceCodes[6] = {"ft", "bk", "up", "dn", "lf", "rt"};

// An uncompressed picture of one colour, top row first, of depth bits a pixel.
inline std::string FlatTga(int width, int height, FaceColor color, std::uint8_t depth = 24)
{
    TgaHeader header;
    header.imageType = 2;
    header.width = std::uint16_t(width);
    header.height = std::uint16_t(height);
    header.pixelDepth = depth;
    header.descriptor = 0x20;
    const auto head = header.Bytes();
    std::string file(head.begin(), head.end());
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    file.reserve(file.size() + pixels * (depth / 8));
    for (std::size_t i = 0; i < pixels; ++i) {
        file += char(color.b);
        file += char(color.g);
        file += char(color.r);
        if (depth == 32)
            file += char(0xFF);
    }
    return file;
}

// The six faces as a JP6 container; the writer stores them in the order of their codes.
inline std::string FlatJp6(int side, const std::array<FaceColor, 6>& colors = FaceColors)
{
    CJp6Writer writer{std::uint16_t(side), std::uint16_t(side)};
    // Stored order "bk", "dn", "ft", "lf", "rt", "up" by slot.
    for (const int slot : {1, 3, 0, 4, 5, 2})
        writer.WriteChunk(0x40, FlatJpeg(side, side, colors[std::size_t(slot)].r, colors[std::size_t(slot)].g,
                                         colors[std::size_t(slot)].b));
    const std::vector<std::uint8_t> file = writer.Finish();
    return std::string(file.begin(), file.end());
}
