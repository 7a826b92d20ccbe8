#pragma once

#include "geometry/GeometryResults.h"

#include "foundation/Vector.h"

// Exact distances between a point, lines, rays, segments and triangles, with the parameters of
// a closest pair of points. A linear component's points are origin + u direction: any u on a
// line, u >= 0 on a ray, 0 <= u <= 1 on a segment (direction runs from its first end to its
// second). A triangle's points are origin + s edge0 + t edge1 with s, t >= 0 and s + t <= 1.
// Each routine returns the distance between the two reported points. Two components count as
// parallel when |a c - b^2| of their directions is below 1e-05. A component of no length is
// taken as its origin and a triangle with parallel edges as its three edges, so every result
// is finite.
struct CLinearComponent {
    C3DVector origin;
    C3DVector direction;
};

double DistancePointTriangle(const C3DVector& point, const CTriangle& triangle, float* s, float* t);
double DistanceLineLine(const CLinearComponent& line0, const CLinearComponent& line1, float* u0, float* u1);
double DistanceLineRay(const CLinearComponent& line, const CLinearComponent& ray, float* u0, float* u1);
double DistanceLineSegment(const CLinearComponent& line, const CLinearComponent& segment, float* u0, float* u1);
double DistanceRayRay(const CLinearComponent& ray0, const CLinearComponent& ray1, float* u0, float* u1);
double DistanceRaySegment(const CLinearComponent& ray, const CLinearComponent& segment, float* u0, float* u1);
double DistanceSegmentSegment(const CLinearComponent& segment0, const CLinearComponent& segment1, float* u0, float* u1);
// r on the segment, s and t on the triangle.
double DistanceSegmentTriangle(const CLinearComponent& segment, const CTriangle& triangle, float* r, float* s,
                               float* t);
