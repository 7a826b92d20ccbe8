#pragma once

// Reading and writing little-endian pixels of 1 to 4 bytes inside the conversion loops, and
// the per-channel move between two masks that every converter shares.

#include "display/PixelFormat.h"
#include "display/Surface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace PixelAccess {

template <int Bytes>
inline DWORD Load(const std::uint8_t* row, std::size_t x)
{
    if constexpr (Bytes == 1) {
        return row[x];
    } else if constexpr (Bytes == 2) {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        return v;
    } else if constexpr (Bytes == 3) {
        const std::uint8_t* p = row + 3 * x;
        return p[0] | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16);
    } else {
        std::uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
}

template <int Bytes>
inline void Store(std::uint8_t* row, std::size_t x, DWORD value)
{
    if constexpr (Bytes == 1) {
        row[x] = static_cast<std::uint8_t>(value);
    } else if constexpr (Bytes == 2) {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(row + 2 * x, &v, 2);
    } else if constexpr (Bytes == 3) {
        std::uint8_t* p = row + 3 * x;
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
        p[2] = static_cast<std::uint8_t>(value >> 16);
    } else {
        std::memcpy(row + 4 * x, &value, 4);
    }
}

// A pixel of any whole-byte size, for loops that are not hot.
inline DWORD LoadAny(const std::uint8_t* row, std::size_t x, DWORD bytes)
{
    switch (bytes) {
    case 1: return Load<1>(row, x);
    case 2: return Load<2>(row, x);
    case 3: return Load<3>(row, x);
    case 4: return Load<4>(row, x);
    default: return 0;
    }
}

// Start of row y of a locked surface.
inline std::uint8_t* Row(const Tarnwel::CSurface& surface, DWORD bytesPerPixel, std::size_t y)
{
    return static_cast<std::uint8_t*>(surface.bits) +
           static_cast<std::ptrdiff_t>(y) * surface.pitch * static_cast<std::ptrdiff_t>(bytesPerPixel);
}

// One channel moved from a source mask to a destination mask so that the top bits of the
// two line up: a narrower destination keeps the top bits, a wider one gets zeros below.
// Exactly one of the two shifts is non-zero, so the loops need no branch.
struct ChannelMove {
    DWORD sourceMask = 0;
    DWORD right = 0;
    DWORD left = 0;
    DWORD destinationMask = 0;

    ChannelMove() = default;
    ChannelMove(DWORD source, DWORD destination)
    {
        if (source == 0 || destination == 0)
            return;  // a channel missing on either side gives nothing
        const int shift = int(LowestSetBit(source) + CountMaskBits(source)) -
                          int(LowestSetBit(destination) + CountMaskBits(destination));
        sourceMask = source;
        right = shift > 0 ? DWORD(shift) : 0;
        left = shift < 0 ? DWORD(-shift) : 0;
        destinationMask = destination;
    }

    DWORD Apply(DWORD pixel) const { return (((pixel & sourceMask) >> right) << left) & destinationMask; }
};

// Red, green, blue and alpha moves between two formats, plus the bits every written pixel
// gets (the destination's alpha mask when the source has no alpha to give it).
struct ColorMove {
    ChannelMove c0, c1, c2, c3;
    DWORD fill = 0;

    DWORD Apply(DWORD pixel) const { return c0.Apply(pixel) | c1.Apply(pixel) | c2.Apply(pixel) | c3.Apply(pixel) | fill; }
};

// The rule of the RGB converters: alpha is moved when the source has it, otherwise the
// destination's alpha bits are all set.
inline ColorMove RgbColorMove(const PixelFormatInfo& destination, const PixelFormatInfo& source)
{
    ColorMove move;
    move.c0 = ChannelMove(source.c0, destination.c0);
    move.c1 = ChannelMove(source.c1, destination.c1);
    move.c2 = ChannelMove(source.c2, destination.c2);
    if (source.Has(PFF_ALPHA))
        move.c3 = ChannelMove(source.c3, destination.c3);
    else
        move.fill = destination.c3;
    return move;
}

} // namespace PixelAccess
