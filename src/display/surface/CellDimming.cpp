/*
 * Darkens the parts of a 16-bit surface that lie under the marked cells of a face image. Each mask
 * row is split into runs of set bits, each run becomes a span of face columns, and each face pixel
 * in it is scaled to a block of target pixels whose channels are halved. Scale and channel masks
 * come from geometry, while the halved pixels are those of target.
 */
#include "display/surface/PixelAccess.h"
#include "display/surface/PixelConvert.h"

#include <algorithm>

using namespace PixelAccess;
using Tarnwel::CSurface;

namespace {

// Face pixels of this value are the face's empty background; a run of them is dimmed only
// where it begins after a drawn pixel.
constexpr DWORD BackgroundPixel = 0x0FFF;

struct DimTarget {
    CSurface& surface;
    DWORD halvingMask;
    long rowBegin;
    long rowEnd; // exclusive, already cut at the surface

    // Halves columns [begin, end) of the rows, cut at the surface.
    void HalveColumns(long begin, long end) const
    {
        begin = std::max(begin, 0L);
        end = std::min(end, long(surface.width));
        for (long y = rowBegin; y < rowEnd; ++y) {
            std::uint8_t* row = Row(surface, 2, std::size_t(y));
            for (long x = begin; x < end; ++x)
                Store<2>(row, std::size_t(x), (Load<2>(row, std::size_t(x)) >> 1) & halvingMask);
        }
    }
};

} // namespace

void DimMaskedCells(CSurface* geometry, CSurface* target, CSurface* face, const CFaceCellMask& mask)
{
    if (geometry == nullptr || target == nullptr || face == nullptr)
        return;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(geometry, Tarnwel::SurfaceLockViewport | Tarnwel::SurfaceLockWrite);
    locks.Lock(face, Tarnwel::SurfaceLockRead);
    const PixelFormatInfo& faceFormat = GetPixelFormat(face->format);
    if (GetPixelFormat(target->format).bitsPerPixel != 16 || target->bits == nullptr || face->bits == nullptr)
        return;
    // A row's cells are the bits of one 64-bit word, so more than 64 would shift past its width; a
    // zero face size would spoil the scale below.
    if (face->width == 0 || face->height == 0 || mask.cellsPerRow > 64)
        return;

    const double sx = double(geometry->width) / face->width;
    const double sy = double(geometry->height) / face->height;
    const PixelFormatInfo& format = GetPixelFormat(geometry->format);
    // Clears the bit each channel receives from its upper neighbour in the shift. For r5g6b5 the
    // mask is 0x7BEF, so white 0xFFFF becomes 0x7BEF, half of every channel.
    const DWORD halvingMask = ((format.c0 >> 1) & format.c0) | ((format.c1 >> 1) & format.c1) | 0xF;
    const long cells = long(mask.cellsPerRow);
    const long cellWidth = long(mask.cellWidth);

    // Rows and columns outside the face or the mask are never read.
    const long lastRow = std::min({long(mask.lastRow), long(face->height) - 1, long(mask.rowMasks.size()) - 1});
    for (long r = std::max(mask.firstRow, 0); r <= lastRow; ++r) {
        // Each block ends where the next begins, so no row is halved twice: at a scale of 2.5,
        // face row 0 covers rows 0 to 1 and face row 1 covers 2 to 4.
        const DimTarget dimmed{*target, halvingMask, long(r * sy), std::min(long(r * sy + sy), long(target->height))};
        const std::uint8_t* faceRow = Row(*face, faceFormat.BytesPerPixel(), std::size_t(r));
        const std::uint64_t bits = mask.rowMasks[std::size_t(r)];
        for (long b = 0; b < cells;) {
            if (((bits >> b) & 1) == 0) {
                ++b;
                continue;
            }
            long n = 0;
            while (b + n < cells && ((bits >> (b + n)) & 1) != 0)
                ++n;
            // Bit 0 is the rightmost cell. With 8 cells of width 4, a run of 2 from bit 1 starts
            // at column (8 - 1 - 2) x 4 = 20.
            const long firstColumn = (cells - b - n) * cellWidth;
            const long columns = std::min(n * cellWidth, long(face->width) - firstColumn);
            double x = firstColumn * sx;
            bool previousWasBackground = true;
            bool halvedAny = false;
            double lastHalved = 0;
            for (long c = 0; c < columns; ++c, x += sx) {
                const bool background =
                    LoadAny(faceRow, std::size_t(firstColumn + c), faceFormat.BytesPerPixel()) == BackgroundPixel;
                // Drawn, background, background, drawn halves the first, second and fourth pixels;
                // background opening a run is passed over, as the flag starts true.
                const bool passOver = background && previousWasBackground;
                previousWasBackground = background;
                if (passOver)
                    continue;
                dimmed.HalveColumns(long(x), long(x + sx));
                halvedAny = true;
                lastHalved = x;
            }
            // The block just past the face's last cell is dimmed too, closing the edge.
            if (b == 0 && halvedAny)
                dimmed.HalveColumns(long(lastHalved + sx), long(lastHalved + sx + sx));
            b += n;
        }
    }
}
