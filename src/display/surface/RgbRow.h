#pragma once

// The row loop of the RGB conversions: one row of pixels moved channel by channel through
// the terms of a ChannelMoves, optionally turning key pixels to 0. Shared by the surface
// conversions and the row converters' 24-to-32 widening.

#include "display/surface/PixelAccess.h"

#include <cstddef>
#include <cstdint>

namespace PixelAccess {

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

} // namespace PixelAccess
