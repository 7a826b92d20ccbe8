/*
 * Copies a rectangle of pixels between two surfaces in memory, one to one or scaled by nearest
 * neighbour, converting RGB layouts on request. The constructor only records both sides; Run
 * compares the rectangles as asked, then clips, then copies, and the copy step relies on the
 * clipped rectangles and 16.16 steps left in the members by the steps before it. Surfaces are
 * locked only once there is something to copy, and the locks end with the copying method.
 * Rectangle edges are inclusive throughout.
 */
#include "display/surface/SoftBlit.h"

#include "display/surface/PixelAccess.h"
#include "display/surface/PixelFormat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

using Tarnwel::CSurface;

namespace {

// Bytes of a pixel the copy moves whole, 0 when it cannot.
DWORD CopyBytes(DWORD format)
{
    const PixelFormatInfo& info = GetPixelFormat(format);
    // Sizes that are not whole bytes give 0 as well: a 4-bit pixel cannot be addressed alone,
    // while 16 bits give 2.
    if (info.Has(PffCompressed) || info.bitsPerPixel == 0 || info.bitsPerPixel % 8 != 0)
        return 0;
    return info.bitsPerPixel / 8;
}

// The destination locked for writing and the source for reading; members are destroyed in
// reverse, so the source is given back first.
struct BlitLocks {
    Tarnwel::CSurfaceLocks destination;
    Tarnwel::CSurfaceLocks source;
    BlitLocks(CSurface* to, CSurface* from)
    {
        // The destination goes first because Lock skips a surface that is already locked: when
        // both sides are one surface, it is locked once, for writing, and released once.
        destination.Lock(to, Tarnwel::SurfaceLockWrite);
        source.Lock(from, Tarnwel::SurfaceLockRead);
    }
};

bool SameSize(const CClipRect& a, const CClipRect& b) { return a.Width() == b.Width() && a.Height() == b.Height(); }

// Moves each edge of rect inside clip and the matching edge of other by the same amount.
void ShrinkTogether(CClipRect& rect, CClipRect& other, const CClipRect& clip)
{
    // The top and left moves are never negative, the bottom and right ones never positive, so a
    // rectangle can only shrink. With rect.left at -5 and clip.left at 0, both left edges move by
    // 5; with rect.right at 700 and clip.right at 639, both right edges move by -61. A rect wholly
    // outside clip ends with crossed edges, which the caller must test for.
    const LONG top = std::max<LONG>(0, clip.top - rect.top);
    const LONG left = std::max<LONG>(0, clip.left - rect.left);
    const LONG bottom = std::min<LONG>(0, clip.bottom - rect.bottom);
    const LONG right = std::min<LONG>(0, clip.right - rect.right);
    rect = CClipRect(rect.left + left, rect.top + top, rect.right + right, rect.bottom + bottom);
    other = CClipRect(other.left + left, other.top + top, other.right + right, other.bottom + bottom);
}

// Each destination pixel of d takes the source pixel its 16.16 position falls on, passed
// through pixel (the identity, or a move through the channel masks).
template <int SourceBytes, int DestinationBytes, class Pixel>
void ScaleRowsThrough(const CSurface& destination, const CClipRect& d, const CClipRect& dRect, const CSurface& source,
                      const CClipRect& sRect, DWORD stepX, DWORD stepY, const Pixel& pixel)
{
    // Both limits must be at least 0 for the clamps below, so the source surface must not be
    // empty; the clipping methods have refused that case.
    const long long lastRow = static_cast<long long>(source.height) - 1;
    const long long lastColumn = static_cast<long long>(source.width) - 1;
    // Starts at the first visible column but measures from the unclipped dRect, so clipping does
    // not shift the picture. With a step of 32768 (half a source pixel), sRect.left 0 and 10
    // columns cut off, startX is 327680, which is column 5. The 64-bit type keeps these products
    // from overflowing.
    const long long startX = (long long)sRect.left * 65536 + (long long)(d.left - dRect.left) * stepX;
    for (LONG y = d.top; y <= d.bottom; ++y) {
        const long long sy = ((long long)sRect.top * 65536 + (long long)(y - dRect.top) * stepY) >> 16;
        const std::uint8_t* from = PixelAccess::Row(source, SourceBytes, std::size_t(std::clamp(sy, 0LL, lastRow)));
        std::uint8_t* to = PixelAccess::Row(destination, DestinationBytes, std::size_t(y));
        long long sx = startX;
        for (LONG x = d.left; x <= d.right; ++x, sx += stepX) {
            // Clamping repeats the border pixel where sRect reaches outside the source surface, so
            // no pixel beyond it is read.
            const std::size_t column = std::size_t(std::clamp(sx >> 16, 0LL, lastColumn));
            PixelAccess::Store<DestinationBytes>(to, std::size_t(x),
                                                 pixel(PixelAccess::Load<SourceBytes>(from, column)));
        }
    }
}

template <int Bytes>
void ScaleRows(const CSurface& destination, const CClipRect& d, const CClipRect& dRect, const CSurface& source,
               const CClipRect& sRect, DWORD stepX, DWORD stepY)
{
    ScaleRowsThrough<Bytes, Bytes>(destination, d, dRect, source, sRect, stepX, stepY, [](DWORD p) { return p; });
}

template <int SourceBytes, int DestinationBytes>
void ConvertScaledRows(const CSurface& destination, const CClipRect& d, const CClipRect& dRect, const CSurface& source,
                       const CClipRect& sRect, DWORD stepX, DWORD stepY, const PixelAccess::ChannelMoves& moves)
{
    ScaleRowsThrough<SourceBytes, DestinationBytes>(destination, d, dRect, source, sRect, stepX, stepY,
                                                    [&moves](DWORD p) { return moves.Apply(p); });
}

using ScaledConverter = void (*)(const CSurface&, const CClipRect&, const CClipRect&, const CSurface&, const CClipRect&,
                                 DWORD, DWORD, const PixelAccess::ChannelMoves&);

template <int SourceBytes>
constexpr std::array<ScaledConverter, 4> ConvertersTo()
{
    return {ConvertScaledRows<SourceBytes, 1>, ConvertScaledRows<SourceBytes, 2>, ConvertScaledRows<SourceBytes, 3>,
            ConvertScaledRows<SourceBytes, 4>};
}

// [source bytes - 1][destination bytes - 1]
constexpr std::array<std::array<ScaledConverter, 4>, 4> ScaledConverters = {ConvertersTo<1>(), ConvertersTo<2>(),
                                                                            ConvertersTo<3>(), ConvertersTo<4>()};

} // namespace

