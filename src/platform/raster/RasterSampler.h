#pragma once

// Texture sampling with the Direct3D 9 conventions: texel i covers [i, i + 1) / size, so
// its centre is at (i + 0.5) / size; bilinear filtering weighs the four texels around
// u * size - 0.5. Addressing is applied to texel indices.

#include "platform/raster/RasterPixels.h"

#include <cstdint>

namespace Raster {

class Sampler {
public:
    static constexpr std::uint32_t NoTexture = 0xFFFFFFFFu;

    // Binds a sampler configuration for one draw; a config without a texture, or with
    // a texture of a format that cannot be sampled, samples opaque white, so that a stage
    // modulating by a missing texture passes its other argument on.
    explicit Sampler(const SamplerConfig& config);

    bool HasTexture() const { return m_bits != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    std::uint32_t SamplePoint(float u, float v) const
    {
        if (!m_bits)
            return NoTexture;
        const int x = FloorToInt(u * static_cast<float>(m_width));
        const int y = FloorToInt(v * static_cast<float>(m_height));
        return Texel(x, y);
    }

    [[gnu::always_inline]] std::uint32_t SampleLinear(float u, float v) const
    {
        if (!m_bits)
            return NoTexture;
        const int s = FloorToInt((u * static_cast<float>(m_width) - 0.5f) * 256.0f);
        const int t = FloorToInt((v * static_cast<float>(m_height) - 0.5f) * 256.0f);
        const int x = s >> 8, y = t >> 8;
        const std::uint32_t fx = static_cast<std::uint32_t>(s & 255);
        const std::uint32_t fy = static_cast<std::uint32_t>(t & 255);
        std::uint32_t t00, t10, t01, t11;
        if (m_direct && static_cast<unsigned>(x) < m_lastX && static_cast<unsigned>(y) < m_lastY) {
            // All four texels inside a 32-bit texture: no addressing, no conversion.
            const std::uint8_t* p = m_bits + static_cast<std::ptrdiff_t>(y) * m_pitch + x * 4;
            t00 = Load32(p);
            t10 = Load32(p + 4);
            t01 = Load32(p + m_pitch);
            t11 = Load32(p + m_pitch + 4);
        } else {
            t00 = Texel(x, y);
            t10 = Texel(x + 1, y);
            t01 = Texel(x, y + 1);
            t11 = Texel(x + 1, y + 1);
        }
        return Lerp(Lerp(t00, t10, fx), Lerp(t01, t11, fx), fy);
    }

    // Interpolates two 0xAARRGGBB words by f / 256, two channels per multiplication.
    static std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f)
    {
        const std::uint32_t g = 256 - f;
        const std::uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
        const std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
        return rb | ag;
    }

    // Rounds toward minus infinity; sampling coordinates are far inside the int range
    // after clamping by the caller's guard band, and out-of-range values saturate.
    static int FloorToInt(float f)
    {
        if (!(f > -1e9f && f < 1e9f))
            return f > 0 ? 1000000000 : -1000000000;
        const int i = static_cast<int>(f);
        return i - (static_cast<float>(i) > f ? 1 : 0);
    }

    // Maps an index into 0..size-1 by the address mode; false when the border is read.
    static bool AddressIndex(Address mode, int& i, int size)
    {
        if (i >= 0 && i < size)
            return true;
        switch (mode) {
        case Address::Wrap:
            i %= size;
            if (i < 0)
                i += size;
            return true;
        case Address::Mirror: {
            const int period = 2 * size;
            int m = i % period;
            if (m < 0)
                m += period;
            i = m < size ? m : period - 1 - m;
            return true;
        }
        case Address::MirrorOnce:
            if (i < 0)
                i = -i - 1;
            if (i >= size)
                i = size - 1;
            return true;
        case Address::Border:
            return false;
        default:
            i = i < 0 ? 0 : size - 1;
            return true;
        }
    }

private:
    std::uint32_t Texel(int x, int y) const
    {
        if (!AddressIndex(m_addressU, x, m_width) || !AddressIndex(m_addressV, y, m_height))
            return m_border;
        const std::uint8_t* p = m_bits + static_cast<std::ptrdiff_t>(y) * m_pitch + x * m_bytes;
        if (m_format == D3DFMT_A8R8G8B8)
            return Load32(p);
        return ReadColor(m_format, p);
    }

    // A8R8G8B8 texels are read without conversion; m_lastX and m_lastY are the sizes less one.
    bool m_direct = false;
    unsigned m_lastX = 0, m_lastY = 0;
    const std::uint8_t* m_bits = nullptr;
    int m_pitch = 0, m_bytes = 0, m_width = 0, m_height = 0;
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    Address m_addressU = Address::Wrap, m_addressV = Address::Wrap;
    std::uint32_t m_border = 0;
};

} // namespace Raster
