#pragma once

#include "geometry/AABB.h"
#include "geometry/GeometryResults.h"
#include "geometry/Plane.h"

#include "foundation/Camera.h"

#include <span>

class CTransform;

// Bounding volumes: the bounds of point sets, boxes taken between the frames of two nodes,
// convex volumes given as plane lists, and the angular size of spheres. A node's frame maps
// its point v to R (v s) + p in the world, with its world rotation R, position p and scale s.

// ---------------------------------------------------------------------------------------
// Axis-aligned boxes
// ---------------------------------------------------------------------------------------

// min and max start at +-3.4028235e+38 and move on strictly smaller or greater values, so
// no point leaves min above max on every axis.
CAABB GetPointSetBounds(std::span<const C3DVector> points);
// The box holding the eight corners of box, taken from source's frame into target's.
CAABB TransformAABB(CTransform& target, CTransform& source, const CAABB& box);
CAABB LocalToWorldAABB(CTransform& node, const CAABB& box);
CAABB WorldToLocalAABB(CTransform& node, const CAABB& box);

// ---------------------------------------------------------------------------------------
// Oriented boxes
// ---------------------------------------------------------------------------------------

// The box keeps its shape: the centre moves as a point, the axes rotate and the half extents
// scale. A half extent of 0 counts as 1 before scaling, and a scaled one of 0 becomes 1.
COrientedBox TransformOrientedBox(CTransform& target, CTransform& source, const COrientedBox& box);
COrientedBox LocalToWorldOrientedBox(CTransform& node, const COrientedBox& box);
COrientedBox WorldToLocalOrientedBox(CTransform& node, const COrientedBox& box);

// ---------------------------------------------------------------------------------------
// Plane lists
// ---------------------------------------------------------------------------------------

// The planes are tried in list order and the first one failing ends the test; an empty list
// holds everything. A point on a plane is inside it.
bool IsPointInsidePlanes(const C3DVector& x, std::span<const CPlane> planes);
// The whole sphere is inside every plane.
bool IsSphereInsidePlanes(const C3DVector& c, float r, std::span<const CPlane> planes);
// No plane has the whole sphere outside.
bool IsSphereTouchingPlanes(const C3DVector& c, float r, std::span<const CPlane> planes);

// ---------------------------------------------------------------------------------------
// Angular size of spheres
// ---------------------------------------------------------------------------------------

// The cosine of the half angle under which the sphere is seen from eye; (0, false) when the
// eye is inside or on the sphere.
CFloatResult GetSphereConeCosine(const C3DVector& eye, const C3DVector& c, float r);
// The same from the camera's origin, for a sphere given in node's frame (its radius scaled
// by the rules of the oriented boxes' half extents).
CFloatResult GetCameraSphereConeCosine(CCamera& camera, CTransform& node, const C3DVector& c, float r);
