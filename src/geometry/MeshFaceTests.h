#pragma once

#include "geometry/GeometryResults.h"
#include "geometry/MeshFaceView.h"

#include <cstdint>

// Queries against one face of a collision mesh, and the cylinder and point contacts they
// are built on. The side of a face is its plane's: HIT_FRONT where the signed value is
// positive, HIT_BACK elsewhere.

// ---------------------------------------------------------------------------------------
// Mesh faces
// ---------------------------------------------------------------------------------------

// The segment p0-p1 crossing face f: the side is p0's, and needs its accept bit; the ends
// must lie strictly on opposite sides of the plane. The crossing may lie 2^-23 outside an
// edge plane. A hit is the crossing with side | HIT_FACE; a miss is (p0, 0).
CPointHit IntersectSegmentMeshFace(const C3DVector& p0, const C3DVector& p1, const CMeshFaceView& mesh,
                                   std::uint16_t face, std::uint32_t accept);
// A resting sphere touching face f. AcceptFront lets the centre lie up to r in front of the
// plane, AcceptBack up to r behind it (both bounds strict). The first edge plane the centre
// lies below edgeTolerance of decides: with AcceptEdges, the nearest point of that edge when
// strictly within r (side | HIT_EDGE). Inside all three, with AcceptFaces, the centre's foot
// on the plane (side | HIT_FACE). A miss is (c, 0).
CPointHit IntersectSphereMeshFace(const C3DVector& c, float r, const CMeshFaceView& mesh, std::uint16_t face,
                                  std::uint8_t accept, float edgeTolerance);
// A sphere whose centre moves from s to e against the front of face f: first the centre at
// contact, then the contact point, with HIT_FACE (the face itself, within the move), HIT_EDGE
// or HIT_VERTEX (within the sphere whose diameter is s-e). A miss is (s, s, 0).
CSegmentHit IntersectMovingSphereMeshFace(const C3DVector& s, const C3DVector& e, float r, const CMeshFaceView& mesh,
                                          std::uint16_t face);

// ---------------------------------------------------------------------------------------
// Cylinders and points
// ---------------------------------------------------------------------------------------

// Where the line a0-a1 crosses the infinite cylinder of radius r around the line b0-b1. A
// line parallel to the axis (also one of two equal points) finds nothing: (a0, a0, false).
CSegmentResult IntersectLineCylinder(const C3DVector& a0, const C3DVector& a1, const C3DVector& b0, const C3DVector& b1,
                                     float r);
// The first contact of a point moving along the line s -> e with the infinite cylinder of
// radius r around the line v0-v1, on either side of s; parallel lines find nothing.
CPointResult IntersectMovingPointCylinder(const C3DVector& s, const C3DVector& e, const C3DVector& v0,
                                          const C3DVector& v1, float r);
// Where the centre of a sphere of radius r moving along the line s -> e is when the sphere
// first touches v. A move of zero length, or one passing v at r or more, finds nothing.
CPointResult IntersectMovingSpherePoint(const C3DVector& s, const C3DVector& e, const C3DVector& v, float r);
