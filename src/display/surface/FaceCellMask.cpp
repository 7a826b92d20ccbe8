/*
 * Records which cells of a face are marked, as one 64-bit mask per pixel row. SetUp must come
 * first, as it sizes the rows and the cells; MarkRect then adds rectangles, and Clear zeroes only
 * the rows between the bounds that MarkRect widened.
 */
#include "display/surface/FaceCellMask.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int EmptyFirstRow = 1;
constexpr int EmptyLastRow = 0;
constexpr std::uint64_t FirstCell = std::uint64_t(1) << 63;

} // namespace

void CFaceCellMask::SetUp(std::uint32_t faceSize, std::uint32_t rowCount)
{
    rowMasks.assign(rowCount, 0);
    firstRow = EmptyFirstRow;
    lastRow = EmptyLastRow;
    marked = false;
    cellsPerRow = 64;
    // A face of 1000 pixels gives 1000 / 64 = 15, rounded up to cells of 16 pixels.
    cellWidth = std::max(std::bit_ceil(faceSize / cellsPerRow), 1u);
}

void CFaceCellMask::MarkRect(const Rect& rect)
{
    // Still 0 before SetUp, and it divides below.
    if (cellWidth == 0)
        return;
    const std::int64_t rowEnd = std::int64_t(rowMasks.size()) - 1;
    const std::int64_t columnEnd = std::int64_t(cellsPerRow) * cellWidth - 1;
    const std::int64_t top = std::max<std::int64_t>(rect.top, 0);
    const std::int64_t bottom = std::min<std::int64_t>(rect.bottom, rowEnd);
    const std::int64_t left = std::max<std::int64_t>(rect.left, 0);
    const std::int64_t right = std::min<std::int64_t>(rect.right, columnEnd);
    if (top > bottom || left > right)
        return;

    // The empty bounds 1 and 0 would otherwise enter the min and max: a first mark on rows 10 to
    // 20 would start at row 1.
    if (!marked) {
        firstRow = int(top);
        lastRow = int(bottom);
    }
    firstRow = std::min(firstRow, int(top));
    lastRow = std::max(lastRow, int(bottom));
    marked = true;

    const unsigned firstCell = unsigned(left / cellWidth);
    const unsigned lastCell = unsigned(right / cellWidth);
    // Cells firstCell to lastCell: a run of lastCell - firstCell + 1 bits from the top,
    // moved down by firstCell.
    const std::uint64_t run = std::uint64_t(std::int64_t(FirstCell) >> (lastCell - firstCell));
    const std::uint64_t mask = run >> firstCell;
    for (std::int64_t y = top; y <= bottom; ++y)
        rowMasks[std::size_t(y)] |= mask;
}

void CFaceCellMask::Clear()
{
    if (!marked)
        return;
    if (!rowMasks.empty())
        std::fill(rowMasks.begin() + firstRow, rowMasks.begin() + lastRow + 1, 0);
    marked = false;
    firstRow = EmptyFirstRow;
    lastRow = EmptyLastRow;
}
