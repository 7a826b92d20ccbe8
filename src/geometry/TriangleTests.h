#pragma once

#include "geometry/GeometryResults.h"

#include <cstdint>

// The segment from origin (t = 0) to end (t = 1) against the triangle v0, v1, v2. The
// front is the side (v1 - v0) x (v2 - v0) points to; a segment running against that normal
// meets the front and needs AcceptFront in accept, any other needs AcceptBack. A hit gives
// the crossing point with HIT_FRONT or HIT_BACK or-ed with HIT_FACE; the bounds are
// inclusive, so edges, vertices and both ends count.
CPointHit IntersectRayTriangle(const C3DVector& origin, const C3DVector& end, const C3DVector& v0, const C3DVector& v1,
                               const C3DVector& v2, std::uint32_t accept);
// The same against the whole line through origin and end, both ways.
CPointHit IntersectLineTriangle(const C3DVector& origin, const C3DVector& end, const C3DVector& v0, const C3DVector& v1,
                                const C3DVector& v2, std::uint32_t accept);

// p - a = u (b - a) + v (c - a), solved in the XZ plane, else XY, else ZY (the first whose
// determinant is not exactly 0), unclamped. A triangle flat in all three gives (-1, -1),
// which lies outside it.
void GetPlanarBarycentric(float& u, float& v, const C3DVector& p, const C3DVector& a, const C3DVector& b,
                          const C3DVector& c);

// The squared distance from p to the triangle, with the closest point's s and t.
float GetPointTriangleDistanceSquared(const C3DVector& p, const CTriangle& triangle, float& s, float& t);
C3DVector GetClosestPointOnTriangle(const C3DVector& p, const CTriangle& triangle);
