#pragma once

#include "geometry/GeometryResults.h"

// Lines are given by two of their points (direction b - a) or by a point and a direction,
// segments by their ends, planes by a point q and a normal n ((x - q) . n = 0) or by a normal
// n and a constant d (n . x = d). Normals need not be of unit length.

// ---------------------------------------------------------------------------------------
// Closest points and distances
// ---------------------------------------------------------------------------------------

// The foot of p on the line through a and b; a when a = b.
C3DVector GetClosestPointOnLine(const C3DVector& p, const C3DVector& a, const C3DVector& b);
// The foot of p on the line through l along n; l when n is zero.
C3DVector GetClosestPointOnLineDir(const C3DVector& l, const C3DVector& n, const C3DVector& p);
struct CSegmentPoint {
    C3DVector point;
    // Along the segment, a at 0 and b at 1; not clamped, so a follower knows how far past an end p lies.
    float t = 0.0f;
};

// The point of the segment a-b nearest p, with its parameter; a and 0 for a zero-length segment.
CSegmentPoint ClosestPointOnSegment(const C3DVector& p, const C3DVector& a, const C3DVector& b);
// The point of the segment a-b nearest p; a for a zero-length segment.
C3DVector GetClosestPointOnSegment(const C3DVector& p, const C3DVector& a, const C3DVector& b);
// The foot of p on the plane n . x = d; p when n is zero.
C3DVector GetClosestPointOnPlane(const C3DVector& p, const C3DVector& n, float d);

float GetPointLineDistance(const C3DVector& p, const C3DVector& a, const C3DVector& b);
float GetPointLineDistanceSquared(const C3DVector& p, const C3DVector& a, const C3DVector& b);
float GetPointSegmentDistance(const C3DVector& p, const C3DVector& a, const C3DVector& b);
float GetPointSegmentDistanceSquared(const C3DVector& p, const C3DVector& a, const C3DVector& b);

// The closest points of the lines a0-a1 and b0-b1; both a0 when the lines are parallel.
void GetClosestPointsOfLines(C3DVector& onA, C3DVector& onB, const C3DVector& a0, const C3DVector& a1,
                             const C3DVector& b0, const C3DVector& b1);
// The closest points of the segments a0-a1 and b0-b1. A zero-length segment is its point;
// overlapping parallel segments meet in the middle of their overlap.
void GetClosestPointsOfSegments(C3DVector& onA, C3DVector& onB, const C3DVector& a0, const C3DVector& a1,
                                const C3DVector& b0, const C3DVector& b1);

// ---------------------------------------------------------------------------------------
// Crossings of planes
// ---------------------------------------------------------------------------------------

// The line p0-p1 against the plane through q; parallel only when n . (p1 - p0) is exactly 0.
CPointResult IntersectLinePlane(const C3DVector& p0, const C3DVector& p1, const C3DVector& n, const C3DVector& q);
// The line p0-p1 against n . x = d; parallel when |n . (p1 - p0)| <= 0.001.
CPointResult IntersectLinePlaneEq(const C3DVector& p0, const C3DVector& p1, const C3DVector& n, float d);
// The segment forms need the ends strictly on opposite sides: an end on the plane is no crossing.
CPointResult IntersectSegmentPlane(const C3DVector& p0, const C3DVector& p1, const C3DVector& n, const C3DVector& q);
CPointResult IntersectSegmentPlaneEq(const C3DVector& p0, const C3DVector& p1, const C3DVector& n, float d);