// Reads only the surface's description, so no lock is needed yet, but surface must not be null. A
// null rect asks for the whole surface.
CSoftBlit::Side CSoftBlit::MakeSide(CSurface* surface, const CClipRect* rect)
{
    Side side;
    side.surface = surface;
    side.format = surface->format;
    // A compressed side keeps its default rectangles; CopyBytes gives 0 for its format, so neither
    // copy method moves anything.
    if (GetPixelFormat(side.format).Has(PffCompressed))
        return side;
    // The edges are inclusive, so a surface 640 wide has columns 0 to 639.
    side.clip = CClipRect(0, 0, LONG(surface->width) - 1, LONG(surface->height) - 1);
    side.rect = rect != nullptr ? *rect : side.clip;
    return side;
}

CSoftBlit::CSoftBlit(CSurface* destination, CSurface* source, DWORD flags)
    : m_source(MakeSide(source, nullptr)), m_destination(MakeSide(destination, nullptr)), m_flags(flags)
{
}

CSoftBlit::CSoftBlit(CSurface* destination, const CClipRect& destinationRect, CSurface* source,
                     const CClipRect& sourceRect, DWORD flags)
    : m_source(MakeSide(source, &sourceRect)), m_destination(MakeSide(destination, &destinationRect)), m_flags(flags)
{
}

