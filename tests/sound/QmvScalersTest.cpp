// The movie player's enlargers and alpha blenders on synthetic rows: the weights of each
// output pixel and row, the blend tables' entries, and alpha runs over rows.

#include "sound/movie/QmvAlpha.h"
#include "sound/movie/QmvScalers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A picture of 640-pixel rows whose pixel is value(x, y).
template <typename Pixel>
std::vector<Pixel> Picture(int rows, const std::function<Pixel(int, int)>& value)
{
    std::vector<Pixel> out;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < QmvScalerSourceWidth; ++x)
            out.push_back(value(x, y));
    return out;
}

TEST(QmvScalersTest, WeightsAlongTheRowsAndDownTheColumns)
{
    struct Case {
        const char* name;
        int in;
        int out;
        std::function<void(const std::uint32_t*, std::uint32_t*, int, int)> scale;
        std::vector<std::pair<int, int>> weights; // of the first and next source, summing to 8
    };
    const std::vector<Case> cases = {
        {"800", 4, 5, ScaleMovie32To800, {{8, 0}, {2, 6}, {4, 4}, {6, 2}, {8, 0}}},
        {"1024", 5, 8, ScaleMovie32To1024, {{8, 0}, {5, 3}, {8, 0}, {1, 7}, {7, 1}, {8, 0}, {3, 5}, {8, 0}}},
    };
    const int firsts800[] = {0, 0, 1, 2, 3};
    const int firsts1024[] = {0, 0, 1, 1, 2, 3, 3, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int* firsts = c.in == 4 ? firsts800 : firsts1024;
        const int wide = QmvScalerSourceWidth / c.in * c.out;
        // Blue steps along the row, green down the column, red and the fourth byte stay.
        const std::vector<std::uint32_t> source = Picture<std::uint32_t>(c.in, [](int x, int y) {
            return 0x80400000u | std::uint32_t(y * 40) << 8 | std::uint32_t((x % 5) * 40 + 8);
        });
        std::vector<std::uint32_t> out(std::size_t(c.out) * wide + 7, 0xDEADBEEF);
        c.scale(source.data(), out.data(), c.in, wide);
        for (int i = 0; i < c.out; ++i) {
            const auto [wa, wb] = c.weights[std::size_t(i)];
            const std::uint32_t blue =
                std::uint32_t(((firsts[i] % 5) * 40 + 8) * wa + ((firsts[i] + 1) % 5 * 40 + 8) * wb) / 8;
            const std::uint32_t green = std::uint32_t(firsts[i] * 40 * wa + (firsts[i] + 1) * 40 * wb) / 8;
            if (c.in == 5) {
                EXPECT_EQ(out[std::size_t(i)] & 0xFF, blue) << i;
            }
            EXPECT_EQ((out[std::size_t(i) * wide] >> 8) & 0xFF, green) << i;
            EXPECT_EQ(out[std::size_t(i) * wide] >> 16, 0x8040u) << i;
        }
        EXPECT_EQ(out[std::size_t(c.out) * wide], 0xDEADBEEF);
    }
}

TEST(QmvScalersTest, SixteenBitChannelsStayApart)
{
    // Full red and no green next to no red and full green: no carry crosses the channels.
    const std::vector<std::uint16_t> source565 =
        Picture<std::uint16_t>(4, [](int x, int) { return std::uint16_t(x % 2 ? 0x07E0 : 0xF800); });
    std::vector<std::uint16_t> out(5 * 800);
    ScaleMovie565To800(source565.data(), out.data(), 4, 800);
    // (a + 3b) / 4 of a = red 31 and b = green 63: red 7, green 47.
    EXPECT_EQ(out[1], std::uint16_t(7 << 11 | 47 << 5));
    EXPECT_EQ(out[0], 0xF800);
    const std::vector<std::uint16_t> source555 =
        Picture<std::uint16_t>(5, [](int x, int) { return std::uint16_t(x % 2 ? 0x03E0 : 0x7C00); });
    std::vector<std::uint16_t> out1024(8 * 1024);
    ScaleMovie555To1024(source555.data(), out1024.data(), 5, 1024);
    // (5a + 3b) / 8: red 19, green 11.
    EXPECT_EQ(out1024[1], std::uint16_t(19 << 10 | 11 << 5));
}

