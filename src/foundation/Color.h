#pragma once

#include <algorithm>
#include <cstdint>

// A 32-bit colour: alpha in the top byte, then red, green and blue in the lowest byte.
class CColor {
public:
    std::uint32_t value = 0;

    constexpr CColor() = default;
    constexpr explicit CColor(std::uint32_t argb) : value(argb) {}
    // Each component above 255 is taken as 255.
    constexpr CColor(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha)
        : value(Clamp(alpha) << 24 | Clamp(red) << 16 | Clamp(green) << 8 | Clamp(blue))
    {
    }

    constexpr std::uint32_t Alpha() const { return value >> 24; }
    constexpr std::uint32_t Red() const { return (value >> 16) & 0xFF; }
    constexpr std::uint32_t Green() const { return (value >> 8) & 0xFF; }
    constexpr std::uint32_t Blue() const { return value & 0xFF; }
    constexpr bool operator==(const CColor&) const = default;

private:
    static constexpr std::uint32_t Clamp(std::uint32_t component) { return std::min<std::uint32_t>(component, 255); }
};