void CSoftBlit::Run()
{
    const CClipRect& d = m_destination.rect;
    const CClipRect& c = m_destination.clip;
    // The test for an empty destination must come before ClipScaled, which divides by its width
    // and height.
    if (d.right < c.left || d.left > c.right || d.bottom < c.top || d.top > c.bottom || d.IsEmpty())
        return;
    // Compares the rectangles before clipping, so a one-to-one copy that is partly cut off is not
    // mistaken for a scaled one.
    if (SameSize(m_source.rect, d)) {
        if (ClipSameSize())
            CopySameSize();
        return;
    }
    if (ClipScaled())
        CopyScaled();
}

bool CSoftBlit::ClipSameSize()
{
    CClipRect destination = m_destination.rect;
    CClipRect source = m_source.rect;
    // The second call cannot push the destination back out of its clip, since it too only moves
    // edges inward.
    ShrinkTogether(destination, source, m_destination.clip);
    // The source comes from callers' widgets too: what lies outside its surface is not read.
    ShrinkTogether(source, destination, m_source.clip);
    m_destination.clipped = destination;
    m_source.clipped = source;
    return !source.IsEmpty() && !destination.IsEmpty();
}

bool CSoftBlit::ClipScaled()
{
    const CClipRect& d = m_destination.rect;
    const CClipRect& c = m_destination.clip;
    // Only the destination is cut. The source rectangle stays whole because the scale and the
    // pixel positions are worked out from the full pair.
    m_destination.clipped = CClipRect(std::max(d.left, c.left), std::max(d.top, c.top), std::min(d.right, c.right),
                                      std::min(d.bottom, c.bottom));
    m_source.clipped = m_source.rect;
    const CClipRect& s = m_source.rect;
    if (s.IsEmpty() || m_source.clip.IsEmpty())
        return false;
    // Source pixels per destination pixel in 16.16: 100 pixels stretched over 200 give 32768, and
    // 200 squeezed into 100 give 131072. The product is formed in 64 bits, as a width of 65536
    // would already overflow 32.
    m_stepX = DWORD((unsigned long long)s.Width() * 65536 / DWORD(d.Width()));
    m_stepY = DWORD((unsigned long long)s.Height() * 65536 / DWORD(d.Height()));
    return !m_destination.clipped.IsEmpty();
}

bool CSoftBlit::Converts() const
{
    // Equal formats need no channel moves and take the plain byte copy instead.
    if (m_source.format == m_destination.format || (m_flags & SoftBlitConvert) == 0)
        return false;
    const PixelFormatInfo& to = GetPixelFormat(m_destination.format);
    const PixelFormatInfo& from = GetPixelFormat(m_source.format);
    // The CopyBytes tests also protect the table lookup in CopyConverted, where a size of 0 bytes
    // would give an index below 0.
    return to.Has(PffRgb) && from.Has(PffRgb) && CopyBytes(m_destination.format) != 0 &&
           CopyBytes(m_source.format) != 0;
}

// Needs m_stepX and m_stepY set beforehand, by ClipScaled or by CopySameSize. The two rectangles
// fix which source pixel each destination pixel starts from; only m_destination.clipped is
// written.
void CSoftBlit::CopyConverted(const CClipRect& destinationRect, const CClipRect& sourceRect)
{
    const BlitLocks locks(m_destination.surface, m_source.surface);
    const CSurface& to = *m_destination.surface;
    const CSurface& from = *m_source.surface;
    // Tested after locking, because bits are valid only while a surface is locked.
    if (to.bits == nullptr || from.bits == nullptr)
        return;
    const PixelFormatInfo& toFormat = GetPixelFormat(m_destination.format);
    const PixelFormatInfo& fromFormat = GetPixelFormat(m_source.format);
    const PixelAccess::ChannelMoves moves = PixelAccess::ColorMoves(toFormat, fromFormat, fromFormat.Has(PffAlpha));
    ScaledConverters[fromFormat.BytesPerPixel() - 1][toFormat.BytesPerPixel() - 1](
        to, m_destination.clipped, destinationRect, from, sourceRect, m_stepX, m_stepY, moves);
}

