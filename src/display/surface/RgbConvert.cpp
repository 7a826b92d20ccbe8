#include "display/surface/PixelAccess.h"
#include "display/surface/PixelConvert.h"

#include <algorithm>
#include <array>

using namespace PixelAccess;
using Tarnwel::CSurface;

namespace {

struct RgbJob {
    std::uint8_t* destination;
    std::ptrdiff_t destinationStep; // bytes between rows
    const std::uint8_t* source;
    std::ptrdiff_t sourceStep;
    std::size_t width;
    std::size_t height;
    ChannelMoves moves;
    DWORD key;
};

// The loop body only masks, shifts and combines, with the terms in locals, their number
// fixed and the rows declared apart, so that the compiler turns it into vector code for the
// 16- and 32-bit members (also at -O2, where it takes no loop that needs a run-time check).
template <int SourceBytes, int DestinationBytes, bool Keyed, int Terms>
void ConvertRow(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t width,
                const ChannelMoves& moves, DWORD key)
{
    // Spelt out term by term: -O2 does not unroll a loop over the terms before it vectorises.
    const ChannelMoves::Term t0 = moves.terms[0], t1 = moves.terms[1], t2 = moves.terms[2], t3 = moves.terms[3];
    const DWORD fill = moves.fill;
    std::size_t x = 0;
    if constexpr (SourceBytes == 3 && DestinationBytes == 4 && !Keyed && Terms == 1) {
        // Bits that stay in place (24-bit pictures widened for the screen): four pixels from
        // three words, as byte-wise loads of three do not vectorise.
        if (t0.right == 0 && t0.left == 0) {
            for (; x + 4 <= width; x += 4) {
                const DWORD a = Load<4>(in + x * 3, 0), b = Load<4>(in + x * 3 + 4, 0), c = Load<4>(in + x * 3 + 8, 0);
                Store<4>(out, x + 0, fill | (a & t0.mask));
                Store<4>(out, x + 1, fill | (((a >> 24) | (b << 8)) & t0.mask));
                Store<4>(out, x + 2, fill | (((b >> 16) | (c << 16)) & t0.mask));
                Store<4>(out, x + 3, fill | ((c >> 8) & t0.mask));
            }
        }
    }
    for (; x < width; ++x) {
        const DWORD p = Load<SourceBytes>(in, x);
        DWORD v = fill | (((p & t0.mask) >> t0.right) << t0.left);
        if constexpr (Terms > 1)
            v |= ((p & t1.mask) >> t1.right) << t1.left;
        if constexpr (Terms > 2)
            v |= ((p & t2.mask) >> t2.right) << t2.left;
        if constexpr (Terms > 3)
            v |= ((p & t3.mask) >> t3.right) << t3.left;
        if constexpr (Keyed)
            v = p == key ? 0 : v;
        Store<DestinationBytes>(out, x, v);
    }
}

template <int SourceBytes, int DestinationBytes, bool Keyed, int Terms>
void ConvertRows(const RgbJob& job)
{
    for (std::size_t y = 0; y < job.height; ++y)
        ConvertRow<SourceBytes, DestinationBytes, Keyed, Terms>(
            job.source + std::ptrdiff_t(y) * job.sourceStep, job.destination + std::ptrdiff_t(y) * job.destinationStep,
            job.width, job.moves, job.key);
}

using RowConverter = void (*)(const RgbJob&);

template <int SourceBytes, int DestinationBytes, bool Keyed>
constexpr std::array<RowConverter, 4> ByTermCount()
{
    return {ConvertRows<SourceBytes, DestinationBytes, Keyed, 1>, ConvertRows<SourceBytes, DestinationBytes, Keyed, 2>,
            ConvertRows<SourceBytes, DestinationBytes, Keyed, 3>, ConvertRows<SourceBytes, DestinationBytes, Keyed, 4>};
}

template <int SourceBytes, bool Keyed>
constexpr std::array<std::array<RowConverter, 4>, 4> ByDestination()
{
    return {ByTermCount<SourceBytes, 1, Keyed>(), ByTermCount<SourceBytes, 2, Keyed>(),
            ByTermCount<SourceBytes, 3, Keyed>(), ByTermCount<SourceBytes, 4, Keyed>()};
}

template <bool Keyed>
constexpr std::array<std::array<std::array<RowConverter, 4>, 4>, 4> BySource()
{
    return {ByDestination<1, Keyed>(), ByDestination<2, Keyed>(), ByDestination<3, Keyed>(), ByDestination<4, Keyed>()};
}

// [keyed][source bytes - 1][destination bytes - 1][terms - 1]
const std::array<std::array<std::array<std::array<RowConverter, 4>, 4>, 4>, 2> Converters = {BySource<false>(),
                                                                                             BySource<true>()};

bool IsWholeBytePixel(DWORD bitsPerPixel)
{
    return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

} // namespace

void ConvertRgbPixels(CSurface* destination, CSurface* source, bool keyed, DWORD key)
{
    if (destination == nullptr || source == nullptr)
        return;
    const PixelFormatInfo& to = GetPixelFormat(destination->format);
    const PixelFormatInfo& from = GetPixelFormat(source->format);
    if (!IsWholeBytePixel(to.bitsPerPixel) || !IsWholeBytePixel(from.bitsPerPixel))
        return;
    if (destination->bits == nullptr || source->bits == nullptr)
        return;

    RgbJob job;
    job.destination = static_cast<std::uint8_t*>(destination->bits);
    job.destinationStep = static_cast<std::ptrdiff_t>(destination->pitch) * to.BytesPerPixel();
    job.source = static_cast<const std::uint8_t*>(source->bits);
    job.sourceStep = static_cast<std::ptrdiff_t>(source->pitch) * from.BytesPerPixel();
    job.width = std::min(destination->width, source->width);
    job.height = std::min(destination->height, source->height);
    job.moves = ColorMoves(to, from, from.Has(PffAlpha));
    job.key = key;

    // A source with alpha keeps its own transparency and ignores the key.
    const bool useKey = keyed && !from.Has(PffAlpha);
    const int terms = std::max(job.moves.count, 1); // an empty term of mask 0 stands for none
    Converters[useKey][from.BytesPerPixel() - 1][to.BytesPerPixel() - 1][terms - 1](job);
}
