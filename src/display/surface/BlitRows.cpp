#include "display/surface/BlitRows.h"

#include "display/surface/PixelAccess.h"
#include "display/surface/RgbRow.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace PixelAccess;

namespace {

// Rows go through in blocks of this many pixels: a loop of known length is what -O2 turns
// into vector code. It is a multiple of the dither table's width, so a block's pixel i sits
// in table column i modulo 4 wherever the block starts.
constexpr std::size_t Block = 16;

// The ordered dither: [row][column] = blue, green, red offsets.
constexpr std::uint8_t Dither[4][4][3] = {
    {{2, 2, 5}, {4, 6, 3}, {7, 4, 7}, {1, 2, 1}},
    {{7, 6, 3}, {2, 2, 5}, {1, 2, 1}, {4, 6, 4}},
    {{7, 3, 7}, {0, 5, 0}, {5, 1, 2}, {3, 4, 6}},
    {{0, 5, 0}, {6, 3, 6}, {3, 7, 4}, {5, 1, 2}},
};

// One dither row spread over a block byte by byte, in the source's layout: what each byte
// gets added, and the largest value that takes it without passing 255. The unused fourth
// byte of a 32-bit pixel gets nothing.
template <int SourceBytes>
struct BlockOffsets {
    std::array<std::uint8_t, Block * SourceBytes> add;
    std::array<std::uint8_t, Block * SourceBytes> limit;
};

// Columns is 4, or 2 where only the first two columns of the row are used.
template <int SourceBytes, std::size_t Columns>
BlockOffsets<SourceBytes> OffsetsForRow(std::size_t rowsLeft)
{
    const auto& row = Dither[rowsLeft % 4];
    BlockOffsets<SourceBytes> offsets;
    for (std::size_t i = 0; i < Block; ++i) {
        for (std::size_t c = 0; c < SourceBytes; ++c) {
            const std::uint8_t add = c < 3 ? row[i % Columns][c] : 0;
            offsets.add[i * SourceBytes + c] = add;
            offsets.limit[i * SourceBytes + c] = static_cast<std::uint8_t>(255 - add);
        }
    }
    return offsets;
}

// The two dithered destinations, packed from a pixel whose blue, green and red bytes are
// its bits 0, 8 and 16 upwards.
struct To555 {
    static std::uint32_t Pack(std::uint32_t p) { return ((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x1F); }
};
struct To565 {
    static std::uint32_t Pack(std::uint32_t p) { return ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x1F); }
};

// count pixels from the start of a block. Every byte is raised by its offset with
// saturation (the minimum first, so nothing passes 255) and lowered by 3 with saturation at
// 0: byte-wide minimum, add, maximum and subtract, the saturating byte arithmetic of vector
// units, with no branch.
template <int SourceBytes, typename Destination>
inline void DitherPixels(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t count,
                         const BlockOffsets<SourceBytes>& offsets)
{
    std::uint8_t levels[Block * SourceBytes];
    for (std::size_t j = 0; j < count * SourceBytes; ++j) {
        const auto raised = static_cast<std::uint8_t>(std::min(in[j], offsets.limit[j]) + offsets.add[j]);
        levels[j] = static_cast<std::uint8_t>(std::max<std::uint8_t>(raised, 3) - 3);
    }
    for (std::size_t i = 0; i < count; ++i)
        Store<2>(out, i, Destination::Pack(Load<SourceBytes>(levels, i)));
}

template <int SourceBytes, typename Destination>
void DitherRow(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t width,
               const BlockOffsets<SourceBytes>& offsets)
{
    std::size_t x = 0;
    for (; x + Block <= width; x += Block)
        DitherPixels<SourceBytes, Destination>(in + x * SourceBytes, out + x * 2, Block, offsets);
    // The rest of the row starts a block of its own, in the same table columns.
    DitherPixels<SourceBytes, Destination>(in + x * SourceBytes, out + x * 2, width - x, offsets);
}

template <int SourceBytes, typename Destination, std::size_t Columns>
void DitherRows(const void* source, LONG sourcePitch, void* destination, DWORD width, DWORD height, LONG pitch)
{
    if (pitch < 0)
        return;
    const auto* in = static_cast<const std::uint8_t*>(source);
    auto* out = static_cast<std::uint8_t*>(destination);
    const std::ptrdiff_t inStep = std::ptrdiff_t(sourcePitch) * SourceBytes;
    const std::ptrdiff_t outStep = std::ptrdiff_t(pitch) * 2;
    for (std::size_t y = 0; y < height; ++y) {
        const BlockOffsets<SourceBytes> offsets = OffsetsForRow<SourceBytes, Columns>(height - y);
        DitherRow<SourceBytes, Destination>(in + std::ptrdiff_t(y) * inStep, out + std::ptrdiff_t(y) * outStep, width,
                                            offsets);
    }
}

// The destination row of source row y: from the top for a positive pitch, from the bottom
// up for a negative one.
std::uint8_t* FlippedRow(void* destination, std::size_t bytes, DWORD height, LONG pitch, std::size_t y)
{
    const std::ptrdiff_t step = std::ptrdiff_t(pitch) * std::ptrdiff_t(bytes);
    const std::ptrdiff_t first = pitch < 0 ? -step * (std::ptrdiff_t(height) - 1) : 0;
    return static_cast<std::uint8_t*>(destination) + first + std::ptrdiff_t(y) * step;
}

void OpaqueRow(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t width)
{
    std::size_t x = 0;
    for (; x + Block <= width; x += Block)
        for (std::size_t i = 0; i < Block; ++i)
            Store<4>(out, x + i, Load<4>(in, x + i) | 0xFF000000u);
    for (; x < width; ++x)
        Store<4>(out, x, Load<4>(in, x) | 0xFF000000u);
}

inline std::uint32_t Widen565(std::uint32_t p)
{
    return ((p & 0xF800u) << 8) | ((p & 0x07E0u) << 5) | ((p & 0x001Fu) << 3);
}

void Widen565Row(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t width)
{
    std::size_t x = 0;
    for (; x + Block <= width; x += Block)
        for (std::size_t i = 0; i < Block; ++i)
            Store<4>(out, x + i, Widen565(Load<2>(in, x + i)));
    for (; x < width; ++x)
        Store<4>(out, x, Widen565(Load<2>(in, x)));
}

// Red, green and blue in place, alpha set: the moves of the 24-to-32 widening.
ChannelMoves OpaqueWidening()
{
    ChannelMoves moves;
    moves.terms[0] = ChannelMoves::Term{0x00FFFFFFu, 0, 0};
    moves.count = 1;
    moves.fill = 0xFF000000u;
    return moves;
}

} // namespace

