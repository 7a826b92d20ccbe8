#pragma once

// The grid of cell marks laid over one panorama face. The panorama item fills it; the
// dimming pass over marked cells only reads it.

#include <cstdint>
#include <vector>

struct CFaceCellMask {
    // One mask per pixel row of the face; bit 0 is the last cell of the row.
    std::vector<std::uint64_t> rowMasks;
    // First and last marked rows, inclusive; first > last while nothing is marked.
    int firstRow = 1;
    int lastRow = 0;
    // Smallest power of two not below the face size divided by the number of cells.
    unsigned cellWidth = 0;
    unsigned cellsPerRow = 0;
};
