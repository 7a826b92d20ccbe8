/*
 * Checks the routines that enlarge 640-pixel-wide movie frames by 5/4 or 8/5, the routines that
 * blend and dither rows of pixels, and the checked entry that refuses a scaling that does not fit.
 * The tests build a small frame whose channels carry known values by column and row, run a routine
 * into a plain vector or an image buffer, and compare single pixels with results worked out by
 * hand. Output buffers are often larger than needed and filled with a marker, so that a write past
 * the width or the last line shows. Pitches are counted in pixels, not bytes.
 */
#include "display/surface/FrameScalers.h"

#include "display/image/ImageBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A frame of rows x 640 pixels whose pixel x of every row is value(x).
template <class Pixel, class Value>
std::vector<Pixel> Frame(DWORD rows, Value value)
{
    std::vector<Pixel> frame(std::size_t(rows) * MovieFrameWidth);
    // Index i splits into a column and a row, and value gets the column first. With 640 pixels a
    // row, i = 641 is column 1 of row 1.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = value(i % MovieFrameWidth, i / MovieFrameWidth);
    return frame;
}

struct Line16 {
    std::vector<std::uint16_t> pixels;
    DWORD pitch;
    std::uint16_t At(DWORD x, DWORD y) const { return pixels[std::size_t(y) * pitch + x]; }
};

} // namespace

// One channel ramp, horizontally and vertically: 5/4 gives 0, 3, 6, 9, 12 from 0, 4, 8, 12.
TEST(FrameScalers, FiveFourthsWeights)
{
    // The two ramps sit in separate channels, so one run checks both directions: a mistake in the
    // column weights shows in blue, one in the row weights in red. The largest value, 12, fits in
    // five bits.
    auto frame = Frame<std::uint16_t>(4, [](std::size_t x, std::size_t y) {
        return std::uint16_t(((x % 4) * 4) | (((y % 4) * 4) << 11)); // blue by column, red by row
    });
    // The fill differs from the expected values in both channels: 0xDEAD & 31 is 13 and 0xDEAD >>
    // 11 is 27, so a pixel left unwritten fails.
    std::vector<std::uint16_t> out(800 * 5, 0xDEAD);
    // Four rows are one group and give five lines. Across, 640 / 4 x 5 = 800 pixels fill the pitch
    // exactly.
    ScaleFrame16(frame.data(), out.data(), 4, 800);
    const unsigned expected[] = {0, 3, 6, 9, 12};
    for (unsigned k = 0; k < 5; ++k) {
        EXPECT_EQ(out[k] & 31, expected[k]) << k;
        EXPECT_EQ(out[805 + k] & 31, expected[k]) << "second group";
        EXPECT_EQ(out[std::size_t(k) * 800] >> 11, expected[k]) << "line " << k;
    }
}

