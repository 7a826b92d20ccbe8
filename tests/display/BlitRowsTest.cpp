#include "display/surface/BlitRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using BlitRows = void (*)(const void*, void*, DWORD, DWORD, LONG);

// Pictures of whole pixels as the converters read them: blue, green, red (and a fourth
// byte for 32-bit) in memory order; 16-bit pixels as little-endian words.
std::vector<std::uint8_t> Picture(DWORD width, DWORD height, int bytes, std::uint32_t pixel)
{
    std::vector<std::uint8_t> picture(std::size_t(width) * height * bytes);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
        std::memcpy(&picture[i * bytes], &pixel, bytes);
    return picture;
}

// A destination of rows pitch pixels apart, filled with a value no converter writes.
struct Destination {
    static constexpr std::uint32_t Untouched = 0xA5A5A5A5;

    Destination(LONG pitch, DWORD height, int bytes)
        : pitch(pitch), bytes(bytes), pixels(std::size_t(pitch) * height * bytes, 0xA5)
    {
    }
    std::uint32_t At(DWORD x, DWORD y) const
    {
        std::uint32_t value = 0;
        std::memcpy(&value, &pixels[(std::size_t(y) * pitch + x) * bytes], bytes);
        return value;
    }
    std::uint32_t Blank() const { return Untouched >> (32 - 8 * bytes); }
    // Row y's first width pixels, as a list.
    std::vector<std::uint32_t> Row(DWORD y, DWORD width) const
    {
        std::vector<std::uint32_t> row;
        for (DWORD x = 0; x < width; ++x)
            row.push_back(At(x, y));
        return row;
    }

    LONG pitch;
    int bytes;
    std::vector<std::uint8_t> pixels;
};

struct Converter {
    const char* name;
    BlitRows convert;
    int sourceBytes;
    int destinationBytes;
};

const Converter Dithered[] = {
    {"32 to 555", BlitRows32To555Dither, 4, 2},
    {"32 to 565", BlitRows32To565Dither, 4, 2},
    {"24 to 555", BlitRows24To555Dither, 3, 2},
    {"24 to 565", BlitRows24To565Dither, 3, 2},
};

const Converter Flipping[] = {
    {"32 to 32", BlitRows32To32, 4, 4},
    {"16", BlitRows16, 2, 2},
    {"24 to 32", BlitRows24To32, 3, 4},
};

} // namespace

TEST(BlitRows, WhiteStaysWhiteThroughEveryDither)
{
    // Five rows and twenty columns meet every cell of the table, in blocks and in the tail.
    const std::uint32_t white[] = {0x7FFF, 0xFFFF, 0x7FFF, 0xFFFF};
    for (int i = 0; i < 4; ++i) {
        const Converter& c = Dithered[i];
        SCOPED_TRACE(c.name);
        const auto picture = Picture(20, 5, c.sourceBytes, 0x00FFFFFF);
        Destination out(20, 5, 2);
        c.convert(picture.data(), out.pixels.data(), 20, 5, 20);
        for (DWORD y = 0; y < 5; ++y)
            EXPECT_EQ(out.Row(y, 20), std::vector<std::uint32_t>(20, white[i])) << "row " << y;
    }
}

TEST(BlitRows, BlackTakesGreenOnlyUnderTheLargestGreenOffset)
{
    // Four rows: the picture's row 1 has three rows still to go, the table's row 3, whose
    // pixel 2 has the green offset 7; 7 - 3 = 4 is one step of six green bits and none of five.
    struct Case {
        const Converter& converter;
        std::uint32_t greenAtRow1Column2;
    };
    const Case cases[] = {{Dithered[0], 0}, {Dithered[1], 0x0020}, {Dithered[2], 0}, {Dithered[3], 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.converter.name);
        const auto picture = Picture(8, 4, c.converter.sourceBytes, 0xFF000000);
        Destination out(8, 4, 2);
        c.converter.convert(picture.data(), out.pixels.data(), 8, 4, 8);
        for (DWORD y = 0; y < 4; ++y)
            for (DWORD x = 0; x < 8; ++x)
                EXPECT_EQ(out.At(x, y), y == 1 && x % 4 == 2 ? c.greenAtRow1Column2 : 0u) << x << ", " << y;
    }
}