TEST(QmvScalersTest, FixedVariantsEnlargeAWhole640By480Picture)
{
    const std::vector<std::uint16_t> source =
        Picture<std::uint16_t>(QmvScalerFixedRows, [](int x, int y) { return std::uint16_t((x + y) & 0xFFFF); });
    struct Case {
        const char* name;
        void (*fixed)(const std::uint16_t*, std::uint16_t*, int);
        void (*scale)(const std::uint16_t*, std::uint16_t*, int, int);
        int width;
        int rows;
    };
    const Case cases[] = {
        {"555To800", ScaleMovie555To800Fixed, ScaleMovie555To800, 800, 600},
        {"565To800", ScaleMovie565To800Fixed, ScaleMovie565To800, 800, 600},
        {"555To1024", ScaleMovie555To1024Fixed, ScaleMovie555To1024, 1024, 768},
        {"565To1024", ScaleMovie565To1024Fixed, ScaleMovie565To1024, 1024, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One row more than the enlargement: it stays as it was.
        std::vector<std::uint16_t> fixed(std::size_t(c.width) * std::size_t(c.rows + 1), 0xBEEF);
        std::vector<std::uint16_t> scaled = fixed;
        c.fixed(source.data(), fixed.data(), c.width);
        c.scale(source.data(), scaled.data(), QmvScalerFixedRows, c.width);
        EXPECT_EQ(fixed, scaled);
        EXPECT_NE(fixed[std::size_t(c.width) * std::size_t(c.rows - 1) + 1], 0xBEEF);
        EXPECT_EQ(fixed[std::size_t(c.width) * std::size_t(c.rows)], 0xBEEF);
    }
}

TEST(QmvScalersTest, ClippedCopiesCutToThePictureAndTheClip)
{
    // A 4 x 3 picture whose pixel is 10 y + x + 1 into an 6 x 5 destination of zeros.
    std::vector<std::uint32_t> picture;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            picture.push_back(std::uint32_t(10 * y + x + 1));
    struct Case {
        const char* name;
        QmvCopyRect rectangle;
        int x, y;
        QmvCopyRect clip;
        std::vector<std::uint32_t> rows; // the destination's 6 x 5 pixels
    };
    const QmvCopyRect all{0, 0, 6, 5};
    const std::vector<Case> cases = {
        {"inside", {1, 0, 3, 2}, 2, 1, all, {0,  0, 0, 0, 0, 0, 0, 0, 2, 3, 0, 0, 0, 0, 12,
                                             13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"past the picture", {-1, 2, 9, 9}, 0, 0, all, {0, 21, 22, 23, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                        0, 0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"cut by the clip", {0, 0, 4, 3}, -1, 3, {0, 0, 2, 4}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                0, 0, 0, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"nothing left", {0, 0, 4, 3}, 6, 0, all, std::vector<std::uint32_t>(30, 0)},
        {"empty rectangle", {2, 1, 2, 3}, 0, 0, all, std::vector<std::uint32_t>(30, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> destination(30, 0);
        CopyRectClipped32(picture.data(), 4, 3, c.rectangle, destination.data(), 6, c.x, c.y, c.clip);
        EXPECT_EQ(destination, c.rows);
        // The 16-bit copy moves the same pixels.
        const std::vector<std::uint16_t> picture16(picture.begin(), picture.end());
        std::vector<std::uint16_t> destination16(30, 0);
        CopyRectClipped16(picture16.data(), 4, 3, c.rectangle, destination16.data(), 6, c.x, c.y, c.clip);
        EXPECT_EQ(destination16, std::vector<std::uint16_t>(c.rows.begin(), c.rows.end()));
    }
}

TEST(QmvAlphaTest, BlendTablesAndBlenders)
{
    QmvAlphaTables tables565;
    QmvAlphaTables tables555;
    BuildAlphaTables(tables565, true);
    BuildAlphaTables(tables555, false);
    EXPECT_EQ(tables565.High(0, 0xFF), 0xF6C0u);
    EXPECT_EQ(tables555.High(0, 0xFF), 0x7AE0u);
    EXPECT_EQ(tables565.Low(0, 0xFF), (7u * 31 >> 5) << 5 | (31u * 31 >> 5));
    // Level 31 weights the background by nothing.
    EXPECT_EQ(tables565.High(31, 0xFF), 0u);

    // Three rows of 4 in a pitch of 6: a run of 6 at 16 crosses the first row's end, one of 3
    // at 31 copies, one of 200 at 0 keeps, and runs past the picture are cut off.
    const std::vector<std::uint32_t> source(12, 0x00C8C8C8);
    std::vector<std::uint32_t> destination(18, 0x00101010);
    const std::vector<std::uint8_t> runs = {5, 16, 2, 31, 199, 0, 9, 31};
    BlendAlphaRows32(source.data(), destination.data(), runs, 4, 3, 6);
    // d + (s - d) / 2 with s = 200, d = 16.
    const std::uint32_t half = 0x006C6C6C;
    const std::vector<std::uint32_t> expected = {
        half,       half,       half,       half,       0x00101010, 0x00101010, half,       half,       0x00C8C8C8,
        0x00C8C8C8, 0x00101010, 0x00101010, 0x00C8C8C8, 0x00101010, 0x00101010, 0x00101010, 0x00101010, 0x00101010};
    EXPECT_EQ(destination, expected);

    // The 16-bit blend adds the source to the tables' weighting of the background.
    const std::vector<std::uint16_t> source16(2, 0x0841);
    std::vector<std::uint16_t> destination16 = {0xFFFF, 0xFFFF};
    const std::vector<std::uint8_t> runs16 = {1, 10};
    BlendAlphaRows16(source16.data(), destination16.data(), runs16, 2, 1, 2, tables565);
    EXPECT_EQ(destination16[0], std::uint16_t(0x0841 + tables565.High(10, 0xFF) + tables565.Low(10, 0xFF)));
}

} // namespace
