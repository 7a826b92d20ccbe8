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

bool IsKeyableFormat(const PixelFormatInfo& format)
{
    return format.Has(PFF_RGB) && (format.bitsPerPixel == 16 || format.bitsPerPixel == 32);
}

} // namespace

void BlitColorKeyed(CSurface* destination, const CClipRect& destinationRect, CSurface* source,
                    const CClipRect& sourceRect, DWORD argb)
{
    if (destination == nullptr || source == nullptr)
        return;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(destination, Tarnwel::SURFACE_LOCK_WRITE);
    locks.Lock(source, Tarnwel::SURFACE_LOCK_READ);
    const PixelFormatInfo& to = GetPixelFormat(destination->format);
    const PixelFormatInfo& from = GetPixelFormat(source->format);
    if (!IsKeyableFormat(to) || !IsKeyableFormat(from))
        return;
    const CClipResult toClip = ClipToArea(destinationRect, LONG(destination->width), LONG(destination->height));
    const CClipResult fromClip = ClipToArea(sourceRect, LONG(source->width), LONG(source->height));
    if (!toClip.valid || !fromClip.valid)
        return;
    // Only copies within one format; a 16- and a 32-bit surface never meet here.
    if (destination->format != source->format || destination->bits == nullptr || source->bits == nullptr)
        return;

    const DWORD key = PackColor(source->format, argb);
    const std::size_t width = std::size_t(std::min(toClip.rect.Width(), fromClip.rect.Width()));
    const std::size_t height = std::size_t(std::min(toClip.rect.Height(), fromClip.rect.Height()));
    if (to.bitsPerPixel == 16)
        CopySkippingKey<2>(*destination, toClip.rect, *source, fromClip.rect, width, height, key);
    else
        CopySkippingKey<4>(*destination, toClip.rect, *source, fromClip.rect, width, height, key);
}