void BlitRows32To32(const void* source, void* destination, DWORD width, DWORD height, LONG pitch)
{
    const auto* in = static_cast<const std::uint8_t*>(source);
    for (std::size_t y = 0; y < height; ++y)
        OpaqueRow(in + y * width * 4, FlippedRow(destination, 4, height, pitch, y), width);
}

void BlitRows16(const void* source, void* destination, DWORD width, DWORD height, LONG pitch)
{
    BlitRows16Pitched(source, LONG(width), destination, width, height, pitch);
}

void BlitRows32To555Dither(const void* source, void* destination, DWORD width, DWORD height, LONG pitch)
{
    DitherRows<4, To555, 4>(source, LONG(width), destination, width, height, pitch);
}

void BlitRows32To565Dither(const void* source, void* destination, DWORD width, DWORD height, LONG pitch)
{
    DitherRows<4, To565, 4>(source, LONG(width), destination, width, height, pitch);
}

void BlitRows16To32(const void* source, void* destination, DWORD width, DWORD height, LONG pitch)
{
    BlitRows16To32Pitched(source, LONG(width), destination, width, height, pitch);
}

void BlitRows24To32(const void* source, void* destination, DWORD width, DWORD height, LONG pitch)
{
    const auto* in = static_cast<const std::uint8_t*>(source);
    const ChannelMoves moves = OpaqueWidening();
    for (std::size_t y = 0; y < height; ++y)
        ConvertRow<3, 4, false, 1>(in + y * width * 3, FlippedRow(destination, 4, height, pitch, y), width, moves, 0);
}

void BlitRows24To555Dither(const void* source, void* destination, DWORD width, DWORD height, LONG pitch)
{
    DitherRows<3, To555, 4>(source, LONG(width), destination, width, height, pitch);
}

void BlitRows24To565Dither(const void* source, void* destination, DWORD width, DWORD height, LONG pitch)
{
    DitherRows<3, To565, 2>(source, LONG(width), destination, width, height, pitch);
}

void BlitRows16Pitched(const void* source, LONG sourcePitch, void* destination, DWORD width, DWORD height, LONG pitch)
{
    const auto* in = static_cast<const std::uint8_t*>(source);
    const std::size_t inStep = std::size_t(sourcePitch) * 2;
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(FlippedRow(destination, 2, height, pitch, y), in + y * inStep, std::size_t(width) * 2);
}

void BlitRows32To565DitherPitched(const void* source, LONG sourcePitch, void* destination, DWORD width, DWORD height,
                                  LONG pitch)
{
    DitherRows<4, To565, 4>(source, sourcePitch, destination, width, height, pitch);
}

void BlitRows16To32Pitched(const void* source, LONG sourcePitch, void* destination, DWORD width, DWORD height,
                           LONG pitch)
{
    if (pitch < 0)
        return;
    const auto* in = static_cast<const std::uint8_t*>(source);
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::size_t y = 0; y < height; ++y)
        Widen565Row(in + y * std::size_t(sourcePitch) * 2, out + std::ptrdiff_t(y) * pitch * 4, width);
}
