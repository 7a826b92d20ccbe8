/*
 * Brings a decoded movie picture onto a locked surface, at its own size or enlarged. The green
 * width of the target's format picks both the row converter and the scaler, and a width other than
 * 5, 6 or 8 draws nothing. Present clamps the picture and converts it straight into the target.
 * PresentScaled first converts the whole picture into a work image of the target's format, then
 * passes that to EnlargeMoviePicture. Pitches are counted in pixels, so byte offsets multiply them
 * by the bytes per pixel.
 */
#include "ui/video/MoviePicture.h"

#include "display/surface/BlitRows.h"
#include "display/surface/FrameScalers.h"
#include "display/surface/PixelFormat.h"

#include <algorithm>

MovieRowConverter MovieConverterFor(int sourceBytes, unsigned greenBits)
{
    // Any sourceBytes other than 3 is taken as 4-byte pixels.
    if (sourceBytes == 3)
        return greenBits == 5   ? &BlitRows24To555Dither
               : greenBits == 6 ? &BlitRows24To565Dither
               : greenBits == 8 ? &BlitRows24To32
                                : nullptr;
    return greenBits == 5   ? &BlitRows32To555Dither
           : greenBits == 6 ? &BlitRows32To565Dither
           : greenBits == 8 ? &BlitRows32To32
                            : nullptr;
}

// The count tells 5-5-5 from 5-6-5, which the bytes per pixel cannot: both take two.
unsigned GreenBitsOf(const Tarnwel::CSurface& surface) { return CountMaskBits(GetPixelFormat(surface.format).c1); }

unsigned BytesPerPixelOf(const Tarnwel::CSurface& surface) { return GetPixelFormat(surface.format).BytesPerPixel(); }

MovieCopy MovieCopy::Clamp(const Tarnwel::CSurface& target, const CClipRect& rectangle, int width, int height)
{
    MovieCopy copy;
    const LONG left = std::max<LONG>(rectangle.left, 0);
    const LONG top = std::max<LONG>(rectangle.top, 0);
    // Edges are inclusive, hence the -1 here and the +1 in the sizes. A 640-wide picture at left
    // -10 with right 629 on an 800-wide target gives x 0, sourceX 10 and width 630.
    const LONG right = std::min<LONG>({rectangle.right, LONG(target.width) - 1, rectangle.left + width - 1});
    const LONG bottom = std::min<LONG>({rectangle.bottom, LONG(target.height) - 1, rectangle.top + height - 1});
    copy.x = left;
    copy.y = top;
    copy.sourceX = left - rectangle.left;
    copy.sourceY = top - rectangle.top;
    copy.width = right - left + 1;
    copy.height = bottom - top + 1;
    return copy;
}

void MoviePicture::Present(Tarnwel::CSurface& target, const CClipRect& rectangle) const
{
    const MovieRowConverter convert = MovieConverterFor(bytesPerPixel, GreenBitsOf(target));
    const MovieCopy copy = MovieCopy::Clamp(target, rectangle, width, height);
    // The empty test must precede the casts below, where a negative size would turn into a huge
    // unsigned one.
    if (!convert || !target.bits || copy.Empty())
        return;
    const std::size_t targetBytes = BytesPerPixelOf(target);
    auto* destination = static_cast<std::uint8_t*>(target.bits) +
                        (std::size_t(copy.y) * std::size_t(target.pitch) + std::size_t(copy.x)) * targetBytes;
    const std::uint8_t* source = pixels + (std::size_t(copy.sourceY) * std::size_t(pitch) + std::size_t(copy.sourceX)) *
                                              std::size_t(bytesPerPixel);
    // Whole rows without gaps go in one call, so the dither runs as over a whole picture.
    if (copy.width == width && pitch == width) {
        // Full width means sourceX is 0. Rows may still be cut at the top or bottom, as the
        // remaining ones stay contiguous.
        convert(source, destination, DWORD(copy.width), DWORD(copy.height), target.pitch);
        return;
    }
    // The converter takes no source pitch, so a narrowed or gapped picture goes row by row.
    for (LONG row = 0; row < copy.height; ++row)
        convert(source + std::size_t(row) * std::size_t(pitch) * std::size_t(bytesPerPixel),
                destination + std::size_t(row) * std::size_t(target.pitch) * targetBytes, DWORD(copy.width), 1,
                target.pitch);
}

void EnlargeMoviePicture(const void* source, int rows, Tarnwel::CSurface& target, bool wide)
{
    const LONG outWidth = wide ? 1024 : 800;
    // Rows grow by the same ratio as the 640 columns: 480 rows become 768 for 1024 columns, or 600
    // for 800. Dividing first drops an incomplete group, so 478 rows count as 595 in the narrow
    // case.
    const LONG outRows = wide ? rows / 5 * 8 : rows / 4 * 5;
    if (!target.bits || LONG(target.width) < outWidth || LONG(target.height) < outRows)
        return;
    const DWORD pitch = DWORD(target.pitch);
    switch (GreenBitsOf(target)) {
    case 5:
        (wide ? ScaleFrame15Wide : ScaleFrame15)(source, target.bits, DWORD(rows), pitch);
        break;
    case 6:
        (wide ? ScaleFrame16Wide : ScaleFrame16)(source, target.bits, DWORD(rows), pitch);
        break;
    case 8:
        (wide ? ScaleFrame32Wide : ScaleFrame32)(source, target.bits, DWORD(rows), pitch);
        break;
    default:
        break;
    }
}

void MoviePicture::PresentScaled(Tarnwel::CSurface& target, CImageBuffer& scaling, bool wide) const
{
    const MovieRowConverter convert = MovieConverterFor(bytesPerPixel, GreenBitsOf(target));
    // The picture is converted in one call without a source pitch, so its rows must have no gaps.
    if (!convert || width != int(MovieFrameWidth) || height > 480 || pitch != width)
        return;
    scaling.Recreate(DWORD(width), DWORD(height), static_cast<EPixelFormat>(target.format), 0, 1);

    Tarnwel::CSurfaceLocks locks;
    locks.Lock(scaling.IsEmpty() ? nullptr : &scaling, Tarnwel::SurfaceLockWrite);
    if (!scaling.bits)
        return;
    convert(pixels, scaling.bits, DWORD(width), DWORD(height), scaling.pitch);
    EnlargeMoviePicture(scaling.bits, height, target, wide);
}
