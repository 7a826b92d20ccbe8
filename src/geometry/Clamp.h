#pragma once

// low below low, high above high; the comparisons in this order, so a NaN value gives high.
constexpr float Clamp(float value, float low, float high)
{
    if (value < low)
        return low;
    if (value <= high)
        return value;
    return high;
}
