#pragma once

// The rectangle passed between surfaces, drawing routines, blits, cameras and the viewport.
// All four bounds are inclusive: the whole of a W x H surface is {0, H - 1, W - 1, 0}.

#include "platform/win32/Types.h"

#include <algorithm>

struct CClipRect {
    LONG top = 0;
    LONG bottom = 0;
    LONG right = 0;
    LONG left = 0;

    constexpr CClipRect() = default;
    // Built from (left, top, right, bottom), the order most callers think in.
    constexpr CClipRect(LONG l, LONG t, LONG r, LONG b) : top(t), bottom(b), right(r), left(l) {}

    constexpr LONG Width() const { return right - left + 1; }
    constexpr LONG Height() const { return bottom - top + 1; }
    constexpr bool IsEmpty() const { return right < left || bottom < top; }

    // The Windows form, right and bottom exclusive.
    constexpr RECT ToRECT() const { return RECT{left, top, right + 1, bottom + 1}; }

    friend constexpr bool operator==(const CClipRect&, const CClipRect&) = default;
};

// A clip result: the rectangle and whether anything of it remains.
struct CClipResult {
    CClipRect rect;
    bool valid = false;
};

// The part of a rectangle that lies inside a width x height area.
constexpr CClipResult ClipToArea(const CClipRect& rect, LONG width, LONG height)
{
    CClipResult result;
    result.rect = CClipRect(std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
                            std::min<LONG>(rect.right, width - 1), std::min<LONG>(rect.bottom, height - 1));
    result.valid = !result.rect.IsEmpty();
    return result;
}
