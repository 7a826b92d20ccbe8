#pragma once

// What both parts of the texture sampler read texels with (RasterTextureSampler.cpp, one texel at
// a time, and RasterTextureSamplerFour.cpp, four at once): the format's reader, inlined where
// it is used. Only those two files include it.

#include "platform/raster/RasterPixels.h"
#include "platform/raster/RasterTextureSampler.h"

#include <algorithm>
#include <cstdint>

namespace Raster {

inline std::uint32_t Expand3(std::uint32_t v) { return (v << 5) | (v << 2) | (v >> 1); }
inline std::uint32_t Expand2(std::uint32_t v) { return v * 0x55; }

inline std::uint32_t FromR3G3B2(std::uint32_t v)
{
    return Expand3(v >> 5) << 16 | Expand3((v >> 2) & 7) << 8 | Expand2(v & 3);
}

// A two's-complement byte in offset form (value + 128).
inline std::uint32_t Offset8(std::uint32_t v) { return (v & 255) ^ 0x80; }

// A 5-bit two's-complement field (-16..15, -16 read as -15 = -1.0) in offset form, rounded.
inline std::uint32_t Offset5(std::uint32_t v)
{
    const int s = std::max(static_cast<int>(v & 31) - ((v & 16) ? 32 : 0), -15);
    return static_cast<std::uint32_t>(128 + (s * 127 + (s < 0 ? -7 : 7)) / 15);
}

// Far below any level: magnification wherever the footprint is empty or not a number.
constexpr float NoFootprint = -1000.0f;

// Formats without alpha read alpha 255; P8 takes colour from the palette and, since the
// device reports no alpha palettes, alpha 255. Signed components come in offset form,
// unsigned luminance as it is. The format is decided once for all the texels use reads.
template <class Use>
[[gnu::always_inline]] inline auto TextureSampler::WithReader(Use&& use) const
{
    if (m_direct) {
        const std::uint32_t alpha = m_directAlpha;
        return use([alpha](const std::uint8_t* p) { return Load32(p) | alpha; });
    }
    const std::uint32_t* palette = m_palette;
    const auto entry = [palette](std::uint32_t index) { return palette ? palette[index] & 0x00FFFFFFu : 0u; };
    switch (m_format) {
    case D3DFMT_P8:
        return use([entry](const std::uint8_t* p) { return 0xFF000000u | entry(p[0]); });
    case D3DFMT_A8P8:
        return use([entry](const std::uint8_t* p) {
            const std::uint32_t v = Load16(p);
            return (v >> 8) << 24 | entry(v & 255);
        });
    case D3DFMT_R8G8B8:
        return use([](const std::uint8_t* p) {
            return 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
        });
    case D3DFMT_R3G3B2:
        return use([](const std::uint8_t* p) { return 0xFF000000u | FromR3G3B2(p[0]); });
    case D3DFMT_A8R3G3B2:
        return use([](const std::uint8_t* p) {
            const std::uint32_t v = Load16(p);
            return (v >> 8) << 24 | FromR3G3B2(v & 255);
        });
    case D3DFMT_A4L4:
        return use([](const std::uint8_t* p) { return Expand4(p[0] >> 4) << 24 | Expand4(p[0] & 15u) * 0x010101u; });
    case D3DFMT_V8U8:
        return use([](const std::uint8_t* p) { return 0xFF0000FFu | Offset8(p[0]) << 16 | Offset8(p[1]) << 8; });
    case D3DFMT_L6V5U5:
        return use([](const std::uint8_t* p) {
            const std::uint32_t v = Load16(p);
            return 0xFF000000u | Offset5(v) << 16 | Offset5(v >> 5) << 8 | Expand6(v >> 10);
        });
    case D3DFMT_X8L8V8U8:
        return use([](const std::uint8_t* p) { return 0xFF000000u | Offset8(p[0]) << 16 | Offset8(p[1]) << 8 | p[2]; });
    case D3DFMT_Q8W8V8U8:
        return use([](const std::uint8_t* p) {
            return Offset8(p[3]) << 24 | Offset8(p[0]) << 16 | Offset8(p[1]) << 8 | Offset8(p[2]);
        });
    default: {
        const D3DFORMAT format = m_format;
        return use([format](const std::uint8_t* p) { return ReadColor(format, p); });
    }
    }
}

} // namespace Raster
