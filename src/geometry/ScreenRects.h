#pragma once

// Screen rectangles of what one camera sees of another's screen, and of oriented boxes.
// Every rectangle keeps one pixel of margin: the extremes are truncated toward zero and
// widened by 1 on each side. Only ProjectedRectOverlap cuts to the clip rectangles: the
// others may reach beyond the screen.

#include "foundation/Camera.h"
#include "foundation/Transform.h"
#include "foundation/Vector.h"

#include <cfloat>
#include <cstdint>

// Screen pixels, y growing downward, bounds inclusive; the order of a camera's clip
// rectangle.
struct CScreenRect {
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    std::int32_t left = 0;

    bool operator==(const CScreenRect&) const = default;
};

// A rectangle and whether any of it is seen; one not seen is all 0.
struct CVisibleScreenRect : CScreenRect {
    bool visible = false;

    bool operator==(const CVisibleScreenRect&) const = default;
};

// A box's rectangle with the largest 1 / z of its visible part.
struct CScreenBounds : CVisibleScreenRect {
    float inverseDepth = -FLT_MAX;

    bool operator==(const CScreenBounds&) const = default;
};

// A rectangle of screen coordinates before truncation.
struct CFloatScreenRect {
    float left = FLT_MAX;
    float right = -FLT_MAX;
    float top = FLT_MAX;
    float bottom = -FLT_MAX;
};

// The part of a's screen that b's screen shows too, in a's pixels: a's clip rectangle taken
// onto b's screen and cut to b's, then brought back and cut to a's. Not visible when either
// screen misses the other, when one camera looks away from the other, and for non-finite
// camera values.
CVisibleScreenRect ProjectedRectOverlap(CCamera& a, CCamera& b);

// Where rect of source's screen lands on target's screen: its corners far along their sight
// lines, seen by target, with the crossings of target's near plane where corners lie behind
// it. Visible false when no corner lies ahead of target or a value is not finite.
CVisibleScreenRect ProjectScreenRect(CCamera& target, CCamera& source, const CScreenRect& rect);

// The screen rectangle of a box given in node's frame; not visible when the box lies wholly
// outside the view volume or wholly nearer than the near plane.
CVisibleScreenRect GetOrientedBoxScreenRect(CCamera& camera, CTransform& node, const COrientedBox& box);
// The same with the largest 1 / z of the box's visible corners, 1 / near when the box
// straddles the near plane.
CScreenBounds GetOrientedBoxScreenBounds(CCamera& camera, CTransform& node, const COrientedBox& box);

// Widens rect by the screen point where the camera-space segment from a to b meets the near
// plane.
void ExtendRectByNearCrossing(const CCamera& camera, CFloatScreenRect& rect, const C3DVector& a, const C3DVector& b);
