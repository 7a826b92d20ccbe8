#pragma once

// What the sprite character's files share of its frame arithmetic.

#include <cstdint>

inline std::int32_t Difference(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
