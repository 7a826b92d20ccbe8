/*
 * Copies pixels between two surfaces, translating them when the formats differ. The ConvertSurface
 * entries differ only in key and palette: they end in LockAndConvertPalette, which takes the locks
 * and calls ConvertPixels, and that picks one converter from the format ids and flags.
 * ConvertPixelValue stands apart and translates a single value without any surface.
 */
#include "display/surface/PixelConvert.h"

#include "display/surface/PixelAccess.h"

#include <algorithm>

using namespace PixelAccess;
using Tarnwel::CSurface;
using Tarnwel::CSurfaceLocks;
using Tarnwel::SurfaceLockRead;
using Tarnwel::SurfaceLockWrite;

namespace {

// Same format, no key: the shared region row by row, or as one block when the rows of both
// surfaces follow each other without a gap.
void CopyRegion(CSurface& destination, const CSurface& source)
{
    const PixelFormatInfo& format = GetPixelFormat(source.format);
    // Formats under 8 bits have no whole-byte pixel to copy; the block-compressed ones, listed
    // with 0 bits, stop here too.
    if (format.bitsPerPixel < 8 || destination.bits == nullptr || source.bits == nullptr)
        return;
    const std::size_t bytes = format.BytesPerPixel();
    const std::size_t width = std::min(destination.width, source.width);
    const std::size_t height = std::min(destination.height, source.height);
    // Pitches count pixels, so both must equal the shared width for one move to cover the region
    // exactly. Two surfaces 640 wide with pitch 640 go as one block; a pitch of 704 on either side
    // needs the row loop, or padding would be copied as pixels.
    if (std::size_t(destination.pitch) == width && std::size_t(source.pitch) == width) {
        std::memmove(destination.bits, source.bits, width * height * bytes);
        return;
    }
    for (std::size_t y = 0; y < height; ++y)
        std::memmove(Row(destination, bytes, y), Row(source, bytes, y), width * bytes);
}

} // namespace

void ConvertPixels(CSurface* destination, CSurface* source, CSurface* palette, bool keyed, DWORD key)
{
    if (destination == nullptr || source == nullptr)
        return;
    const PixelFormatInfo& to = GetPixelFormat(destination->format);
    const PixelFormatInfo& from = GetPixelFormat(source->format);
    // A keyed copy within one format goes on to the converters, because a plain move cannot change
    // the keyed pixels.
    if (destination->format == source->format && !keyed) {
        CopyRegion(*destination, *source);
        return;
    }
    if (to.Has(PffRgb) && from.Has(PffRgb)) {
        ConvertRgbPixels(destination, source, keyed, key);
        return;
    }
    if (palette != nullptr && GetPixelFormat(palette->format).Has(PffRgb) && from.Has(PffPalette) && to.Has(PffRgb)) {
        ConvertIndexedPixels(destination, source, palette, keyed, key);
        return;
    }
    if (to.Has(PffDepth) && from.Has(PffDepth))
        ConvertDepthPixels(destination, source);
}

void LockAndConvertPalette(CSurface* destination, CSurface* source, CSurface* palette, bool keyed, DWORD key)
{
    CSurfaceLocks locks;
    locks.Lock(destination, SurfaceLockWrite);
    locks.Lock(source, SurfaceLockRead);
    locks.Lock(palette, SurfaceLockRead);
    ConvertPixels(destination, source, palette, keyed, key);
}

void LockAndConvert(CSurface* destination, CSurface* source, bool keyed, DWORD key)
{
    LockAndConvertPalette(destination, source, nullptr, keyed, key);
}

void ConvertSurface(CSurface* destination, CSurface* source) { LockAndConvert(destination, source, false, 0); }

void ConvertSurfaceKeyed(CSurface* destination, CSurface* source, DWORD key)
{
    LockAndConvert(destination, source, true, key);
}

void ConvertSurfacePalette(CSurface* destination, CSurface* source, CSurface* palette)
{
    LockAndConvertPalette(destination, source, palette, false, 0);
}

void ConvertSurfacePaletteKeyed(CSurface* destination, CSurface* source, CSurface* palette, DWORD key)
{
    LockAndConvertPalette(destination, source, palette, true, key);
}

DWORD ConvertPixelValue(DWORD destinationFormat, DWORD sourceFormat, DWORD pixel)
{
    const PixelFormatInfo& to = GetPixelFormat(destinationFormat);
    const PixelFormatInfo& from = GetPixelFormat(sourceFormat);
    // Alpha is moved rather than filled, so a source without alpha gives alpha 0. From "x8r8g8b8"
    // to "r5g6b5", 0xFF8040 becomes 0xF800 | 0x400 | 0x8 = 0xFC08.
    return ColorMoves(to, from, true).Apply(pixel);
}