TEST(BlitRows, DitherOffsetsByColumn)
{
    struct Case {
        const Converter& converter;
        std::uint32_t pixel;
        std::vector<std::uint32_t> row;
    };
    // One row: the table's row 1, offsets (blue, green, red) 7 6 3 | 2 2 5 | 1 2 1 | 4 6 4.
    // With 5 in every channel, 5 + offset - 3 reaches a 5-bit step at offset 6 and a 6-bit
    // step at offset 2 (twice at 6); 24 to 5-6-5 uses columns 0 and 1 only.
    const Case cases[] = {
        {Dithered[0], 0x00050505, {0x0021, 0x0000, 0x0000, 0x0020, 0x0021, 0x0000}},
        {Dithered[1], 0x00050505, {0x0041, 0x0020, 0x0020, 0x0040, 0x0041, 0x0020}},
        {Dithered[2], 0x00050505, {0x0021, 0x0000, 0x0000, 0x0020, 0x0021, 0x0000}},
        {Dithered[3], 0x00050505, {0x0041, 0x0020, 0x0041, 0x0020, 0x0041, 0x0020}},
        // Red 0xF8, green 0x80, blue 0x08: red falls a step under the offset 1 (column 2), green
        // and blue reach one under the offsets 6 and 7 or 4 (columns 0 and 3).
        {Dithered[0], 0x00F88008, {0x7E01, 0x7DE0, 0x79E0, 0x7E01, 0x7E01, 0x7DE0}},
        {Dithered[1], 0x00F88008, {0xFC01, 0xFBE0, 0xF3E0, 0xFC01, 0xFC01, 0xFBE0}},
        // The fourth byte of a 32-bit pixel is not read.
        {Dithered[1], 0x12050505, {0x0041, 0x0020, 0x0020, 0x0040, 0x0041, 0x0020}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.converter.name << " " << std::hex << c.pixel);
        const auto picture = Picture(6, 1, c.converter.sourceBytes, c.pixel);
        Destination out(6, 1, 2);
        c.converter.convert(picture.data(), out.pixels.data(), 6, 1, 6);
        EXPECT_EQ(out.Row(0, 6), c.row);
    }
}

TEST(BlitRows, TheDitherRowCountsTheRowsStillToGo)
{
    // Blue 5 at column 0 crosses a step where the table's blue offset is 7: rows 1 and 2.
    // Five rows have 5, 4, 3, 2 and 1 rows to go: table rows 1, 0, 3, 2, 1.
    const auto picture = Picture(1, 5, 4, 0x00000005);
    Destination out(1, 5, 2);
    BlitRows32To555Dither(picture.data(), out.pixels.data(), 1, 5, 1);
    EXPECT_EQ((std::vector<std::uint32_t>{out.At(0, 0), out.At(0, 1), out.At(0, 2), out.At(0, 3), out.At(0, 4)}),
              (std::vector<std::uint32_t>{1, 0, 0, 1, 1}));
}

TEST(BlitRows, CopiesAndWideningsKeepEveryBit)
{
    struct Case {
        Converter converter;
        std::uint32_t pixel;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {{"32 to 32", BlitRows32To32, 4, 4}, 0x00123456, 0xFF123456},
        {{"32 to 32", BlitRows32To32, 4, 4}, 0x7F123456, 0xFF123456},
        {{"16", BlitRows16, 2, 2}, 0xBEEF, 0xBEEF},
        {{"16 to 32", BlitRows16To32, 2, 4}, 0xFFFF, 0x00F8FCF8},
        {{"16 to 32", BlitRows16To32, 2, 4}, 0x8410, 0x00808080},
        {{"16 to 32", BlitRows16To32, 2, 4}, 0x0821, 0x00080408},
        {{"24 to 32", BlitRows24To32, 3, 4}, 0x123456, 0xFF123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.converter.name << " " << std::hex << c.pixel);
        const auto picture = Picture(20, 2, c.converter.sourceBytes, c.pixel);
        Destination out(20, 2, c.converter.destinationBytes);
        c.converter.convert(picture.data(), out.pixels.data(), 20, 2, 20);
        EXPECT_EQ(out.Row(0, 20), std::vector<std::uint32_t>(20, c.expected));
        EXPECT_EQ(out.Row(1, 20), std::vector<std::uint32_t>(20, c.expected));
    }
}

TEST(BlitRows, EveryWidthConvertsEveryPixelAndNoMore)
{
    // Widths that are not a multiple of four (or of two), into rows with padding.
    const Converter all[] = {
        Dithered[0], Dithered[1], Dithered[2], Dithered[3],
        Flipping[0], Flipping[1], Flipping[2], {"16 to 32", BlitRows16To32, 2, 4},
    };
    for (const Converter& c : all) {
        for (DWORD width : {1u, 3u, 5u, 6u, 7u, 18u, 21u}) {
            SCOPED_TRACE(testing::Message() << c.name << " width " << width);
            const LONG pitch = LONG(width) + 3;
            const auto picture = Picture(width, 2, c.sourceBytes, 0x00FFFFFF);
            Destination out(pitch, 2, c.destinationBytes);
            c.convert(picture.data(), out.pixels.data(), width, 2, pitch);
            for (DWORD y = 0; y < 2; ++y)
                for (LONG x = 0; x < pitch; ++x)
                    EXPECT_EQ(out.At(x, y) == out.Blank(), x >= LONG(width)) << x << ", " << y;
        }
    }
    // The last pixels of an odd row take their own dither column.
    const auto picture = Picture(7, 1, 3, 0x00050505);
    Destination out(7, 1, 2);
    BlitRows24To565Dither(picture.data(), out.pixels.data(), 7, 1, 7);
    EXPECT_EQ(out.Row(0, 7), (std::vector<std::uint32_t>{0x41, 0x20, 0x41, 0x20, 0x41, 0x20, 0x41}));
    const auto wide = Picture(7, 1, 4, 0x00050505);
    BlitRows32To565Dither(wide.data(), out.pixels.data(), 7, 1, 7);
    EXPECT_EQ(out.Row(0, 7), (std::vector<std::uint32_t>{0x41, 0x20, 0x20, 0x40, 0x41, 0x20, 0x20}));
}

