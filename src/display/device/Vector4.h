#pragma once

#include <cstdint>

// Four floats x, y, z, w; colours use them as red, green, blue, alpha.
class CVector4 {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    constexpr CVector4() = default;
    constexpr CVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    void Set(float x_, float y_, float z_, float w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }
    void Copy(const CVector4& v) { *this = v; }
    void Scale(float s, CVector4& out) const { out.Set(x * s, y * s, z * s, w * s); }
    constexpr bool operator==(const CVector4&) const = default;

    // 0xAARRGGBB into red, green, blue, alpha, each byte over 255.
    static CVector4 FromARGB(std::uint32_t argb)
    {
        const auto byte = [argb](int shift) { return static_cast<float>((argb >> shift) & 255) / 255.0f; };
        return {byte(16), byte(8), byte(0), byte(24)};
    }

    // One colour component in 0..255: times 255, truncated toward zero and clamped, so that a
    // value that dips below 0 gives 0 rather than full intensity.
    static std::uint32_t PackComponent(float c)
    {
        const float v = c * 255.0f;
        if (!(v > 0.0f))
            return 0;
        return v >= 255.0f ? 255u : static_cast<std::uint32_t>(v);
    }

    // The colour as 0xAARRGGBB, each component packed as PackComponent packs it.
    std::uint32_t PackARGB() const
    {
        return PackComponent(w) << 24 | PackComponent(x) << 16 | PackComponent(y) << 8 | PackComponent(z);
    }
};
