#include "display/surface/PixelAccess.h"
#include "display/surface/PixelConvert.h"

#include <algorithm>

using namespace PixelAccess;
using Tarnwel::CSurface;

namespace {

// The destination is read and written back under keyed pixels too, so the loop has no
// branch and becomes a vector select.
template <int Bytes>
void CopySkippingKey(CSurface& destination, const CClipRect& to, const CSurface& source, const CClipRect& from,
                     std::size_t width, std::size_t height, DWORD key)
{
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* __restrict in = Row(source, Bytes, from.top + y) + std::size_t(from.left) * Bytes;
        std::uint8_t* __restrict out = Row(destination, Bytes, to.top + y) + std::size_t(to.left) * Bytes;
        for (std::size_t x = 0; x < width; ++x) {
            const DWORD p = Load<Bytes>(in, x);
            Store<Bytes>(out, x, p == key ? Load<Bytes>(out, x) : p);
        }
    }
}

// Moves each edge of rect inside a width x height area and the matching edge of other by the
// same amount, so the two keep pairing the same pixels.
void ShrinkTogether(CClipRect& rect, CClipRect& other, LONG width, LONG height)
{
    const LONG left = std::max<LONG>(0, -rect.left);
    const LONG top = std::max<LONG>(0, -rect.top);
    const LONG right = std::min<LONG>(0, width - 1 - rect.right);
    const LONG bottom = std::min<LONG>(0, height - 1 - rect.bottom);
    rect = CClipRect(rect.left + left, rect.top + top, rect.right + right, rect.bottom + bottom);
    other = CClipRect(other.left + left, other.top + top, other.right + right, other.bottom + bottom);
}

bool IsKeyableFormat(const PixelFormatInfo& format)
{
    return format.Has(PffRgb) && (format.bitsPerPixel == 16 || format.bitsPerPixel == 32);
}

} // namespace

void BlitColorKeyed(CSurface* destination, const CClipRect& destinationRect, CSurface* source,
                    const CClipRect& sourceRect, DWORD argb)
{
    if (destination == nullptr || source == nullptr)
        return;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(destination, Tarnwel::SurfaceLockWrite);
    locks.Lock(source, Tarnwel::SurfaceLockRead);
    const PixelFormatInfo& to = GetPixelFormat(destination->format);
    const PixelFormatInfo& from = GetPixelFormat(source->format);
    if (!IsKeyableFormat(to) || !IsKeyableFormat(from))
        return;
    // A rectangle that does not meet its surface ends the copy.
    if (!ClipToArea(destinationRect, LONG(destination->width), LONG(destination->height)).valid ||
        !ClipToArea(sourceRect, LONG(source->width), LONG(source->height)).valid)
        return;
    // Only copies within one format; a 16- and a 32-bit surface never meet here.
    if (destination->format != source->format || destination->bits == nullptr || source->bits == nullptr)
        return;

    const DWORD key = PackColor(source->format, argb);
    // The copy pairs the rectangles at their top-left corners over the smaller size; both are
    // cut to that size first and then clipped together, so a destination hanging off an
    // edge hides the matching part of the source instead of shifting it.
    CClipRect toRect = destinationRect;
    CClipRect fromRect = sourceRect;
    toRect.right = toRect.left + std::min(toRect.Width(), fromRect.Width()) - 1;
    fromRect.right = fromRect.left + toRect.Width() - 1;
    toRect.bottom = toRect.top + std::min(toRect.Height(), fromRect.Height()) - 1;
    fromRect.bottom = fromRect.top + toRect.Height() - 1;
    ShrinkTogether(toRect, fromRect, LONG(destination->width), LONG(destination->height));
    ShrinkTogether(fromRect, toRect, LONG(source->width), LONG(source->height));
    if (toRect.IsEmpty() || fromRect.IsEmpty())
        return;
    const std::size_t width = std::size_t(toRect.Width());
    const std::size_t height = std::size_t(toRect.Height());
    if (to.bitsPerPixel == 16)
        CopySkippingKey<2>(*destination, toRect, *source, fromRect, width, height, key);
    else
        CopySkippingKey<4>(*destination, toRect, *source, fromRect, width, height, key);
}