TEST(BlitRows, ANegativePitchFlipsTheCopies)
{
    for (const Converter& c : Flipping) {
        SCOPED_TRACE(c.name);
        // Three rows of 5 pixels, each row its own value, into rows 7 pixels apart.
        std::vector<std::uint8_t> picture;
        for (std::uint32_t row = 0; row < 3; ++row) {
            const auto part = Picture(5, 1, c.sourceBytes, 0x00010101u * (row + 1));
            picture.insert(picture.end(), part.begin(), part.end());
        }
        Destination out(7, 3, c.destinationBytes);
        c.convert(picture.data(), out.pixels.data(), 5, 3, -7);
        const std::uint32_t alpha = c.destinationBytes == 4 ? 0xFF000000u : 0u;
        const std::uint32_t mask = c.destinationBytes == 4 ? 0xFFFFFFFFu : 0xFFFFu;
        for (std::uint32_t row = 0; row < 3; ++row)
            EXPECT_EQ(out.Row(2 - row, 5), std::vector<std::uint32_t>(5, (alpha | 0x00010101u * (row + 1)) & mask))
                << "source row " << row;
        EXPECT_EQ(out.At(5, 0), out.Blank());
        EXPECT_EQ(out.At(6, 2), out.Blank());
    }
}

TEST(BlitRows, TheOthersWriteNothingForANegativePitch)
{
    const Converter others[] = {
        Dithered[0], Dithered[1], Dithered[2], Dithered[3], {"16 to 32", BlitRows16To32, 2, 4},
    };
    for (const Converter& c : others) {
        SCOPED_TRACE(c.name);
        const auto picture = Picture(4, 2, c.sourceBytes, 0x00FFFFFF);
        Destination out(4, 2, c.destinationBytes);
        const std::vector<std::uint8_t> before = out.pixels;
        c.convert(picture.data(), out.pixels.data() + out.pixels.size() / 2, 4, 2, -4);
        EXPECT_EQ(out.pixels, before);
    }
}

TEST(BlitRows, TheSourcePitchFormsReadRowsAtTheirPitch)
{
    using Pitched = void (*)(const void*, LONG, void*, DWORD, DWORD, LONG);
    struct Case {
        const char* name;
        Pitched pitched;
        BlitRows landed;
        int sourceBytes;
        int destinationBytes;
    };
    const Case cases[] = {
        {"16", BlitRows16Pitched, BlitRows16, 2, 2},
        {"32 to 565", BlitRows32To565DitherPitched, BlitRows32To565Dither, 4, 2},
        {"16 to 32", BlitRows16To32Pitched, BlitRows16To32, 2, 4},
    };
    // Five rows of seven pixels, all different, so a row read at the wrong place shows; the
    // padded source carries a value in its gaps that no row holds.
    constexpr DWORD width = 7;
    constexpr DWORD height = 5;
    for (const Case& c : cases) {
        for (LONG sourcePitch : {LONG(width), LONG(width) + 3}) {
            SCOPED_TRACE(testing::Message() << c.name << " source pitch " << sourcePitch);
            std::vector<std::uint8_t> rows(std::size_t(width) * height * c.sourceBytes);
            std::vector<std::uint8_t> padded(std::size_t(sourcePitch) * height * c.sourceBytes, 0x5A);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const std::size_t y = i / (width * c.sourceBytes);
                const std::size_t x = i % (width * c.sourceBytes);
                rows[i] = static_cast<std::uint8_t>(i * 37 + 11);
                padded[y * sourcePitch * c.sourceBytes + x] = rows[i];
            }
            Destination expected(LONG(width) + 1, height, c.destinationBytes);
            Destination out(LONG(width) + 1, height, c.destinationBytes);
            c.landed(rows.data(), expected.pixels.data(), width, height, LONG(width) + 1);
            c.pitched(padded.data(), sourcePitch, out.pixels.data(), width, height, LONG(width) + 1);
            EXPECT_EQ(out.pixels, expected.pixels);
        }
    }
}