// Five source pixels 0, 4, 8, 12, 16 become eight. Both formats expect 7 as the fourth output
// although they weigh it differently: (2 x 4 + 6 x 8) / 8 = 7, and (4 + 7 x 8) / 8 = 7.5, cut to
// 7. This ramp cannot tell the two apart, so the next test does.
TEST(FrameScalers, EightFifthsWeights)
{
    struct Case {
        const char* name;
        bool wide32;
        unsigned expected[8];
    };
    const Case cases[] = {
        {"16-bit", false, {0, 1, 4, 7, 8, 12, 14, 16}},
        {"32-bit", true, {0, 1, 4, 7, 8, 12, 14, 16}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned> got;
        if (c.wide32) {
            auto frame = Frame<std::uint32_t>(5, [](std::size_t x, std::size_t y) {
                return std::uint32_t((x % 5) * 4) | (std::uint32_t((y % 5) * 4) << 16);
            });
            // One group of five rows gives eight lines, each 640 / 5 x 8 = 1024 pixels wide.
            std::vector<std::uint32_t> out(1024 * 8);
            ScaleFrame32Wide(frame.data(), out.data(), 5, 1024);
            for (unsigned k = 0; k < 8; ++k) {
                got.push_back(out[k] & 0xFF);
                EXPECT_EQ((out[std::size_t(k) * 1024] >> 16) & 0xFF, c.expected[k]) << c.name << " line " << k;
            }
        } else {
            auto frame = Frame<std::uint16_t>(5, [](std::size_t x, std::size_t y) {
                return std::uint16_t(((x % 5) * 4) | (((y % 5) * 4) << 5)); // blue by column, green by row
            });
            std::vector<std::uint16_t> out(1024 * 8);
            ScaleFrame16Wide(frame.data(), out.data(), 5, 1024);
            for (unsigned k = 0; k < 8; ++k) {
                got.push_back(out[k] & 31);
                EXPECT_EQ((out[std::size_t(k) * 1024] >> 5) & 63, c.expected[k]) << c.name << " line " << k;
            }
        }
        EXPECT_EQ(got, std::vector<unsigned>(std::begin(c.expected), std::end(c.expected))) << c.name;
    }
}

// The 2 : 6 weighing of the 32-bit routine differs from 1 : 7 where p1 and p2 are apart.
TEST(FrameScalers, ThirtyTwoBitFourthOutputWeighsTwoToSix)
{
    // Only column 1 of each group is set and the rows are alike, so blending between rows changes
    // nothing and the fourth output shows the weight of p1 alone. A 1 : 7 weighing would give 10
    // here instead of 20.
    auto frame32 = Frame<std::uint32_t>(5, [](std::size_t x, std::size_t) { return x % 5 == 1 ? 80u : 0u; });
    std::vector<std::uint32_t> out32(1024 * 8);
    ScaleFrame32Wide(frame32.data(), out32.data(), 5, 1024);
    EXPECT_EQ(out32[3] & 0xFF, 20u); // (2 x 80 + 6 x 0) / 8
    auto frame16 =
        Frame<std::uint16_t>(5, [](std::size_t x, std::size_t) { return std::uint16_t(x % 5 == 1 ? 16 : 0); });
    std::vector<std::uint16_t> out16(1024 * 8);
    ScaleFrame16Wide(frame16.data(), out16.data(), 5, 1024);
    EXPECT_EQ(out16[3] & 31, 2u); // (16 + 7 x 0) / 8
}

// The weights of an output pixel must add up to one whole, so blending equal pixels has to return
// the same colour without rounding loss. The frame also shows how far each routine writes: 480
// rows give 480 / 4 x 5 = 600 or 480 / 5 x 8 = 768 lines.
TEST(FrameScalers, OneColourStaysThatColourEverywhere)
{
    struct Case {
        const char* name;
        void (*routine)(const void*, void*, DWORD, DWORD);
        unsigned inBytes, outBytes, outWidth, outLines;
        // One pixel as an integer, lowest byte first in memory. For 24-bit input 0x8007FF is blue
        // 0xFF, green 0x07, red 0x80, which cut to 5, 6 and 5 bits is 31, 1 and 16, packed as
        // 0x803F.
        std::uint32_t in, out;
    };
    const Case cases[] = {
        {"15", ScaleFrame15, 2, 2, 800, 600, 0x5A5A & 0x7FFF, 0x5A5A & 0x7FFF},
        {"16", ScaleFrame16, 2, 2, 800, 600, 0xA5A5, 0xA5A5},
        {"24 to 16", ScaleFrame24To16, 3, 2, 800, 600, 0x8007FF, 0x803F}, // blue 31, green 1, red 16
        {"15 wide", ScaleFrame15Wide, 2, 2, 1024, 768, 0x1234, 0x1234},
        {"16 wide", ScaleFrame16Wide, 2, 2, 1024, 768, 0xFEDC, 0xFEDC},
        {"32", ScaleFrame32, 4, 4, 800, 600, 0x00123456, 0x00123456},
        {"24 to 32", ScaleFrame24To32, 3, 4, 800, 600, 0x654321, 0x654321},
        {"32 wide", ScaleFrame32Wide, 4, 4, 1024, 768, 0x00ABCDEF, 0x00ABCDEF},
    };
    for (const Case& c : cases) {
        // 482 rows: the two rows past the last group are not used.
        std::vector<std::uint8_t> frame(std::size_t(482) * MovieFrameWidth * c.inBytes);
        for (std::size_t i = 0; i < frame.size(); i += c.inBytes)
            std::memcpy(&frame[i], &c.in, c.inBytes);
        // Eight spare pixels at the end of each line, and one spare line below, keep the 0xEE
        // marker unless a routine writes too far.
        const DWORD pitch = c.outWidth + 8;
        std::vector<std::uint8_t> out(std::size_t(c.outLines + 1) * pitch * c.outBytes, 0xEE);
        c.routine(frame.data(), out.data(), 482, pitch);
        // Wrong pixels are counted and checked once, since an expectation for each could print up
        // to 1024 x 768 failures.
        std::size_t wrong = 0;
        for (DWORD y = 0; y < c.outLines; ++y)
            for (DWORD x = 0; x < c.outWidth; ++x) {
                std::uint32_t v = 0;
                std::memcpy(&v, &out[(std::size_t(y) * pitch + x) * c.outBytes], c.outBytes);
                // The fourth byte of a 32-bit pixel carries no colour here, so its value is left
                // open.
                if (c.outBytes == 4)
                    v &= 0xFFFFFF;
                wrong += v != c.out;
            }
        EXPECT_EQ(wrong, 0u) << c.name;
        // Past the width and below the last line nothing is written.
        EXPECT_EQ(out[c.outWidth * c.outBytes], 0xEE) << c.name;
        EXPECT_EQ(out[std::size_t(c.outLines) * pitch * c.outBytes], 0xEE) << c.name;
    }
}

TEST(FrameScalers, FullFrameRoutinesTake480Rows)
{
    auto frame =
        Frame<std::uint16_t>(480, [](std::size_t x, std::size_t y) { return std::uint16_t((x + y) & 0x7FFF); });
    // The 769th line lies below the 768 that are written and must keep its 1.
    std::vector<std::uint16_t> full(std::size_t(1024) * 769, 1), part(std::size_t(1024) * 769, 1);
    ScaleFullFrame15Wide(frame.data(), full.data(), 1024);
    ScaleFrame15Wide(frame.data(), part.data(), 480, 1024);
    EXPECT_EQ(full, part);
    EXPECT_EQ(full[std::size_t(768) * 1024], 1);
    // Both buffers hold the same pixels from the first pair of calls, so whatever this smaller 800
    // x 600 output leaves alone still compares equal.
    ScaleFullFrame16(frame.data(), full.data(), 800);
    ScaleFrame16(frame.data(), part.data(), 480, 800);
    EXPECT_EQ(full, part);
}

TEST(FrameScalers, Blending)
{
    struct Case {
        const char* name;
        DWORD alpha;
        std::uint32_t expected;
    };
    // Alpha runs to 256, not 255, so that a full copy is exact. At 128 each byte is the mean of
    // both, the top one included: (0x80 + 0x10) / 2 = 0x48.
    const Case cases[] = {
        {"alpha 256 copies", 256, 0x80402010}, {"alpha 0 keeps", 0, 0x10203040}, {"half", 128, 0x48302828}};
    for (const Case& c : cases) {
        std::uint32_t source[3] = {0x80402010, 0x80402010, 0x80402010};
        std::uint32_t destination[3] = {0x10203040, 0x10203040, 0x10203040};
        // The width is odd. Only the first two pixels are blended, and the third keeps its value
        // even at alpha 256.
        BlendRows32(source, destination, c.alpha, 3, 1, 3);
        EXPECT_EQ(destination[0], c.expected) << c.name;
        EXPECT_EQ(destination[1], c.expected) << c.name;
        EXPECT_EQ(destination[2], 0x10203040u) << c.name << ": the leftover pixel";
    }

    // Per-pixel alpha: the destination's fourth byte counts as 0.
    std::uint32_t source[2] = {0x80FF0000, 0x00FF0000};
    std::uint32_t destination[2] = {0xFF0000FF, 0xFF0000FF};
    BlendRows32PixelAlpha(source, destination, 2, 1, 2);
    // Source alpha 0x80 weighs both sides 128 / 256: red and blue are 255 / 2, cut to 0x7F, and
    // the top byte is 0x80 / 2 = 0x40 because the destination adds 0 to it.
    EXPECT_EQ(destination[0], 0x407F007Fu);
    // Alpha 0 keeps the destination's colour, but its top byte still becomes 0.
    EXPECT_EQ(destination[1], 0x000000FFu);

    // 16-bit results keep five bits a channel: green's lowest bit is 0.
    std::uint16_t white = 0xFFFF, black = 0;
    std::uint16_t d16[2] = {black, black};
    std::uint16_t s16[2] = {white, white};
    BlendRows16(s16, d16, 256, 2, 1, 2);
    // 0xFFDF is white with bit 5 cleared, so green is 62 rather than 63, even for a full copy.
    EXPECT_EQ(d16[0], 0xFFDF);
    std::uint16_t d15[2] = {0, 0};
    std::uint16_t s15[2] = {0x7FFF, 0x7FFF};
    BlendRows15(s15, d15, 256, 2, 1, 2);
    EXPECT_EQ(d15[0], 0x7FFF);
    std::uint32_t s32[2] = {0xFFFFFFFF, 0x00FFFFFF};
    std::uint16_t to16[2] = {0, 0x001F};
    BlendRows32PixelAlphaTo16(s32, to16, 2, 1, 2);
    EXPECT_EQ(to16[0], 0xFFDF);
    EXPECT_EQ(to16[1], 0x001F);
}

TEST(FrameScalers, Dithering)
{
    std::vector<std::uint32_t> white(16, 0xFFFFFFFF), black(16, 0);
    std::vector<std::uint16_t> out(16, 0x1111);
    // White plus a dither offset must stop at the channel's maximum. If it wrapped, pixels with a
    // non-zero offset would turn dark.
    DitherRows32To16(white.data(), out.data(), 4, 4, 4);
    EXPECT_EQ(out, std::vector<std::uint16_t>(16, 0xFFFF));
    DitherRows32To15(white.data(), out.data(), 4, 4, 4);
    EXPECT_EQ(out, std::vector<std::uint16_t>(16, 0x7FFF));
    // Black stays black in 15 bits because a five-bit channel drops three bits: 7 / 8 is 0.
    // Six-bit green drops only two, and 7 / 4 is 1, which the next check relies on.
    DitherRows32To15(black.data(), out.data(), 4, 4, 4);
    EXPECT_EQ(out, std::vector<std::uint16_t>(16, 0));
    // Black under green offset 7 (table row 3, column 2) gives green 1 in "r5g6b5". With
    // four rows the first row uses table row 4 % 4 = 0, the second row 3.
    DitherRows32To16(black.data(), out.data(), 4, 4, 4);
    for (DWORD y = 0; y < 4; ++y)
        for (DWORD x = 0; x < 4; ++x)
            EXPECT_EQ(out[y * 4 + x], (y == 1 && x == 2) ? 1u << 5 : 0u) << x << "," << y;
    // A width of 6 converts only the first group of four.
    std::vector<std::uint32_t> row(6, 0xFFFFFFFF);
    std::vector<std::uint16_t> narrow(6, 0x1111);
    DitherRows32To16(row.data(), narrow.data(), 6, 1, 6);
    EXPECT_EQ(narrow[3], 0xFFFF);
    EXPECT_EQ(narrow[4], 0x1111);
}

TEST(FrameScalers, CheckedEntryRefusesWhatDoesNotFit)
{
    // Three bytes a pixel, all 0x40, so any correct blend gives 0x404040.
    std::vector<std::uint8_t> frame(std::size_t(480) * MovieFrameWidth * 3, 0x40);
    struct Case {
        const char* name;
        EFrameScaler scaler;
        EPixelFormat format;
        DWORD width, height, row, column, rows;
        std::size_t frameBytes;
        bool accepted;
        DWORD lastLine; // the last destination line written, when accepted
    };
    // The limits follow from whole groups of four rows giving five lines of 800 pixels. From row
    // 2, 598 lines are left, which hold 119 groups or 595 lines, so the last is 2 + 595 - 1 = 596.
    // Column 11 of 810 leaves 799 pixels, one too few, and row 597 leaves three lines, less than a
    // group.
    const Case cases[] = {
        {"fits", EFrameScaler::Frame24To32, PF_X8R8G8B8, 800, 600, 0, 0, 480, frame.size(), true, 599},
        {"rows cut to the lines below the row", EFrameScaler::Frame24To32, PF_X8R8G8B8, 800, 600, 2, 0, 480,
         frame.size(), true, 596},
        {"too narrow", EFrameScaler::Frame24To32, PF_X8R8G8B8, 799, 600, 0, 0, 480, frame.size(), false, 0},
        {"column pushes it out", EFrameScaler::Frame24To32, PF_X8R8G8B8, 810, 600, 0, 11, 480, frame.size(), false, 0},
        {"wrong output format", EFrameScaler::Frame24To32, PF_R5G6B5, 800, 600, 0, 0, 480, frame.size(), false, 0},
        {"frame too short", EFrameScaler::Frame24To16, PF_R5G6B5, 800, 600, 0, 0, 480, frame.size() - 1, false, 0},
        {"no group fits", EFrameScaler::Frame24To16, PF_R5G6B5, 800, 600, 597, 0, 480, frame.size(), false, 0},
        {"fewer rows than a group", EFrameScaler::Frame24To16, PF_R5G6B5, 800, 600, 0, 0, 3, frame.size(), false, 0},
    };
    for (const Case& c : cases) {
        // Pitch 0 makes a row exactly width pixels long, which the line offsets below depend on.
        CImageBuffer destination(c.width, c.height, c.format, 0, 1);
        std::memset(destination.bits, 0, std::size_t(c.width) * c.height * GetPixelFormat(c.format).BytesPerPixel());
        bool accepted =
            ScaleFrameChecked(c.scaler, std::span(frame.data(), c.frameBytes), c.rows, destination, c.row, c.column);
        EXPECT_EQ(accepted, c.accepted) << c.name;
        if (!accepted)
            continue;
        const auto* lines = static_cast<const std::uint32_t*>(destination.bits);
        // Pixel 799 is the last one of the line, so this shows that the last group was written to
        // its full width.
        EXPECT_EQ(lines[std::size_t(c.lastLine) * c.width + 799] & 0xFFFFFF, 0x404040u) << c.name;
        // The line after the last must still hold the zeros set above. When the output reaches the
        // bottom there is no such line to read.
        if (c.lastLine + 1 < c.height) {
            EXPECT_EQ(lines[std::size_t(c.lastLine + 1) * c.width], 0u) << c.name;
        }
    }
}
