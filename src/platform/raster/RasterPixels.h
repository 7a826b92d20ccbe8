#pragma once

// Reading and writing single pixels of the formats the rasteriser draws to and samples
// from. Colours travel as 0xAARRGGBB words; depth as a fraction in 0..1.

#include "platform/raster/RasterState.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Raster {

// Widens an n-bit field to eight bits by repeating its high bits, so 0 and the maximum
// map to 0 and 255.
inline std::uint32_t Expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }
inline std::uint32_t Expand6(std::uint32_t v) { return (v << 2) | (v >> 4); }
inline std::uint32_t Expand4(std::uint32_t v) { return v * 0x11; }

inline std::uint32_t Load16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline std::uint32_t Load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store16(std::uint8_t* p, std::uint32_t v)
{
    const auto w = static_cast<std::uint16_t>(v);
    std::memcpy(p, &w, 2);
}

inline void Store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Bytes per pixel of a format the rasteriser reads or writes, 0 for any other.
inline int BytesPerPixel(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
        return 2;
    case D3DFMT_L8:
    case D3DFMT_A8:
        return 1;
    default:
        return 0;
    }
}

// Reads one texel or pixel as 0xAARRGGBB; formats without alpha read alpha 255.
inline std::uint32_t ReadColor(D3DFORMAT format, const std::uint8_t* p)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return Load32(p);
    case D3DFMT_X8R8G8B8:
        return Load32(p) | 0xFF000000u;
    case D3DFMT_R5G6B5: {
        const std::uint32_t v = Load16(p);
        return 0xFF000000u | Expand5(v >> 11) << 16 | Expand6((v >> 5) & 63) << 8 | Expand5(v & 31);
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        const std::uint32_t v = Load16(p);
        const std::uint32_t a = (format == D3DFMT_X1R5G5B5 || (v & 0x8000)) ? 0xFF000000u : 0;
        return a | Expand5((v >> 10) & 31) << 16 | Expand5((v >> 5) & 31) << 8 | Expand5(v & 31);
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        const std::uint32_t v = Load16(p);
        const std::uint32_t a = format == D3DFMT_X4R4G4B4 ? 255 : Expand4(v >> 12);
        return a << 24 | Expand4((v >> 8) & 15) << 16 | Expand4((v >> 4) & 15) << 8 | Expand4(v & 15);
    }
    case D3DFMT_L8:
        return 0xFF000000u | p[0] * 0x010101u;
    case D3DFMT_A8:
        return static_cast<std::uint32_t>(p[0]) << 24;
    case D3DFMT_A8L8: {
        const std::uint32_t v = Load16(p);
        return (v >> 8) << 24 | (v & 255) * 0x010101u;
    }
    default:
        return 0xFF000000u;
    }
}

// Writes 0xAARRGGBB into a colour target pixel; the colour is truncated to the format.
inline void WriteColor(D3DFORMAT format, std::uint8_t* p, std::uint32_t c)
{
    const std::uint32_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    switch (format) {
    case D3DFMT_A8R8G8B8:
        Store32(p, c);
        return;
    case D3DFMT_X8R8G8B8:
        Store32(p, c | 0xFF000000u);
        return;
    case D3DFMT_R5G6B5:
        Store16(p, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        return;
    case D3DFMT_X1R5G5B5:
        Store16(p, 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        return;
    case D3DFMT_A1R5G5B5:
        Store16(p, (c >> 31) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        return;
    default:
        return;
    }
}

inline bool IsColorTarget(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

inline bool IsDepthTarget(D3DFORMAT format)
{
    return format == D3DFMT_D16 || format == D3DFMT_D16_LOCKABLE || format == D3DFMT_D15S1 || format == D3DFMT_D24S8 ||
           format == D3DFMT_D24X8 || format == D3DFMT_D24X4S4 || format == D3DFMT_D32 || format == D3DFMT_D32F_LOCKABLE;
}

// The integer a depth in 0..1 is stored as, in the depth bits of the format. A float depth
// keeps its bits: for values from 0 up they order as the integers do.
inline std::uint32_t QuantizeDepth(D3DFORMAT format, float z)
{
    const double d = std::clamp(static_cast<double>(z), 0.0, 1.0);
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        return static_cast<std::uint32_t>(d * 65535.0 + 0.5);
    case D3DFMT_D15S1:
        return static_cast<std::uint32_t>(d * 32767.0 + 0.5);
    case D3DFMT_D32:
        return static_cast<std::uint32_t>(d * 4294967295.0 + 0.5);
    case D3DFMT_D32F_LOCKABLE: {
        const float f = static_cast<float>(d);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    }
    default:
        return static_cast<std::uint32_t>(d * 16777215.0 + 0.5);
    }
}

inline std::uint32_t ReadDepth(D3DFORMAT format, const std::uint8_t* p)
{
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        return Load16(p);
    case D3DFMT_D15S1:
        return Load16(p) >> 1;
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE:
        return Load32(p);
    default:
        return Load32(p) >> 8;
    }
}

// Writes the depth bits and keeps the stencil bits of the pixel.
inline void WriteDepth(D3DFORMAT format, std::uint8_t* p, std::uint32_t depth)
{
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        Store16(p, depth);
        return;
    case D3DFMT_D15S1:
        Store16(p, depth << 1 | (Load16(p) & 1));
        return;
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE:
        Store32(p, depth);
        return;
    default:
        Store32(p, depth << 8 | (Load32(p) & 255));
        return;
    }
}

// The stencil bits of a depth format (0 for a format without stencil); they sit in the
// low bits of the pixel.
inline int StencilBits(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D24S8:
        return 8;
    case D3DFMT_D24X4S4:
        return 4;
    case D3DFMT_D15S1:
        return 1;
    default:
        return 0;
    }
}

inline std::uint32_t ReadStencil(D3DFORMAT format, const std::uint8_t* p)
{
    const std::uint32_t mask = (1u << StencilBits(format)) - 1;
    return (format == D3DFMT_D15S1 ? Load16(p) : Load32(p)) & mask;
}

// Writes the bits of value under writeMask into the stencil bits, keeping all others.
inline void WriteStencil(D3DFORMAT format, std::uint8_t* p, std::uint32_t value, std::uint32_t writeMask)
{
    const std::uint32_t mask = ((1u << StencilBits(format)) - 1) & writeMask;
    if (format == D3DFMT_D15S1)
        Store16(p, (Load16(p) & ~mask) | (value & mask));
    else
        Store32(p, (Load32(p) & ~mask) | (value & mask));
}

inline bool Passes(Compare func, std::uint32_t value, std::uint32_t reference)
{
    switch (func) {
    case Compare::Never:
        return false;
    case Compare::Less:
        return value < reference;
    case Compare::Equal:
        return value == reference;
    case Compare::LessEqual:
        return value <= reference;
    case Compare::Greater:
        return value > reference;
    case Compare::NotEqual:
        return value != reference;
    case Compare::GreaterEqual:
        return value >= reference;
    default:
        return true;
    }
}

} // namespace Raster
