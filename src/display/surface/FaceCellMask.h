#pragma once

// The grid of cell marks laid over one panorama face. The panorama item fills it and the
// sprite layer marks it; the dimming pass over marked cells only reads it.

#include <cstdint>
#include <vector>

struct CFaceCellMask {
    // The four sides of a marked rectangle, in face pixels, inclusive.
    struct Rect {
        std::int32_t top;
        std::int32_t bottom;
        std::int32_t right;
        std::int32_t left;
    };

    // Exactly rowCount zero rows, nothing marked, and the cell width for a face of faceSize
    // pixels: the face size divided by the cells of a row, rounded up to a power of two
    // (1 for faces narrower than a row of cells).
    void SetUp(std::uint32_t faceSize, std::uint32_t rowCount);
    // ORs the cells under the rectangle into its rows and widens the row bounds. The rectangle
    // is first cut to the rows and to the cells of a row; nothing is marked when none is left.
    void MarkRect(const Rect& rect);
    // Zeroes the rows between the row bounds and empties them.
    void Clear();

    // One mask per pixel row of the face; bit 63 is the first cell of the row, bit 0 the last.
    std::vector<std::uint64_t> rowMasks;
    // First and last marked rows, inclusive; first > last while nothing is marked.
    int firstRow = 1;
    int lastRow = 0;
    // Smallest power of two not below the face size divided by the number of cells.
    unsigned cellWidth = 0;
    unsigned cellsPerRow = 64;
    // Some cell was marked since the last clear.
    bool marked = false;
};
