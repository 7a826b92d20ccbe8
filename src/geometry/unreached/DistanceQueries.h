#pragma once

#include "geometry/GeometryResults.h"

#include <cstdint>

// Exact distances between points, lines, rays, segments and triangles. A linear component is
// an origin o and a direction d: its points are o + t d with t free on a line, t >= 0 on a
// ray and 0 <= t <= 1 on a segment (d then runs from the start to the end). A triangle's
// points are origin + s edge0 + t edge1 with s, t >= 0 and s + t <= 1. Each query returns
// the squared distance, evaluated in double precision, and the parameters of the closest
// points through its out arguments. Components whose directions' squared sine measure
// (|a00 a11 - a01^2|) is below 1e-08 count as parallel; a component of zero direction is
// its origin.

// ---------------------------------------------------------------------------------------
// A point against a linear component
// ---------------------------------------------------------------------------------------

double GetSquaredDistancePointLine(const C3DVector& p, const C3DVector& origin, const C3DVector& direction, float& t);
double GetSquaredDistancePointRay(const C3DVector& p, const C3DVector& origin, const C3DVector& direction, float& t);
double GetSquaredDistancePointSegment(const C3DVector& p, const C3DVector& origin, const C3DVector& direction,
                                      float& t);

// ---------------------------------------------------------------------------------------
// Two linear components: s on the first, t on the second
// ---------------------------------------------------------------------------------------

double GetSquaredDistanceLineLine(const C3DVector& origin0, const C3DVector& direction0, const C3DVector& origin1,
                                  const C3DVector& direction1, float& s, float& t);
double GetSquaredDistanceLineRay(const C3DVector& origin0, const C3DVector& direction0, const C3DVector& origin1,
                                 const C3DVector& direction1, float& s, float& t);
double GetSquaredDistanceLineSegment(const C3DVector& origin0, const C3DVector& direction0, const C3DVector& origin1,
                                     const C3DVector& direction1, float& s, float& t);
double GetSquaredDistanceRayRay(const C3DVector& origin0, const C3DVector& direction0, const C3DVector& origin1,
                                const C3DVector& direction1, float& s, float& t);
double GetSquaredDistanceRaySegment(const C3DVector& origin0, const C3DVector& direction0, const C3DVector& origin1,
                                    const C3DVector& direction1, float& s, float& t);
double GetSquaredDistanceSegmentSegment(const C3DVector& origin0, const C3DVector& direction0, const C3DVector& origin1,
                                        const C3DVector& direction1, float& s, float& t);

// ---------------------------------------------------------------------------------------
// Triangles
// ---------------------------------------------------------------------------------------

// r on the segment, s and t on the triangle.
double GetSquaredDistanceSegmentTriangle(const C3DVector& origin, const C3DVector& direction, const CTriangle& triangle,
                                         float& r, float& s, float& t);
// (s0, t0) on the first triangle, (s1, t1) on the second.
double GetSquaredDistanceTriangleTriangle(const CTriangle& triangle0, const CTriangle& triangle1, float& s0, float& t0,
                                          float& s1, float& t1);
// The closest points of the segment p0-p1 and the triangle a, b, c, by DistanceSegmentTriangle
// (geometry/unreached/DistanceRoutines.h).
void GetClosestPointsSegmentTriangle(C3DVector& onSegment, C3DVector& onTriangle, const C3DVector& p0,
                                     const C3DVector& p1, const C3DVector& a, const C3DVector& b, const C3DVector& c);

// Whether the line through p0 and p1, respectively the segment p0-p1, meets the triangle
// v0, v1, v2 as IntersectLineTriangle and IntersectRayTriangle find it.
bool TestLineTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0, const C3DVector& v1,
                      const C3DVector& v2, std::uint32_t accept);
bool TestSegmentTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& v0, const C3DVector& v1,
                         const C3DVector& v2, std::uint32_t accept);
