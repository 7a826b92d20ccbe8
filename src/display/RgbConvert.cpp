/*
 * Converts pixels between formats of 8, 16, 24 or 32 bits by moving each channel from mask to
 * mask, with an optional key colour that becomes zero. ConvertRgbPixels describes the work in an
 * RgbJob and picks one of 32 ConvertRows instances from a table. Pixel sizes and key use are thus
 * settled before the loops start. Both surfaces need their bits available, or nothing is written.
 */
#include "display/PixelAccess.h"
#include "display/PixelConvert.h"

#include <algorithm>
#include <array>

using namespace PixelAccess;

namespace {

struct RgbJob {
    std::uint8_t* destination;
    std::ptrdiff_t destinationStep;  // bytes between rows
    const std::uint8_t* source;
    std::ptrdiff_t sourceStep;
    std::size_t width;
    std::size_t height;
    ColorMove move;
    // Compared with the whole loaded source pixel, so it must be in the source's format, and bits
    // outside the colour masks count too.
    DWORD key;
};

// The loop body only masks, shifts and combines, with every shift held in a local, so that
// the compiler turns it into vector code for the 16- and 32-bit members.
template <int SourceBytes, int DestinationBytes, bool Keyed>
void ConvertRows(const RgbJob& job)
{
    const DWORD m0 = job.move.c0.sourceMask, r0 = job.move.c0.right, l0 = job.move.c0.left, d0 = job.move.c0.destinationMask;
    const DWORD m1 = job.move.c1.sourceMask, r1 = job.move.c1.right, l1 = job.move.c1.left, d1 = job.move.c1.destinationMask;
    const DWORD m2 = job.move.c2.sourceMask, r2 = job.move.c2.right, l2 = job.move.c2.left, d2 = job.move.c2.destinationMask;
    const DWORD m3 = job.move.c3.sourceMask, r3 = job.move.c3.right, l3 = job.move.c3.left, d3 = job.move.c3.destinationMask;
    const DWORD fill = job.move.fill;
    const DWORD key = job.key;
    const std::size_t width = job.width;
    for (std::size_t y = 0; y < job.height; ++y) {
        const std::uint8_t* __restrict in = job.source + static_cast<std::ptrdiff_t>(y) * job.sourceStep;
        std::uint8_t* __restrict out = job.destination + static_cast<std::ptrdiff_t>(y) * job.destinationStep;
        for (std::size_t x = 0; x < width; ++x) {
            const DWORD p = Load<SourceBytes>(in, x);
            // With red masks 0xF800 and 0xFF0000 the left shift is 8, so full red 0xF800 becomes
            // 0xF80000: the low bits are zero, not replicated.
            DWORD v = ((((p & m0) >> r0) << l0) & d0) | ((((p & m1) >> r1) << l1) & d1) |
                      ((((p & m2) >> r2) << l2) & d2) | ((((p & m3) >> r3) << l3) & d3) | fill;
            // The key replaces the finished value, fill included, so a keyed pixel also loses the
            // alpha bits that fill would have set.
            if constexpr (Keyed)
                v = p == key ? 0 : v;
            Store<DestinationBytes>(out, x, v);
        }
    }
}

using RowConverter = void (*)(const RgbJob&);

template <int SourceBytes, bool Keyed>
constexpr std::array<RowConverter, 4> ConvertersFrom()
{
    return {ConvertRows<SourceBytes, 1, Keyed>, ConvertRows<SourceBytes, 2, Keyed>,
            ConvertRows<SourceBytes, 3, Keyed>, ConvertRows<SourceBytes, 4, Keyed>};
}

// [keyed][source bytes - 1][destination bytes - 1]
constexpr std::array<std::array<std::array<RowConverter, 4>, 4>, 2> Converters = {{
    {{ConvertersFrom<1, false>(), ConvertersFrom<2, false>(), ConvertersFrom<3, false>(), ConvertersFrom<4, false>()}},
    {{ConvertersFrom<1, true>(), ConvertersFrom<2, true>(), ConvertersFrom<3, true>(), ConvertersFrom<4, true>()}},
}};

// Guards the table lookup too: a size below one byte would make the index of bytes minus one wrap
// round.
bool IsWholeBytePixel(DWORD bitsPerPixel)
{
    return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

} // namespace

// Nothing is scaled: surfaces of unequal size share their top left area, and destination pixels
// beyond it keep their contents.
void ConvertRgbPixels(CSurface* destination, CSurface* source, bool keyed, DWORD key)
{
    const PixelFormatInfo& to = GetPixelFormat(destination->format);
    const PixelFormatInfo& from = GetPixelFormat(source->format);
    if (!IsWholeBytePixel(to.bitsPerPixel) || !IsWholeBytePixel(from.bitsPerPixel))
        return;
    if (destination->bits == nullptr || source->bits == nullptr)
        return;

    RgbJob job;
    job.destination = static_cast<std::uint8_t*>(destination->bits);
    // The pitch counts pixels, so it is multiplied into bytes: a pitch of 640 at 2 bytes gives a
    // step of 1280.
    job.destinationStep = static_cast<std::ptrdiff_t>(destination->pitch) * to.BytesPerPixel();
    job.source = static_cast<const std::uint8_t*>(source->bits);
    job.sourceStep = static_cast<std::ptrdiff_t>(source->pitch) * from.BytesPerPixel();
    job.width = std::min(destination->width, source->width);
    job.height = std::min(destination->height, source->height);
    job.move = RgbColorMove(to, from);
    job.key = key;

    // A source with alpha keeps its own transparency and ignores the key.
    const bool useKey = keyed && !from.Has(PFF_ALPHA);
    // A 16-bit source to a 32-bit destination without a key picks entry [0][1][3].
    Converters[useKey][from.BytesPerPixel() - 1][to.BytesPerPixel() - 1](job);
}
