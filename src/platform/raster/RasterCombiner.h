#pragma once

// The per-pixel colour arithmetic of the frame-buffer blend, on 0..255 channels (the
// texture stages are in RasterStages.h).

#include "platform/raster/RasterState.h"

#include <algorithm>
#include <cstdint>

namespace Raster {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

inline Rgba Unpack(std::uint32_t c)
{
    return {static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255), static_cast<int>(c & 255),
            static_cast<int>(c >> 24)};
}

inline std::uint32_t Pack(const Rgba& c)
{
    return static_cast<std::uint32_t>(c.a) << 24 | static_cast<std::uint32_t>(c.r) << 16 |
           static_cast<std::uint32_t>(c.g) << 8 | static_cast<std::uint32_t>(c.b);
}

// a * b / 255, rounded, for a and b in 0..255.
inline int Mul255(int a, int b)
{
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

inline int Clamp255(int v) { return std::clamp(v, 0, 255); }

// A 0..255 channel held as a float, rounded and clamped.
inline int ToByte(float v)
{
    const int i = static_cast<int>(v + 0.5f);
    return i < 0 ? 0 : (i > 255 ? 255 : i);
}

// The blend factor for one channel: s and d are the source and destination values of the
// channel, sa and da their alphas; alpha says whether the channel is alpha.
inline int BlendWeight(BlendFactor f, int s, int sa, int d, int da, int constant, bool alpha)
{
    switch (f) {
    case BlendFactor::Zero:
        return 0;
    case BlendFactor::One:
        return 255;
    case BlendFactor::SrcColor:
        return s;
    case BlendFactor::InvSrcColor:
        return 255 - s;
    case BlendFactor::SrcAlpha:
    case BlendFactor::BothSrcAlpha:
        return sa;
    case BlendFactor::InvSrcAlpha:
    case BlendFactor::BothInvSrcAlpha:
        return 255 - sa;
    case BlendFactor::DestAlpha:
        return da;
    case BlendFactor::InvDestAlpha:
        return 255 - da;
    case BlendFactor::DestColor:
        return d;
    case BlendFactor::InvDestColor:
        return 255 - d;
    case BlendFactor::SrcAlphaSat:
        return alpha ? 255 : std::min(sa, 255 - da);
    case BlendFactor::BlendFactor:
        return constant;
    case BlendFactor::InvBlendFactor:
        return 255 - constant;
    }
    return 0;
}

inline int BlendChannel(const BlendState& state, BlendFactor src, BlendFactor dst, int s, int sa, int d, int da,
                        int constant, bool alpha)
{
    switch (state.op) {
    case BlendOp::Min:
        return std::min(s, d);
    case BlendOp::Max:
        return std::max(s, d);
    default:
        break;
    }
    const int fs = Mul255(s, BlendWeight(src, s, sa, d, da, constant, alpha));
    const int fd = Mul255(d, BlendWeight(dst, s, sa, d, da, constant, alpha));
    switch (state.op) {
    case BlendOp::Subtract:
        return std::max(0, fs - fd);
    case BlendOp::RevSubtract:
        return std::max(0, fd - fs);
    default:
        return std::min(255, fs + fd);
    }
}

inline Rgba Blend(const BlendState& state, const Rgba& s, const Rgba& d)
{
    BlendFactor dst = state.destination;
    // The "both" factors set the destination factor from the source's.
    if (state.source == BlendFactor::BothSrcAlpha)
        dst = BlendFactor::InvSrcAlpha;
    else if (state.source == BlendFactor::BothInvSrcAlpha)
        dst = BlendFactor::SrcAlpha;
    const Rgba k = Unpack(state.blendFactor);
    return {BlendChannel(state, state.source, dst, s.r, s.a, d.r, d.a, k.r, false),
            BlendChannel(state, state.source, dst, s.g, s.a, d.g, d.a, k.g, false),
            BlendChannel(state, state.source, dst, s.b, s.a, d.b, d.a, k.b, false),
            BlendChannel(state, state.source, dst, s.a, s.a, d.a, d.a, k.a, true)};
}

// Keeps the destination's value in every channel whose write bit is clear.
inline std::uint32_t ApplyWriteMask(std::uint32_t mask, std::uint32_t color, std::uint32_t old)
{
    std::uint32_t keep = 0;
    if (!(mask & WriteRed))
        keep |= 0x00FF0000u;
    if (!(mask & WriteGreen))
        keep |= 0x0000FF00u;
    if (!(mask & WriteBlue))
        keep |= 0x000000FFu;
    if (!(mask & WriteAlpha))
        keep |= 0xFF000000u;
    return (color & ~keep) | (old & keep);
}

} // namespace Raster
