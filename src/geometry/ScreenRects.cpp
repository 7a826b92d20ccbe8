/*
 * Computes pixel rectangles on a camera's screen, either from a rectangle on another camera's
 * screen or from an oriented box. Both routes express their corners in the viewing camera's frame
 * through ComputeRelativeTransform and project those that are not too near. Edges leading from
 * such a corner to one that is too near contribute their crossing with the near plane instead. The
 * overlap of two cameras runs the rectangle route there and back, testing and clipping after each
 * trip.
 */
#include "geometry/ScreenRects.h"

#include "geometry/RelativeTransform.h"

#include "foundation/Matrix3.h"
#include "foundation/Quaternion.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

// 1 / z of the unprojected corners: far enough along their sight lines that only their
// directions count.
constexpr float CornerInverseDepth = 0.0001f;
// Truncated pixels are kept within this, so that the margins stay inside 32 bits; it lies
// far beyond any screen.
constexpr float PixelLimit = 1.0e9f;

// A point of b's frame in a's: the rotation carries b's scale over a's.
C3DVector Place(const CRelativeTransform& placement, const C3DVector& v)
{
    C3DVector out;
    placement.rotation.TransformVector(out, v);
    return out + placement.position;
}

bool IsFinite(const C3DVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsNear(unsigned code) { return (code & CCamera::OutNear) != 0; }

// Clamping comes first because converting a float beyond the integer's range is undefined. A NaN
// would pass through the clamp, so callers test for finite values beforehand.
std::int32_t Truncate(float v) { return std::int32_t(std::clamp(v, -PixelLimit, PixelLimit)); }

// The extremes of truncated screen points.
struct PixelExtremes {
    std::int32_t minX = INT_MAX;
    std::int32_t maxX = -INT_MAX;
    std::int32_t minY = INT_MAX;
    std::int32_t maxY = -INT_MAX;
    bool any = false;
    // Once cleared it stays cleared: one bad point invalidates the whole rectangle, whatever was
    // added before or after.
    bool finite = true;

    void Add(const C3DVector& s)
    {
        if (!std::isfinite(s.x) || !std::isfinite(s.y)) {
            finite = false;
            return;
        }
        const std::int32_t x = Truncate(s.x), y = Truncate(s.y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        any = true;
    }
};

// The point of the segment from a (behind) to b (ahead) on the near plane.
C3DVector NearCrossing(float nearDistance, const C3DVector& a, const C3DVector& b)
{
    // t runs from 0 at b to 1 at a. With near 1, a.z = -1 and b.z = 3 it is (1 - 3) / (-1 - 3) =
    // 0.5. The ends lie on different sides of the plane, so the divisor is not 0.
    const float t = (nearDistance - b.z) / (a.z - b.z);
    return {b.x + (a.x - b.x) * t, b.y + (a.y - b.y) * t, nearDistance};
}

bool Overlaps(const CScreenRect& clip, const CScreenRect& r)
{
    // Bounds are inclusive, so rectangles that share just one pixel column or row overlap: a right
    // of 10 meets a left of 10.
    return clip.top <= r.bottom && clip.bottom >= r.top && clip.right >= r.left && clip.left <= r.right;
}

CScreenRect Intersect(const CScreenRect& a, const CScreenRect& b)
{
    // Gives a properly ordered rectangle only for inputs that overlap, which is why callers test
    // Overlaps first.
    return {std::max(a.top, b.top), std::min(a.bottom, b.bottom), std::min(a.right, b.right), std::max(a.left, b.left)};
}

CScreenRect ClipRect(const CCamera& camera)
{
    return {camera.GetClipTop(), camera.GetClipBottom(), camera.GetClipRight(), camera.GetClipLeft()};
}

CVisibleScreenRect Seen(const CScreenRect& rect) { return {rect, true}; }

// The box's corners in camera space, corner i at centre +- each axis by the bits of i, so
// that the corners along an edge differ in one bit.
std::array<C3DVector, 8> BoxCorners(const CRelativeTransform& placement, const COrientedBox& box)
{
    const C3DVector centre = Place(placement, box.centre);
    std::array<C3DVector, 3> axes;
    // Half axes are directions, so they take the rotation and its scale but not the position,
    // unlike the centre.
    for (std::size_t k = 0; k < axes.size(); ++k)
        placement.rotation.TransformVector(axes[k], box.axes[k] * box.halfLengths[k]);
    std::array<C3DVector, 8> corners;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        C3DVector c = centre;
        for (std::size_t k = 0; k < axes.size(); ++k)
            c = (i >> k & 1) != 0 ? c - axes[k] : c + axes[k];
        corners[i] = c;
    }
    return corners;
}

} // namespace

