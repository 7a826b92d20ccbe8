#pragma once

// Shapes for looking at the 3D side while developing it, drawn through the render-state
// stack's immediate mode in whatever transform, colour, texture and fill the caller set:
// the same call draws a wire or a solid shape. Only the axes and the plane set colours.
// The screen rectangle of the same family is DrawDebugRect (display/device/DebugRect.h).

#include "geometry/Plane.h"

#include "foundation/Camera.h"
#include "foundation/Vector.h"

#include <cstdint>

// Circles and ellipsoids draw at most this many segments a circle.
constexpr int MaxDebugSegments = 4096;

void DrawDebugPoint(const C3DVector& point);
void DrawDebugLine(const C3DVector& a, const C3DVector& b);
// A wire sphere: three circles about the axes and the three diameters along them. A count
// below 1 draws nothing. The last argument is passed as 0 and has no effect.
void DrawDebugCircle(const C3DVector& centre, float radius, int segments, int = 0);
void DrawDebugEllipsoid(const C3DVector& centre, const C3DVector& radii, int segments);
// Twelve edges, or filled six fans each after its outward normal.
void DrawDebugBox(const COrientedBox& box, bool filled);
// The box between the corners (b0, b1, b2) and (b3, b4, b5), the first the smaller.
void DrawDebugBounds(const float bounds[6], bool filled);
// Red x, green y and blue z from the origin, with the caller's states kept.
void DrawDebugAxes(float length);
// A square of side 40 on the plane around its foot point and its normal line; opaque white
// stays the current vertex colour.
void DrawDebugPlane(const CPlane& plane, bool filled);
void DrawDebugPlanes(const CPlane* planes, std::uint32_t count, bool filled);
// The camera's view volume in its own frame up to depth (its far distance for 0.0).
void DrawDebugFrustum(const CCamera& camera, float depth, bool filled);
// A triangle list of vertices[indices[i]].
void DrawDebugLines(std::uint32_t count, const C3DVector* vertices, const std::uint16_t* indices);
// A line from each point along its direction times scale.
void DrawDebugNormals(std::uint32_t count, const C3DVector* points, const C3DVector* directions, float scale);
