#pragma once

// Checks of blended pixels: a source colour laid over a target at an opacity of a / 255,
// each channel within one step of the hand-computed value, as the rasteriser rounds.

#include "platform/win32/Types.h"

#include <gtest/gtest.h>

#include <cstdlib>

inline testing::AssertionResult IsMix(DWORD actual, DWORD source, DWORD target, int a)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        const int s = int(source >> shift) & 0xFF;
        const int t = int(target >> shift) & 0xFF;
        const int expected = (s * a + t * (255 - a) + 127) / 255;
        if (std::abs(int(actual >> shift & 0xFF) - expected) > 1)
            return testing::AssertionFailure()
                   << std::hex << actual << " is no mix of " << source << " over " << target << " at " << std::dec << a;
    }
    return testing::AssertionSuccess();
}
