#include "display/surface/PixelAccess.h"
#include "display/surface/PixelConvert.h"

#include <algorithm>
#include <array>

using namespace PixelAccess;
using Tarnwel::CSurface;

namespace {

using ColorTable = std::array<DWORD, 256>;

// Every index's destination pixel, worked out once so the pixel loop is a plain lookup.
// Palettes come from image colour maps that may be shorter than the indices used: an index
// past the palette's entries gives 0.
void FillColorTable(ColorTable& table, const CSurface& palette, const PixelFormatInfo& to, bool copyEntries, DWORD key)
{
    const PixelFormatInfo& from = GetPixelFormat(palette.format);
    const std::size_t entries = std::min<std::size_t>(std::size_t(palette.width) * palette.height, table.size());
    const auto* bits = static_cast<const std::uint8_t*>(palette.bits);
    const ChannelMoves moves = ColorMoves(to, from, false);
    table.fill(0);
    for (std::size_t i = 0; i < entries; ++i) {
        const DWORD entry = LoadAny(bits, i, from.BytesPerPixel());
        if (copyEntries)
            table[i] = entry;
        else
            table[i] = i == key ? 0 : moves.Apply(entry);
    }
}

template <int DestinationBytes>
void LookUpRows(CSurface& destination, const CSurface& source, const ColorTable& table)
{
    const std::size_t width = std::min(destination.width, source.width);
    const std::size_t height = std::min(destination.height, source.height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* __restrict in = Row(source, 1, y);
        std::uint8_t* __restrict out = Row(destination, DestinationBytes, y);
        for (std::size_t x = 0; x < width; ++x)
            Store<DestinationBytes>(out, x, table[in[x]]);
    }
}

} // namespace

void ConvertIndexedPixels(CSurface* destination, CSurface* source, CSurface* palette, bool keyed, DWORD key)
{
    if (destination == nullptr || source == nullptr || palette == nullptr)
        return;
    const PixelFormatInfo& to = GetPixelFormat(destination->format);
    const PixelFormatInfo& from = GetPixelFormat(palette->format);
    if (GetPixelFormat(source->format).bitsPerPixel != 8)
        return;
    if (from.bitsPerPixel != 16 && from.bitsPerPixel != 24 && from.bitsPerPixel != 32)
        return;
    if (destination->bits == nullptr || source->bits == nullptr || palette->bits == nullptr)
        return;

    ColorTable table;
    // The key is compared even when none is asked for: callers then pass 0, so index 0 gives 0.
    FillColorTable(table, *palette, to, destination->format == palette->format && !keyed, key);
    switch (to.bitsPerPixel) {
    case 8:
        LookUpRows<1>(*destination, *source, table);
        break;
    case 16:
        LookUpRows<2>(*destination, *source, table);
        break;
    case 24:
        LookUpRows<3>(*destination, *source, table);
        break;
    case 32:
        LookUpRows<4>(*destination, *source, table);
        break;
    default:
        break;
    }
}