CVisibleScreenRect ProjectScreenRect(CCamera& target, CCamera& source, const CScreenRect& rect)
{
    CRelativeTransform placement;
    ComputeRelativeTransform(placement, target.GetTransform(), source.GetTransform(), RelativeFull);
    // The corners go round the rectangle, so neighbouring indices share an edge; the near-plane
    // step below relies on this.
    const float xs[4] = {float(rect.left), float(rect.right), float(rect.right), float(rect.left)};
    const float ys[4] = {float(rect.top), float(rect.top), float(rect.bottom), float(rect.bottom)};
    std::array<C3DVector, 4> points;
    std::array<unsigned, 4> codes{};
    PixelExtremes extremes;
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = Place(placement, source.Unproject(C3DVector(xs[i], ys[i], CornerInverseDepth)));
        codes[i] = target.ClassifyPoint(points[i]);
        if (!IsNear(codes[i]))
            extremes.Add(target.Project(points[i]));
    }
    // With no corner ahead, no edge can cross the near plane either, so there is nothing left to
    // add.
    if (!extremes.any || !extremes.finite)
        return {};

    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!IsNear(codes[i]))
            continue;
        // The two neighbours on the ring, 3 and 1 for corner 0. An edge with both ends too near
        // adds nothing, and one with a single such end is handled once, from that end.
        for (const std::size_t j : {(i + 3) % 4, (i + 1) % 4})
            if (!IsNear(codes[j]))
                extremes.Add(target.Project(NearCrossing(target.GetNear(), points[i], points[j])));
    }
    // Tested again because the crossings added since the first check may have projected to
    // non-finite values.
    if (!extremes.finite)
        return {};
    return Seen({extremes.minY - 1, extremes.maxY + 1, extremes.maxX + 1, extremes.minX - 1});
}

CVisibleScreenRect ProjectedRectOverlap(CCamera& a, CCamera& b)
{
    const CScreenRect clipA = ClipRect(a);
    const CScreenRect clipB = ClipRect(b);
    const CVisibleScreenRect onB = ProjectScreenRect(b, a, clipA);
    if (!onB.visible || !Overlaps(clipB, onB))
        return {};
    // Only the part that b's clip rectangle keeps is sent back, so what b cannot show is lost from
    // the result.
    const CVisibleScreenRect back = ProjectScreenRect(a, b, Intersect(clipB, onB));
    if (!back.visible || !Overlaps(clipA, back))
        return {};
    return Seen(Intersect(clipA, back));
}

void ExtendRectByNearCrossing(const CCamera& camera, CFloatScreenRect& rect, const C3DVector& a, const C3DVector& b)
{
    const float nearDistance = camera.GetNear();
    // Here t runs from a to b, the reverse of NearCrossing. The depths of a and b must differ,
    // which holds when they lie on different sides of the near plane.
    const float t = (nearDistance - a.z) / (b.z - a.z);
    const C3DVector s = camera.Project(C3DVector(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, nearDistance));
    rect.left = std::min(rect.left, s.x);
    rect.right = std::max(rect.right, s.x);
    rect.top = std::min(rect.top, s.y);
    rect.bottom = std::max(rect.bottom, s.y);
}

CScreenBounds GetOrientedBoxScreenBounds(CCamera& camera, CTransform& node, const COrientedBox& box)
{
    CRelativeTransform placement;
    ComputeRelativeTransform(placement, camera.GetTransform(), node, RelativeFull);
    const unsigned code = camera.ClassifyBox(placement, box);
    if ((code & CCamera::Outside) != 0)
        return {};

    const std::array<C3DVector, 8> corners = BoxCorners(placement, box);
    std::array<bool, 8> used{};
    float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
    float inverseDepth = -FLT_MAX;
    bool any = false;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const C3DVector& c = corners[i];
        if (!IsFinite(c))
            return {};
        // A code of 0 for the whole box spares the test of each corner.
        used[i] = code == 0 || !IsNear(camera.ClassifyPoint(c));
        if (!used[i])
            continue;
        // Extremes are gathered as x / z and y / z, and focal length and screen centre are applied
        // once afterwards. A corner (2, 1, 4) gives 0.5 and 0.25; with a focal length of 400 and a
        // centre of 320, x becomes 520.
        const float inverse = 1.0f / c.z;
        minX = std::min(minX, c.x * inverse);
        maxX = std::max(maxX, c.x * inverse);
        minY = std::min(minY, c.y * inverse);
        maxY = std::max(maxY, c.y * inverse);
        inverseDepth = std::max(inverseDepth, inverse);
        any = true;
    }
    if (!any)
        return {};

    const float scaleX = camera.GetFocalX(), scaleY = camera.GetFocalY();
    const float centreX = camera.GetScreenCenterX(), centreY = camera.GetScreenCenterY();
    CFloatScreenRect rect{scaleX * minX + centreX, scaleX * maxX + centreX, scaleY * minY + centreY,
                          scaleY * maxY + centreY};
    if ((code & CCamera::OutNear) != 0) {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            if (used[i])
                continue;
            // Flipping one bit reaches the other end of an edge: corner 6 leads to 7, 4 and 2.
            // Starting only from unused corners visits each crossing edge once.
            for (const std::size_t bit : {1u, 2u, 4u})
                if (used[i ^ bit])
                    ExtendRectByNearCrossing(camera, rect, corners[i], corners[i ^ bit]);
        }
        // The visible part now begins at the near plane, where 1 / z is larger than at the corners
        // beyond it.
        inverseDepth = 1.0f / camera.GetNear();
    }
    // Must precede Truncate, whose clamp would turn an infinity into an ordinary large pixel
    // value.
    if (!std::isfinite(rect.left) || !std::isfinite(rect.right) || !std::isfinite(rect.top) ||
        !std::isfinite(rect.bottom))
        return {};

    const CScreenRect pixels{Truncate(rect.top) - 1, Truncate(rect.bottom) + 1, Truncate(rect.right) + 1,
                             Truncate(rect.left) - 1};
    return {Seen(pixels), inverseDepth};
}

CVisibleScreenRect GetOrientedBoxScreenRect(CCamera& camera, CTransform& node, const COrientedBox& box)
{
    // The conversion to the base type keeps the rectangle and its visibility and drops the inverse
    // depth.
    return GetOrientedBoxScreenBounds(camera, node, box);
}
