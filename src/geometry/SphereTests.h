#pragma once

#include "geometry/GeometryResults.h"

// Sphere tests are strict: touching is not meeting.

// r^2 - |c - p|^2 > 0.
bool IsPointInSphere(const C3DVector& p, const C3DVector& c, float r);
// (r1 + r2)^2 - |c2 - c1|^2 > 0.
bool TestSphereSphere(const C3DVector& c1, float r1, const C3DVector& c2, float r2);

// Where the line through a and b crosses the sphere: first the crossing toward b, then the
// one toward a. A tangent line, or a line of two equal points, finds nothing.
CSegmentResult IntersectLineSphere(const C3DVector& a, const C3DVector& b, const C3DVector& c, float r);
bool TestLineSphere(const C3DVector& a, const C3DVector& b, const C3DVector& c, float r);
bool TestSegmentSphere(const C3DVector& a, const C3DVector& b, const C3DVector& c, float r);
// The penetration depth r1 + r2 - |c2 - c1|, found when it is above 0.
CFloatResult GetSphereOverlap(const C3DVector& c1, float r1, const C3DVector& c2, float r2);
