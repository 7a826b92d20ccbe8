#include "geometry/TriangleTests.h"

#include <cmath>

namespace {

// 2^-23: below this the segment runs in the triangle's plane or the triangle is flat.
constexpr float ParallelDeterminant = 1.1920928955078125e-07f;

// The crossing of the line origin + t (end - origin) with the triangle's plane, when it
// lies inside the triangle and the side is accepted: the side flag, else 0.
std::uint32_t CrossTrianglePlane(const C3DVector& origin, const C3DVector& direction, const C3DVector& v0,
                                 const C3DVector& v1, const C3DVector& v2, std::uint32_t accept, float& t)
{
    const C3DVector e1 = v1 - v0;
    const C3DVector e2 = v2 - v0;
    const C3DVector p = Cross(direction, e2);
    const float det = Dot(e1, p);
    const std::uint32_t side = det > 0.0f ? HIT_FRONT : HIT_BACK;
    if ((accept & side) == 0)
        return 0;
    if (std::fabs(det) <= ParallelDeterminant)
        return 0;
    const float inverse = 1.0f / det;
    const C3DVector fromV0 = origin - v0;
    const float u = Dot(fromV0, p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return 0;
    const C3DVector q = Cross(fromV0, e1);
    const float v = Dot(direction, q) * inverse;
    if (v < 0.0f || u + v > 1.0f)
        return 0;
    t = Dot(e2, q) * inverse;
    return side;
}

// The quadratic form of the squared distance at (s, t).
float SquaredDistanceAt(float s, float t, float a, float b, float c, float d, float e, float f)
{
    return s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
}

// The parameter along one edge: 0 when the foot falls before its start, 1 past its end.
// Writes the parameter and returns the squared distance.
float OnEdge(float& parameter, float projection, float squaredLength, float f)
{
    if (projection >= 0.0f) {
        parameter = 0.0f;
        return f;
    }
    if (-projection >= squaredLength) {
        parameter = 1.0f;
        return squaredLength + 2.0f * projection + f;
    }
    parameter = -projection / squaredLength;
    return projection * parameter + f;
}

} // namespace

CPointHit IntersectRayTriangle(const C3DVector& origin, const C3DVector& end, const C3DVector& v0, const C3DVector& v1,
                               const C3DVector& v2, std::uint32_t accept)
{
    const C3DVector direction = end - origin;
    float t = 0.0f;
    const std::uint32_t side = CrossTrianglePlane(origin, direction, v0, v1, v2, accept, t);
    if (side == 0 || t < 0.0f || t > 1.0f)
        return {origin, 0};
    return {origin + direction * t, side | HIT_FACE};
}

CPointHit IntersectLineTriangle(const C3DVector& origin, const C3DVector& end, const C3DVector& v0, const C3DVector& v1,
                                const C3DVector& v2, std::uint32_t accept)
{
    const C3DVector direction = end - origin;
    float t = 0.0f;
    const std::uint32_t side = CrossTrianglePlane(origin, direction, v0, v1, v2, accept, t);
    if (side == 0)
        return {origin, 0};
    return {origin + direction * t, side | HIT_FACE};
}

void GetPlanarBarycentric(float& u, float& v, const C3DVector& p, const C3DVector& a, const C3DVector& b,
                          const C3DVector& c)
{
    const C3DVector pa = p - a;
    const C3DVector ba = b - a;
    const C3DVector ca = c - a;
    // (first, second) coordinates of the three planes, in the order they are tried.
    const float planes[3][6] = {
        {pa.x, pa.z, ba.x, ba.z, ca.x, ca.z},
        {pa.x, pa.y, ba.x, ba.y, ca.x, ca.y},
        {pa.z, pa.y, ba.z, ba.y, ca.z, ca.y},
    };
    for (const auto& plane : planes) {
        const float p1 = plane[0], p2 = plane[1], b1 = plane[2], b2 = plane[3], c1 = plane[4], c2 = plane[5];
        const float det = c2 * b1 - c1 * b2;
        if (det == 0.0f)
            continue;
        const float inverse = 1.0f / det;
        u = (c2 * p1 - c1 * p2) * inverse;
        v = (b1 * p2 - b2 * p1) * inverse;
        return;
    }
    // Flat in every plane: a point no caller takes for inside.
    u = -1.0f;
    v = -1.0f;
}

// Eberly's point-triangle distance: the minimum of the quadratic form over the triangle,
// found by the region of the (s, t) plane the unconstrained minimum falls in.
float GetPointTriangleDistanceSquared(const C3DVector& p, const CTriangle& triangle, float& s, float& t)
{
    const C3DVector diff = triangle.origin - p;
    const float a = Dot(triangle.edge0, triangle.edge0);
    const float b = Dot(triangle.edge0, triangle.edge1);
    const float c = Dot(triangle.edge1, triangle.edge1);
    const float d = Dot(triangle.edge0, diff);
    const float e = Dot(triangle.edge1, diff);
    const float f = Dot(diff, diff);
    const float det = std::fabs(a * c - b * b);
    s = b * e - c * d;
    t = b * d - a * e;
    float squared = 0.0f;

    if (s + t <= det) {
        if (s < 0.0f && t < 0.0f) {
            // Region 4: the corner at the origin, by the edge the foot leans to.
            if (d < 0.0f) {
                t = 0.0f;
                squared = OnEdge(s, d, a, f);
            } else {
                s = 0.0f;
                squared = OnEdge(t, e, c, f);
            }
        } else if (s < 0.0f) {
            // Region 3: the edge s = 0.
            s = 0.0f;
            squared = OnEdge(t, e, c, f);
        } else if (t < 0.0f) {
            // Region 5: the edge t = 0.
            t = 0.0f;
            squared = OnEdge(s, d, a, f);
        } else {
            // Region 0: inside. A flat triangle only gets here with s = t = 0, which stay.
            if (det != 0.0f) {
                const float inverse = 1.0f / det;
                s *= inverse;
                t *= inverse;
            }
            squared = SquaredDistanceAt(s, t, a, b, c, d, e, f);
        }
        return std::fabs(squared);
    }

    if (s < 0.0f) {
        // Region 2: the edge s + t = 1 or the edge s = 0.
        const float tmp0 = b + d;
        const float tmp1 = c + e;
        if (tmp1 > tmp0) {
            const float numerator = tmp1 - tmp0;
            const float denominator = a - 2.0f * b + c;
            if (numerator >= denominator) {
                s = 1.0f;
                t = 0.0f;
                squared = a + 2.0f * d + f;
            } else {
                s = numerator / denominator;
                t = 1.0f - s;
                squared = SquaredDistanceAt(s, t, a, b, c, d, e, f);
            }
        } else {
            s = 0.0f;
            if (tmp1 <= 0.0f) {
                t = 1.0f;
                squared = c + 2.0f * e + f;
            } else if (e >= 0.0f) {
                t = 0.0f;
                squared = f;
            } else {
                t = -e / c;
                squared = e * t + f;
            }
        }
    } else if (t < 0.0f) {
        // Region 6: the edge s + t = 1 or the edge t = 0.
        const float tmp0 = b + e;
        const float tmp1 = a + d;
        if (tmp1 > tmp0) {
            const float numerator = tmp1 - tmp0;
            const float denominator = a - 2.0f * b + c;
            if (numerator >= denominator) {
                t = 1.0f;
                s = 0.0f;
                squared = c + 2.0f * e + f;
            } else {
                t = numerator / denominator;
                s = 1.0f - t;
                squared = SquaredDistanceAt(s, t, a, b, c, d, e, f);
            }
        } else {
            t = 0.0f;
            if (tmp1 <= 0.0f) {
                s = 1.0f;
                squared = a + 2.0f * d + f;
            } else if (d >= 0.0f) {
                s = 0.0f;
                squared = f;
            } else {
                s = -d / a;
                squared = d * s + f;
            }
        }
    } else {
        // Region 1: the edge s + t = 1.
        const float numerator = (c + e) - (b + d);
        if (numerator <= 0.0f) {
            s = 0.0f;
            t = 1.0f;
            squared = c + 2.0f * e + f;
        } else {
            const float denominator = a - 2.0f * b + c;
            if (numerator >= denominator) {
                s = 1.0f;
                t = 0.0f;
                squared = a + 2.0f * d + f;
            } else {
                s = numerator / denominator;
                t = 1.0f - s;
                squared = SquaredDistanceAt(s, t, a, b, c, d, e, f);
            }
        }
    }
    return std::fabs(squared);
}

C3DVector GetClosestPointOnTriangle(const C3DVector& p, const CTriangle& triangle)
{
    float s = 0.0f;
    float t = 0.0f;
    GetPointTriangleDistanceSquared(p, triangle, s, t);
    return triangle.origin + triangle.edge0 * s + triangle.edge1 * t;
}
