/*
 * Checks a mask that keeps one 64-bit word for each row of a face, one bit per cell, together with
 * the range of rows marked so far. SetUp sizes and empties it, MarkRect cuts a rectangle to the
 * face and sets the bits under it, and Clear uses the row range to zero no more than was marked.
 * An empty mask has its first row above its last.
 */
#include "display/surface/FaceCellMask.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Cell 0 is the leftmost and sits in the highest bit; c must be 0 to 63.
constexpr std::uint64_t Cell(unsigned c) { return std::uint64_t(1) << (63 - c); }

} // namespace

TEST(FaceCellMask, CellWidthIsTheFacePerCellRoundedUpToAPowerOfTwo)
{
    struct Case {
        std::uint32_t faceSize;
        unsigned cellWidth;
    };
    // 768 / 64 = 12 goes up to 16, and 1000 / 64 also ends at 16. Faces smaller than 64, even 0,
    // keep a width of 1.
    const Case cases[] = {{1024, 16}, {768, 16}, {512, 8}, {64, 1}, {63, 1}, {0, 1}, {2048, 32}, {1000, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faceSize);
        CFaceCellMask mask;
        mask.SetUp(c.faceSize, 1024);
        EXPECT_EQ(mask.cellWidth, c.cellWidth);
        EXPECT_EQ(mask.cellsPerRow, 64u);
        EXPECT_EQ(mask.rowMasks.size(), 1024u);
        EXPECT_FALSE(mask.marked);
    }
}

TEST(FaceCellMask, SetUpEmptiesAMarkedMask)
{
    CFaceCellMask mask;
    mask.SetUp(1024, 8);
    mask.MarkRect({2, 3, 100, 0});
    mask.SetUp(1024, 4);
    EXPECT_EQ(mask.rowMasks, std::vector<std::uint64_t>(4, 0));
    EXPECT_FALSE(mask.marked);
    EXPECT_GT(mask.firstRow, mask.lastRow);
}

TEST(FaceCellMask, MarkRectSetsTheCellsUnderTheRectangle)
{
    struct Case {
        const char* what;
        CFaceCellMask::Rect rect;
        std::uint64_t row;
    };
    // A rectangle is given as first row, last row, right, left, with both ends included. At 16
    // pixels a cell, right = 16 already touches cell 1, and 1000 to 5000 becomes cells 62 to 63.
    const Case cases[] = {
        {"first cell only", {0, 0, 15, 0}, Cell(0)},
        {"into the second cell", {0, 0, 16, 0}, Cell(0) | Cell(1)},
        {"the whole row", {0, 0, 1023, 0}, ~std::uint64_t(0)},
        {"the last cell", {0, 0, 1023, 1008}, Cell(63)},
        {"inside one middle cell", {0, 0, 85, 81}, Cell(5)},
        {"cut at the right edge", {0, 0, 5000, 1000}, Cell(62) | Cell(63)},
        {"cut at the left edge", {0, 0, 20, -40}, Cell(0) | Cell(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFaceCellMask mask;
        mask.SetUp(1024, 4);
        mask.MarkRect(c.rect);
        EXPECT_EQ(mask.rowMasks[0], c.row);
        EXPECT_EQ(mask.rowMasks[1], 0u);
        EXPECT_TRUE(mask.marked);
    }
}

// The bounds span the marks from row 3 to row 7 but do not promise that each row between has bits:
// row 4 stays empty.
TEST(FaceCellMask, MarksAccumulateAndWidenTheRowBounds)
{
    CFaceCellMask mask;
    mask.SetUp(1024, 16);
    mask.MarkRect({5, 7, 15, 0});
    mask.MarkRect({3, 3, 95, 80});
    mask.MarkRect({6, 6, 31, 16});
    EXPECT_EQ(mask.firstRow, 3);
    EXPECT_EQ(mask.lastRow, 7);
    EXPECT_EQ(mask.rowMasks[3], Cell(5));
    EXPECT_EQ(mask.rowMasks[4], 0u);
    EXPECT_EQ(mask.rowMasks[5], Cell(0));
    EXPECT_EQ(mask.rowMasks[6], Cell(0) | Cell(1));
    EXPECT_EQ(mask.rowMasks[7], Cell(0));
    EXPECT_EQ(mask.rowMasks[8], 0u);
}

// A rectangle with nothing left after the cut leaves the bounds at 1 and 0, as in an empty mask.
// Left = 1024 is cell 64, one past the last.
TEST(FaceCellMask, ARectangleIsCutToTheRows)
{
    struct Case {
        const char* what;
        CFaceCellMask::Rect rect;
        bool marked;
        int firstRow;
        int lastRow;
    };
    const Case cases[] = {
        {"above and below the face", {-3, 40, 15, 0}, true, 0, 7},
        {"wholly below", {8, 12, 15, 0}, false, 1, 0},
        {"wholly above", {-5, -1, 15, 0}, false, 1, 0},
        {"wholly right of the cells", {0, 2, 2000, 1024}, false, 1, 0},
        {"upside down", {4, 2, 15, 0}, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFaceCellMask mask;
        mask.SetUp(1024, 8);
        mask.MarkRect(c.rect);
        EXPECT_EQ(mask.marked, c.marked);
        EXPECT_EQ(mask.firstRow, c.firstRow);
        EXPECT_EQ(mask.lastRow, c.lastRow);
        for (std::size_t y = 0; y < 8; ++y)
            EXPECT_EQ(mask.rowMasks[y], c.marked ? Cell(0) : 0u) << "row " << y;
    }
}

TEST(FaceCellMask, ClearZeroesOnlyTheMarkedRows)
{
    CFaceCellMask mask;
    mask.SetUp(1024, 10);
    mask.MarkRect({5, 7, 40, 0});
    // A bit outside the bounds, as no mark would set it, shows what Clear touches.
    mask.rowMasks[9] = 1;
    // Clear trusts the bounds, so a bit written straight into rowMasks outside them survives it.
    mask.Clear();
    for (std::size_t y = 0; y < 9; ++y)
        EXPECT_EQ(mask.rowMasks[y], 0u) << "row " << y;
    EXPECT_EQ(mask.rowMasks[9], 1u);
    EXPECT_FALSE(mask.marked);
    EXPECT_GT(mask.firstRow, mask.lastRow);

    // Not marked: nothing changes.
    mask.Clear();
    EXPECT_EQ(mask.rowMasks[9], 1u);
}
