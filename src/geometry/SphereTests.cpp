/*
 * Tests a sphere against points, spheres, lines and segments by comparing squared distances with
 * squared radii, so a square root is taken only where a crossing or a depth is returned. The line
 * and segment cases get their distances from the LineTests helpers.
 */
#include "geometry/SphereTests.h"

#include "geometry/LineTests.h"

#include <cmath>

bool IsPointInSphere(const C3DVector& p, const C3DVector& c, float r) { return r * r - (c - p).LengthSquared() > 0.0f; }

bool TestSphereSphere(const C3DVector& c1, float r1, const C3DVector& c2, float r2)
{
    const float reach = r1 + r2;
    return reach * reach - (c2 - c1).LengthSquared() > 0.0f;
}

CSegmentResult IntersectLineSphere(const C3DVector& a, const C3DVector& b, const C3DVector& c, float r)
{
    const C3DVector foot = GetClosestPointOnLine(c, a, b);
    const float squared = (foot - c).LengthSquared();
    if (squared >= r * r)
        return {a, a, false};
    const float length = (b - a).Length();
    // Two equal points give no direction to cross along.
    if (length == 0.0f)
        return {a, a, false};
    const C3DVector unit = C3DVector::DivideByScalar(length, b - a);
    // The return above leaves squared below r * r, so the root is of a positive number: r = 5 and
    // a squared distance of 9 give 4 either side of the foot.
    const float half = std::sqrt(r * r - squared);
    return {foot + unit * half, foot - unit * half, true};
}

bool TestLineSphere(const C3DVector& a, const C3DVector& b, const C3DVector& c, float r)
{
    return r * r > GetPointLineDistanceSquared(c, a, b);
}

bool TestSegmentSphere(const C3DVector& a, const C3DVector& b, const C3DVector& c, float r)
{
    return r * r > GetPointSegmentDistanceSquared(c, a, b);
}

CFloatResult GetSphereOverlap(const C3DVector& c1, float r1, const C3DVector& c2, float r2)
{
    // Negative when the spheres are apart: radii 1 and 2 at distance 5 give -2, not found.
    const float depth = r1 + r2 - (c2 - c1).Length();
    return {depth, depth > 0.0f};
}
