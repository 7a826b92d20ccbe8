/*
 * Scales and converts one rectangle of pixels into another, one destination row at a time. Each
 * destination pixel is mapped back to its source position by its centre, so no destination pixel
 * is left out or written twice. Without linear filtering one source pixel is read and written;
 * with it, two horizontal blends are joined by a vertical one. Both ways carry the pixel as a
 * 32-bit colour between the source format and the destination format.
 */
#include "platform/d3d9/StretchCopy.h"

#include "platform/raster/RasterPixels.h"

#include <algorithm>
#include <cstdint>

namespace {

// The source sample of one destination column or row under linear filtering: the first of
// the two pixels blended, and the second's weight in 256ths.
struct LinearTap {
    long first;
    long second;
    std::uint32_t weight;
};

// Destination pixel d's centre mapped into the source span [0, sourceSize), pixel centres
// on both sides, clamped to the span so the edges repeat their last pixel.
LinearTap MapLinear(long d, long sourceSize, long destSize)
{
    const long scaled = ((2 * d + 1) * sourceSize * 256) / (2 * destSize) - 128;
    const long clamped = std::clamp(scaled, 0L, (sourceSize - 1) * 256);
    const long first = clamped >> 8;
    return {first, std::min(first + 1, sourceSize - 1), static_cast<std::uint32_t>(clamped & 255)};
}

// For d below destSize the result stays below sourceSize, so no clamp is needed. Shrinking 4
// pixels to 2 picks 1 and 3; stretching 2 to 4 picks 0, 0, 1, 1.
long MapPoint(long d, long sourceSize, long destSize) { return ((2 * d + 1) * sourceSize) / (2 * destSize); }

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t x = (a >> shift) & 255;
        const std::uint32_t y = (b >> shift) & 255;
        // The weights add up to 256 and 128 rounds to nearest. The largest sum, 255 * 256 + 128,
        // still shifts down to 255, so no channel carries into the next.
        result |= ((x * (256 - weight) + y * weight + 128) >> 8) << shift;
    }
    return result;
}

// x and y count from the rectangle's corner, not the surface's.
std::uint32_t ReadAt(const PixelStore& store, const RECT& rect, long x, long y)
{
    const unsigned bytes = store.PixelBytes();
    const std::uint8_t* row = store.Row(static_cast<unsigned>(rect.top + y));
    return Raster::ReadColor(store.info->format, row + static_cast<std::size_t>(rect.left + x) * bytes);
}

} // namespace

bool IsStretchConversion(D3DFORMAT from, D3DFORMAT to)
{
    return Raster::IsColorTarget(from) && Raster::IsColorTarget(to);
}

void StretchConvertPixels(const PixelStore& source, const RECT& sourceRect, PixelStore& dest, const RECT& destRect,
                          D3DTEXTUREFILTERTYPE filter)
{
    const long sourceWidth = sourceRect.right - sourceRect.left;
    const long sourceHeight = sourceRect.bottom - sourceRect.top;
    const long destWidth = destRect.right - destRect.left;
    const long destHeight = destRect.bottom - destRect.top;
    const unsigned destBytes = dest.PixelBytes();
    const D3DFORMAT destFormat = dest.info->format;
    for (long dy = 0; dy < destHeight; ++dy) {
        std::uint8_t* row = dest.Row(static_cast<unsigned>(destRect.top + dy)) + destRect.left * destBytes;
        if (filter != D3DTEXF_LINEAR) {
            const long sy = MapPoint(dy, sourceHeight, destHeight);
            for (long dx = 0; dx < destWidth; ++dx)
                Raster::WriteColor(destFormat, row + dx * destBytes,
                                   ReadAt(source, sourceRect, MapPoint(dx, sourceWidth, destWidth), sy));
            continue;
        }
        // With equal sizes every weight is 0, so a linear copy without scaling leaves the colours
        // unblended.
        const LinearTap ty = MapLinear(dy, sourceHeight, destHeight);
        for (long dx = 0; dx < destWidth; ++dx) {
            const LinearTap tx = MapLinear(dx, sourceWidth, destWidth);
            const std::uint32_t top = Blend(ReadAt(source, sourceRect, tx.first, ty.first),
                                            ReadAt(source, sourceRect, tx.second, ty.first), tx.weight);
            const std::uint32_t bottom = Blend(ReadAt(source, sourceRect, tx.first, ty.second),
                                               ReadAt(source, sourceRect, tx.second, ty.second), tx.weight);
            Raster::WriteColor(destFormat, row + dx * destBytes, Blend(top, bottom, ty.weight));
        }
    }
}