void CSoftBlit::CopySameSize()
{
    // Conversion is tried first, so it wins over SoftBlitRaw when both flags are set.
    if (Converts()) {
        // 65536 is 1.0 in 16.16, so each destination pixel advances the source by exactly one.
        // Both rectangles are already clipped by equal amounts and can serve as the pair.
        m_stepX = 65536;
        m_stepY = 65536;
        CopyConverted(m_destination.clipped, m_source.clipped);
        return;
    }
    const DWORD bytes = CopyBytes(m_source.format);
    // Raw copying still needs equal pixel sizes, as the row length in bytes is shared by both
    // sides.
    if (bytes == 0 || CopyBytes(m_destination.format) != bytes)
        return;
    if (m_source.format != m_destination.format && (m_flags & SoftBlitRaw) == 0)
        return;
    const BlitLocks locks(m_destination.surface, m_source.surface);
    CSurface& to = *m_destination.surface;
    const CSurface& from = *m_source.surface;
    if (to.bits == nullptr || from.bits == nullptr)
        return;
    const CClipRect& d = m_destination.clipped;
    const CClipRect& s = m_source.clipped;
    // Two surfaces never share bytes: only a blit within one surface needs memmove, which
    // also runs byte by byte under AddressSanitizer.
    const bool within = &to == &from;
    const auto copy = [within](void* target, const void* origin, std::size_t size) {
        within ? std::memmove(target, origin, size) : std::memcpy(target, origin, size);
    };
    // One block is enough only when neither surface has padding after its rows and both are copied
    // whole; with padding, the rows would not lie end to end.
    const bool packed =
        to.pitch == LONG(to.width) && from.pitch == LONG(from.width) && d == m_destination.clip && s == m_source.clip;
    if (packed) {
        copy(to.bits, from.bits, std::size_t(bytes) * to.width * to.height);
        return;
    }
    const std::size_t rowBytes = std::size_t(d.Width()) * bytes;
    for (LONG row = 0; row < d.Height(); ++row) {
        std::uint8_t* target = PixelAccess::Row(to, bytes, std::size_t(d.top + row)) + std::size_t(d.left) * bytes;
        const std::uint8_t* origin =
            PixelAccess::Row(from, bytes, std::size_t(s.top + row)) + std::size_t(s.left) * bytes;
        copy(target, origin, rowBytes);
    }
}

void CSoftBlit::CopyScaled()
{
    if (Converts()) {
        // Passes the rectangles as asked, not the clipped ones, because the steps were derived
        // from them.
        CopyConverted(m_destination.rect, m_source.rect);
        return;
    }
    const DWORD bytes = CopyBytes(m_source.format);
    // SoftBlitRaw is not consulted here: a scaled copy between different formats happens only
    // through conversion.
    if (bytes == 0 || m_source.format != m_destination.format)
        return;
    const BlitLocks locks(m_destination.surface, m_source.surface);
    const CSurface& to = *m_destination.surface;
    const CSurface& from = *m_source.surface;
    if (to.bits == nullptr || from.bits == nullptr)
        return;
    const CClipRect& d = m_destination.clipped;
    // Turns the run-time pixel size into a template argument, so the pixel loop loads and stores a
    // fixed number of bytes.
    switch (bytes) {
    case 1:
        ScaleRows<1>(to, d, m_destination.rect, from, m_source.rect, m_stepX, m_stepY);
        break;
    case 2:
        ScaleRows<2>(to, d, m_destination.rect, from, m_source.rect, m_stepX, m_stepY);
        break;
    case 3:
        ScaleRows<3>(to, d, m_destination.rect, from, m_source.rect, m_stepX, m_stepY);
        break;
    case 4:
        ScaleRows<4>(to, d, m_destination.rect, from, m_source.rect, m_stepX, m_stepY);
        break;
    default:
        break;
    }
}
