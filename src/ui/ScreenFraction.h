#pragma once

// Widget places and sizes are fractions of the screen; these give their pixels, computed
// from the screen size of the moment.

#include "platform/win32/Types.h"

// Rounded to the nearest pixel, as text widgets place themselves.
inline LONG RoundedPixels(float fraction, unsigned screenSize)
{
    return static_cast<LONG>(static_cast<float>(screenSize) * fraction + 0.5f);
}

// Truncated, as the drawing of link texts places them.
inline LONG TruncatedPixels(float fraction, unsigned screenSize)
{
    return static_cast<LONG>(static_cast<float>(screenSize) * fraction);
}
