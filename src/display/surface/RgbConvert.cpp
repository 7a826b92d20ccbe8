/*
 * Converts pixels from one surface's RGB layout to another's, over the top-left area that both
 * cover. ConvertRgbPixels gathers row addresses, byte steps and channel moves in an RgbJob, then
 * picks one of 128 prebuilt loops from a table indexed by key use, source size, destination size
 * and number of terms. Choosing once per call keeps those tests out of the pixel loop. No lock is
 * taken here, so both surfaces need valid bits and pitch on entry.
 */
#include "display/surface/PixelAccess.h"
#include "display/surface/PixelConvert.h"
#include "display/surface/RgbRow.h"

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
    // Compared with the raw source pixel before any channel is moved, so it must be a value in the
    // source's format; a match writes 0, without even the fill bits.
    DWORD key;
};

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

// ConvertRow declares its rows __restrict, so the two surfaces must not share the bytes being
// converted.
void ConvertRgbPixels(CSurface* destination, CSurface* source, bool keyed, DWORD key)
{
    if (destination == nullptr || source == nullptr)
        return;
    const PixelFormatInfo& to = GetPixelFormat(destination->format);
    const PixelFormatInfo& from = GetPixelFormat(source->format);
    // Leaves only pixels of 1 to 4 bytes, which keeps the table indices below within 0 to 3; DXT
    // rows, with 0 bits, stop here.
    if (!IsWholeBytePixel(to.bitsPerPixel) || !IsWholeBytePixel(from.bitsPerPixel))
        return;
    if (destination->bits == nullptr || source->bits == nullptr)
        return;

    RgbJob job;
    job.destination = static_cast<std::uint8_t*>(destination->bits);
    // The pitch counts pixels: 640 of them at 32 bits make a step of 2560 bytes.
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
