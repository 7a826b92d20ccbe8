#pragma once

// What the demo's syntheses share: a fixed noise sequence, so that every build writes the
// same bytes, and the conversions to 16-bit samples at the demo's rate.

#include "demogen/DemoSounds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace DemoGen {

class Noise {
public:
    explicit Noise(std::uint32_t seed = 0x2545F491u) : m_state(seed) {}
    // The next value, from -1 to 1.
    double Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    std::uint32_t m_state;
};

inline std::int16_t Clamp(double value)
{
    return static_cast<std::int16_t>(std::clamp(std::lround(value), -32767L, 32767L));
}

inline std::size_t Frames(int milliseconds) { return static_cast<std::size_t>(milliseconds) * Rate / 1000; }

} // namespace DemoGen
