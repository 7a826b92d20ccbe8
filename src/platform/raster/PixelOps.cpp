/*
 * Fills and copies rectangles row by row, directly in a store's memory. FillPixels chooses between
 * two row writers by whether the mask covers the whole pixel; StretchPixels picks source pixels by
 * their centres. Neither checks bounds, so rectangles need a test such as ResolveRect's
 * beforehand.
 */
#include "platform/raster/PixelOps.h"

#include <algorithm>
#include <cstring>

namespace {

void FillRow(std::uint8_t* row, unsigned count, unsigned pixelBytes, DWORD value)
{
    // An empty row must not get the first pixel, and a pixel wider than value's four bytes cannot
    // be copied from it; the loop below sets only its low four bytes.
    if (count > 0 && pixelBytes <= 4) {
        // The first pixel, then the filled part copied after itself: a copy is one check under
        // AddressSanitizer where a loop over the pixels is a check a pixel.
        std::memcpy(row, &value, pixelBytes);
        const std::size_t total = std::size_t(count) * pixelBytes;
        // The filled part doubles each time, and step never exceeds done, so source and
        // destination cannot overlap. Five 4-byte pixels grow from 4 to 8, 16 and then 20 bytes.
        for (std::size_t done = pixelBytes; done < total;) {
            const std::size_t step = std::min(done, total - done);
            std::memcpy(row + done, row, step);
            done += step;
        }
        return;
    }
    for (unsigned i = 0; i < count; ++i)
        for (unsigned b = 0; b < pixelBytes && b < 4; ++b)
            row[i * pixelBytes + b] = static_cast<std::uint8_t>(value >> (8 * b));
}

// Keeps the bits outside mask: a depth clear that leaves the stencil, or the reverse.
void FillRowMasked(std::uint8_t* row, unsigned count, unsigned pixelBytes, DWORD value, DWORD mask)
{
    if (pixelBytes == 4) {
        for (unsigned i = 0; i < count; ++i) {
            DWORD old;
            std::memcpy(&old, row + 4 * i, 4);
            const DWORD next = (old & ~mask) | (value & mask);
            std::memcpy(row + 4 * i, &next, 4);
        }
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        std::uint8_t* p = row + i * pixelBytes;
        for (unsigned b = 0; b < pixelBytes && b < 4; ++b) {
            // A set bit in keep preserves the old one. With mask 0x00FF on a 2-byte pixel, keep is
            // 0x00 for the first byte, which is replaced, and 0xFF for the second, which stays.
            const auto keep = static_cast<std::uint8_t>(~mask >> (8 * b));
            p[b] = static_cast<std::uint8_t>((p[b] & keep) | ((value >> (8 * b)) & ~keep));
        }
    }
}

} // namespace

void FillPixels(PixelStore& store, const RECT& rect, DWORD value, DWORD mask)
{
    const unsigned width = static_cast<unsigned>(rect.right - rect.left);
    const unsigned pixelBytes = store.PixelBytes();
    // Two bytes give 0xFFFF. Four are handled apart because shifting a 32-bit one by 32 is
    // undefined.
    const DWORD fullMask = pixelBytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * pixelBytes)) - 1u;
    const bool whole = (mask & fullMask) == fullMask;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        std::uint8_t* row = store.Row(static_cast<unsigned>(y)) + rect.left * pixelBytes;
        if (whole)
            FillRow(row, width, pixelBytes, value);
        else
            FillRowMasked(row, width, pixelBytes, value, mask);
    }
}

void StretchPixels(const PixelStore& source, const RECT& sourceRect, PixelStore& dest, const RECT& destRect)
{
    const unsigned pixelBytes = source.PixelBytes();
    const long sourceWidth = sourceRect.right - sourceRect.left;
    const long sourceHeight = sourceRect.bottom - sourceRect.top;
    const long destWidth = destRect.right - destRect.left;
    const long destHeight = destRect.bottom - destRect.top;
    for (long dy = 0; dy < destHeight; ++dy) {
        // Doubling both sides puts the half-pixel centre in whole numbers: 4 rows into 2 picks
        // rows 1 and 3. The quotient stays below sourceHeight because 2 * dy + 1 is less than 2 *
        // destHeight.
        const long sy = sourceRect.top + ((2 * dy + 1) * sourceHeight) / (2 * destHeight);
        const std::uint8_t* from = source.Row(static_cast<unsigned>(sy)) + sourceRect.left * pixelBytes;
        std::uint8_t* to = dest.Row(static_cast<unsigned>(destRect.top + dy)) + destRect.left * pixelBytes;
        // With equal widths the formula below reduces to sx == dx, so the row can move in one
        // piece.
        if (sourceWidth == destWidth) {
            std::memmove(to, from, static_cast<std::size_t>(destWidth) * pixelBytes);
            continue;
        }
        for (long dx = 0; dx < destWidth; ++dx) {
            const long sx = ((2 * dx + 1) * sourceWidth) / (2 * destWidth);
            std::memcpy(to + dx * pixelBytes, from + sx * pixelBytes, pixelBytes);
        }
    }
}

bool ResolveRect(const RECT* rect, unsigned width, unsigned height, RECT& out)
{
    if (rect == nullptr) {
        out = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        return true;
    }
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom)
        return false;
    // Right and bottom are exclusive, so they may equal the size. On refusal out is left
    // untouched.
    if (rect->right > static_cast<LONG>(width) || rect->bottom > static_cast<LONG>(height))
        return false;
    out = *rect;
    return true;
}
