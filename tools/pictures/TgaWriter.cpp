/*
 * Serialises a picture into a TGA byte stream: header, optional colour map, then the rows.
 * Colour-map entries and pixels pass through the same value writer, which picks the byte layout
 * from the bit depth. The row writers handle one row at a time, so a packet cannot span two rows.
 * The run-length writer falls back on the raw one for the body of its raw packets.
 */
#include "pictures/TgaWriter.h"

#include "base/ByteWriter.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::uint8_t ColorMappedType = 1;
constexpr std::uint8_t TrueColourType = 2;
constexpr std::uint8_t RunLengthBit = 8;
constexpr std::uint8_t TopRowFirstBit = 0x20;
constexpr std::size_t LongestPacket = 128;

// One value as the file stores it at that depth: an index, x1r5g5b5, or blue, green, red
// and alpha bytes.
void WriteValue(ByteWriter& out, std::uint32_t value, std::uint8_t bits)
{
    const auto channel = [value](int shift) { return static_cast<std::uint8_t>(value >> shift); };
    switch (bits) {
    case 8:
        out.U8(static_cast<std::uint8_t>(value));
        return;
    case 15:
    case 16:
        // Alpha of 0x80 or more sets the top bit, and each colour keeps its upper five bits:
        // 0xFFFF8000 gives 0x8000 + 0x7C00 + 0x200 = 0xFE00.
        out.U16(static_cast<std::uint16_t>((channel(24) >= 0x80 ? 0x8000 : 0) | (channel(16) >> 3) << 10 |
                                           (channel(8) >> 3) << 5 | channel(0) >> 3));
        return;
    default:
        out.U8(channel(0));
        out.U8(channel(8));
        out.U8(channel(16));
        if (bits == 32)
            out.U8(channel(24));
    }
}

void WriteRawRow(ByteWriter& out, const std::uint32_t* row, std::size_t width, std::uint8_t bits)
{
    for (std::size_t x = 0; x < width; ++x)
        WriteValue(out, row[x], bits);
}

// Runs of two or more equal values become run packets; the rest go in raw packets.
void WriteRunLengthRow(ByteWriter& out, const std::uint32_t* row, std::size_t width, std::uint8_t bits)
{
    std::size_t x = 0;
    while (x < width) {
        std::size_t run = 1;
        while (x + run < width && run < LongestPacket && row[x + run] == row[x])
            ++run;
        if (run > 1) {
            // The high bit marks a run and the low seven bits hold the length less one, so 5 equal
            // values give 0x84 and the longest run, 128, gives 0xFF.
            out.U8(static_cast<std::uint8_t>(0x80 | (run - 1)));
            WriteValue(out, row[x], bits);
            x += run;
            continue;
        }
        // The value at x is known to differ from its right neighbour, or to be the row's last. The
        // row A A B C C becomes 81 A, 00 B, 81 C. The width test lets the last value join without
        // reading past the row.
        std::size_t raw = 1;
        // A raw packet stops where a run starts.
        while (x + raw < width && raw < LongestPacket && (x + raw + 1 >= width || row[x + raw] != row[x + raw + 1]))
            ++raw;
        out.U8(static_cast<std::uint8_t>(raw - 1));
        WriteRawRow(out, row + x, raw, bits);
        x += raw;
    }
}

} // namespace

std::vector<std::uint8_t> WriteTgaFile(const CTgaPicture& picture)
{
    std::vector<std::uint8_t> file;
    ByteWriter out(file);
    const bool mapped = picture.pixelDepth == 8;
    std::uint8_t type = mapped ? ColorMappedType : TrueColourType;
    if (picture.runLength)
        type |= RunLengthBit;
    out.U8(0); // no image-ID field
    out.U8(mapped ? 1 : 0);
    out.U8(type);
    out.U16(0);
    out.U16(mapped ? static_cast<std::uint16_t>(picture.colorMap.size()) : 0);
    out.U8(mapped ? picture.entrySize : 0);
    out.U16(0);
    out.U16(0);
    out.U16(picture.width);
    out.U16(picture.height);
    out.U8(picture.pixelDepth);
    out.U8(picture.topRowFirst ? TopRowFirstBit : 0);
    if (mapped)
        for (const std::uint32_t colour : picture.colorMap)
            WriteValue(out, colour, picture.entrySize);

    const std::size_t width = picture.width;
    // Only whole rows present in pixels are written: 10 pixels at width 4 give 2 rows. Zero width
    // gives none and avoids the division.
    const std::size_t height = std::min<std::size_t>(picture.height, width == 0 ? 0 : picture.pixels.size() / width);
    for (std::size_t i = 0; i < height; ++i) {
        const std::size_t y = picture.topRowFirst ? i : height - 1 - i;
        const std::uint32_t* row = picture.pixels.data() + y * width;
        if (picture.runLength)
            WriteRunLengthRow(out, row, width, picture.pixelDepth);
        else
            WriteRawRow(out, row, width, picture.pixelDepth);
    }
    return file;
}
