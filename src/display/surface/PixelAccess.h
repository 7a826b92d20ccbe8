#pragma once

// Reading and writing little-endian pixels of 1 to 4 bytes inside the conversion loops, and
// the per-channel move between two masks that every converter shares.

#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"

#include <array>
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
    case 1:
        return Load<1>(row, x);
    case 2:
        return Load<2>(row, x);
    case 3:
        return Load<3>(row, x);
    case 4:
        return Load<4>(row, x);
    default:
        return 0;
    }
}

// Start of row y of a locked surface.
inline std::uint8_t* Row(const Tarnwel::CSurface& surface, DWORD bytesPerPixel, std::size_t y)
{
    return static_cast<std::uint8_t*>(surface.bits) +
           static_cast<std::ptrdiff_t>(y) * surface.pitch * static_cast<std::ptrdiff_t>(bytesPerPixel);
}

// A pixel's channels moved from one format's masks to another's so that the top bits of
// each pair line up: a narrower destination keeps the top bits, a wider one gets zeros
// below, a channel missing on either side gives nothing. Channels that move by the same
// distance share one term, so the loops do as few shifts as the formats allow (one for a
// pure reorder of bits that stay in place, three for "x8r8g8b8" to "r5g6b5").
struct ChannelMoves {
    struct Term {
        DWORD mask = 0; // the source bits that land inside the destination channel
        DWORD right = 0;
        DWORD left = 0; // one of the two is 0
    };
    std::array<Term, 4> terms{};
    int count = 0;
    DWORD fill = 0; // set in every written pixel

    void Add(DWORD source, DWORD destination)
    {
        if (source == 0 || destination == 0)
            return;
        const int shift = int(LowestSetBit(source) + CountMaskBits(source)) -
                          int(LowestSetBit(destination) + CountMaskBits(destination));
        const DWORD right = shift > 0 ? DWORD(shift) : 0;
        const DWORD left = shift < 0 ? DWORD(-shift) : 0;
        const DWORD landing = source & ((destination >> left) << right);
        for (int i = 0; i < count; ++i) {
            if (terms[i].right == right && terms[i].left == left) {
                terms[i].mask |= landing;
                return;
            }
        }
        terms[count++] = Term{landing, right, left};
    }

    DWORD Apply(DWORD pixel) const
    {
        DWORD value = fill;
        for (int i = 0; i < count; ++i)
            value |= ((pixel & terms[i].mask) >> terms[i].right) << terms[i].left;
        return value;
    }
};

// Red, green and blue of two formats, and alpha when the source has it; otherwise every
// pixel gets the destination's alpha bits set.
inline ChannelMoves ColorMoves(const PixelFormatInfo& destination, const PixelFormatInfo& source, bool moveAlpha)
{
    ChannelMoves moves;
    moves.Add(source.c0, destination.c0);
    moves.Add(source.c1, destination.c1);
    moves.Add(source.c2, destination.c2);
    if (moveAlpha)
        moves.Add(source.c3, destination.c3);
    else
        moves.fill = destination.c3;
    return moves;
}

} // namespace PixelAccess
