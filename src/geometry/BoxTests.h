#pragma once

#include "geometry/AABB.h"
#include "geometry/GeometryResults.h"

#include "foundation/Camera.h"

#include <cstdint>

class CMatrix3;
class CTransform;

// An oriented box holds the points x with |(x - centre) . axes[k]| <= halfLengths[k]: its
// faces belong to it. Every containment test first asks the enclosing sphere of radius
// `radius`, strictly, so a point on that sphere is outside.

// ---------------------------------------------------------------------------------------
// Containment
// ---------------------------------------------------------------------------------------

bool IsPointInOrientedBox(const C3DVector& p, const COrientedBox& box);
// The whole sphere lies in the box.
bool IsSphereInOrientedBox(const C3DVector& c, float r, const COrientedBox& box);
// The sphere may touch the box: the box grown by r on every axis, corners left square.
bool TestSphereOrientedBox(const C3DVector& c, float r, const COrientedBox& box);

// ---------------------------------------------------------------------------------------
// Contacts
// ---------------------------------------------------------------------------------------

// A sphere against the box: HIT_INSIDE at c when its centre is inside (whatever accept
// says); with AcceptFaces the centre's foot on the face it lies beyond (HIT_FACE |
// HIT_FRONT); with AcceptEdges the nearest point of the edge it lies beyond, when strictly
// within r (HIT_EDGE | HIT_FRONT).
CPointHit IntersectSphereOrientedBox(const C3DVector& c, float r, const COrientedBox& box, std::uint8_t accept);
// The point at the box's extent along the direction from the box centre to c, when the
// sphere reaches that far; (centre, true) when c is the box centre.
CPointResult GetSphereOrientedBoxContact(const C3DVector& c, float r, const COrientedBox& box);
// Where a -> b enters the box through a face: a strictly outside that face's plane and b
// strictly inside it. A segment starting inside finds nothing.
CPointResult FindSegmentOrientedBoxEntry(const C3DVector& a, const C3DVector& b, const COrientedBox& box);
// The part of a -> b inside the box; (a, b, false) when it misses.
CSegmentResult ClipSegmentToOrientedBox(const C3DVector& a, const C3DVector& b, const COrientedBox& box);
// A sphere of radius r moving from s to e, as a point against the box grown by r: the
// centre at contact and the contact point on the face, with HIT_INSIDE when s lies in the
// box itself, HIT_OVERLAP when the sphere overlaps it at s, HIT_FACE on entering a face.
CSegmentHit IntersectMovingSphereOrientedBox(const C3DVector& s, const C3DVector& e, float r, const COrientedBox& box);

// ---------------------------------------------------------------------------------------
// Overlap tests
// ---------------------------------------------------------------------------------------

// Whether the segment touches the box; touching a face, edge or corner counts.
bool TestSegmentAABB(const C3DVector& a, const C3DVector& b, const CAABB& box);
bool TestSegmentOrientedBox(const C3DVector& a, const C3DVector& b, const COrientedBox& box);
// Box A of half extents a along its frame's axes against box B of half extents b, whose
// axis j is column j of rotation and whose centre is translation, both in A's frame.
// Touching boxes overlap.
bool TestBoxesSeparatingAxes(const float (&a)[3], const float (&b)[3], const CMatrix3& rotation,
                             const C3DVector& translation);
// Box A given in nodeA's frame against box B given in nodeB's frame.
bool TestOrientedBoxes(CTransform& nodeA, const COrientedBox& boxA, CTransform& nodeB, const COrientedBox& boxB);
