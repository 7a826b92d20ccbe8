/*
 * Carries boxes and spheres from one node's frame to another by way of the world, and measures
 * volumes against planes or an eye point. A frame snapshot of each node is taken first and then
 * applied to the points. Axis-aligned boxes are rebuilt around their eight converted corners, so a
 * rotation can enlarge them. Oriented boxes convert centre, axes and half extents by separate
 * rules and keep their shape. The camera test uses the same frames to reduce its case to an eye at
 * the origin.
 */
#include "geometry/Bounds.h"

#include "geometry/NodeScale.h"

#include "foundation/Quaternion.h"
#include "foundation/Transform.h"

#include <cmath>

namespace {

constexpr float LargestFloat = 3.4028235e+38f;

// A node's world values, brought up to date.
struct WorldFrame {
    // The node is asked once, in the constructor; the eight corner conversions of a box then share
    // these values.
    CQuaternion rotation;
    C3DVector position;
    float scale = 1.0f;

    explicit WorldFrame(CTransform& node)
        : rotation(node.GetRotation(CTransform::Root)), position(node.GetPosition(CTransform::Root)),
          scale(WorldScale(node))
    {
    }

    // Scale comes first, then rotation, then position. With no rotation, scale 2 and position (10,
    // 0, 0), the point (1, 0, 0) goes to (12, 0, 0).
    C3DVector ToWorld(const C3DVector& v) const { return RotateVector(rotation, v * scale) + position; }
    C3DVector FromWorld(const C3DVector& v) const
    {
        // Undoes ToWorld in the opposite order: (12, 0, 0) above becomes (2, 0, 0), then (1, 0,
        // 0). The scale is divided by directly, so it must not be 0.
        return InverseRotateVector(rotation, v - position) * (1.0f / scale);
    }
};

// A half extent of 0 counts as 1; so does a scaled one of 0.
float ScaledHalf(float half, float scale) { return MultiplyOrOne(half == 0.0f ? 1.0f : half, scale); }
// The divisor is the first argument: a half extent of 3 under scale 2 gives 1.5.
float UnscaledHalf(float half, float scale) { return DivideOrOne(scale, half == 0.0f ? 1.0f : half); }

// The bounds of the box's eight corners, each taken through convert.
template <typename Convert>
CAABB BoundCorners(const CAABB& box, Convert convert)
{
    C3DVector corners[8];
    // Bits 0, 1 and 2 of i pick max over min on x, y and z: i = 5 takes max.x, min.y, max.z. All
    // eight are needed because after a rotation a different corner may be the extreme one.
    for (int i = 0; i < 8; ++i)
        corners[i] = convert(C3DVector((i & 1) != 0 ? box.max.x : box.min.x, (i & 2) != 0 ? box.max.y : box.min.y,
                                       (i & 4) != 0 ? box.max.z : box.min.z));
    return GetPointSetBounds(corners);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Axis-aligned boxes
// ---------------------------------------------------------------------------------------

CAABB GetPointSetBounds(std::span<const C3DVector> points)
{
    // An empty list returns this inverted box unchanged, with min above max on each axis.
    CAABB bounds(C3DVector(LargestFloat, LargestFloat, LargestFloat),
                 C3DVector(-LargestFloat, -LargestFloat, -LargestFloat));
    for (const C3DVector& p : points) {
        // Min and max are tested independently, not with else, because the first point has to
        // replace both starting values. A NaN coordinate fails both comparisons and leaves the
        // bounds alone.
        if (p.x < bounds.min.x)
            bounds.min.x = p.x;
        if (p.y < bounds.min.y)
            bounds.min.y = p.y;
        if (p.z < bounds.min.z)
            bounds.min.z = p.z;
        if (p.x > bounds.max.x)
            bounds.max.x = p.x;
        if (p.y > bounds.max.y)
            bounds.max.y = p.y;
        if (p.z > bounds.max.z)
            bounds.max.z = p.z;
    }
    return bounds;
}

CAABB TransformAABB(CTransform& target, CTransform& source, const CAABB& box)
{
    const WorldFrame from(source);
    const WorldFrame to(target);
    // The result encloses the turned box and is not reversible: a cube of half extent 1 turned by
    // 45 degrees about z gets 1.414 on x and y, and turning that box back gives 2.
    return BoundCorners(box, [&](const C3DVector& v) { return to.FromWorld(from.ToWorld(v)); });
}

CAABB LocalToWorldAABB(CTransform& node, const CAABB& box)
{
    const WorldFrame frame(node);
    return BoundCorners(box, [&](const C3DVector& v) { return frame.ToWorld(v); });
}

CAABB WorldToLocalAABB(CTransform& node, const CAABB& box)
{
    const WorldFrame frame(node);
    return BoundCorners(box, [&](const C3DVector& v) { return frame.FromWorld(v); });
}

// ---------------------------------------------------------------------------------------
// Oriented boxes
// ---------------------------------------------------------------------------------------

COrientedBox TransformOrientedBox(CTransform& target, CTransform& source, const COrientedBox& box)
{
    const WorldFrame from(source);
    const WorldFrame to(target);
    // Axes are directions, so they take the rotations only; scale and position would spoil their
    // unit length.
    const auto axis = [&](int k) { return InverseRotateVector(to.rotation, RotateVector(from.rotation, box.axes[k])); };
    // With source scale 3 and target scale 2, a half extent of 0 counts as 1, becomes 3 in the
    // world and 1.5 in the target.
    const auto half = [&](int k) { return UnscaledHalf(ScaledHalf(box.halfLengths[k], from.scale), to.scale); };
    return {to.FromWorld(from.ToWorld(box.centre)), axis(0), axis(1), axis(2), half(0), half(1), half(2)};
}

COrientedBox LocalToWorldOrientedBox(CTransform& node, const COrientedBox& box)
{
    const WorldFrame frame(node);
    const auto axis = [&](int k) { return RotateVector(frame.rotation, box.axes[k]); };
    const auto half = [&](int k) { return ScaledHalf(box.halfLengths[k], frame.scale); };
    return {frame.ToWorld(box.centre), axis(0), axis(1), axis(2), half(0), half(1), half(2)};
}

COrientedBox WorldToLocalOrientedBox(CTransform& node, const COrientedBox& box)
{
    const WorldFrame frame(node);
    const auto axis = [&](int k) { return InverseRotateVector(frame.rotation, box.axes[k]); };
    const auto half = [&](int k) { return UnscaledHalf(box.halfLengths[k], frame.scale); };
    return {frame.FromWorld(box.centre), axis(0), axis(1), axis(2), half(0), half(1), half(2)};
}

// ---------------------------------------------------------------------------------------
// Plane lists
// ---------------------------------------------------------------------------------------

bool IsPointInsidePlanes(const C3DVector& x, std::span<const CPlane> planes)
{
    for (const CPlane& plane : planes)
        if (plane.SignedValue(x) < 0.0f)
            return false;
    return true;
}

bool IsSphereInsidePlanes(const C3DVector& c, float r, std::span<const CPlane> planes)
{
    // The centre must lie at least r in front of each plane: for r = 2 a signed value of 2 passes
    // and 1.9 fails. This needs planes whose signed value is a true distance.
    for (const CPlane& plane : planes)
        if (plane.SignedValue(c) < r)
            return false;
    return true;
}

bool IsSphereTouchingPlanes(const C3DVector& c, float r, std::span<const CPlane> planes)
{
    // The centre may lie up to r behind a plane. Planes are judged one at a time, so a sphere near
    // the meeting of two planes can pass without reaching the volume they enclose.
    for (const CPlane& plane : planes)
        if (plane.SignedValue(c) < -r)
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Angular size of spheres
// ---------------------------------------------------------------------------------------

CFloatResult GetSphereConeCosine(const C3DVector& eye, const C3DVector& c, float r)
{
    const C3DVector d = c - eye;
    // The squared length of the tangent from the eye to the sphere. At distance 5 with r = 3 it is
    // 16, and the cosine is 4 / 5 = 0.8. A positive q also means a distance above 0, so the
    // division below is defined.
    const float q = d.LengthSquared() - r * r;
    if (q <= 0.0f)
        return {0.0f, false};
    return {std::sqrt(q) / d.Length(), true};
}

CFloatResult GetCameraSphereConeCosine(CCamera& camera, CTransform& node, const C3DVector& c, float r)
{
    const WorldFrame from(node);
    const WorldFrame to(camera.GetTransform());
    // In the camera's frame the eye is the origin. The radius follows the centre through both
    // scales, and a radius of 0 counts as 1 on the way.
    return GetSphereConeCosine(C3DVector(), to.FromWorld(from.ToWorld(c)),
                               UnscaledHalf(ScaledHalf(r, from.scale), to.scale));
}
