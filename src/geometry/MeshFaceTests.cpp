#include "geometry/MeshFaceTests.h"

#include "geometry/LineTests.h"

#include <cmath>

namespace {

// 2^-23: how far outside an edge plane a segment's crossing may lie, and below which two
// directions' cross product counts as parallel (the closest points of lines use the same).
constexpr float Tolerance = 1.1920928955078125e-07f;
// How far outside an edge plane a moving sphere's centre at contact may lie and still touch
// the face itself rather than that edge.
constexpr float MovingEdgeSlack = -0.01f;

// The line and the cylinder's axis near enough to meet: pA on the line, the unit direction n
// across the axis in which the line leaves its closest approach, and the half chord h.
struct CylinderChord {
    C3DVector pA;
    C3DVector n;
    float h = 0.0f;
    bool found = false;
};

CylinderChord FindCylinderChord(const C3DVector& s, const C3DVector& e, const C3DVector& v0, const C3DVector& v1,
                                float r)
{
    // A line parallel to the axis has no crossing to find, inside the radius or out (a line of
    // two equal points, or an axis of two, counts as parallel).
    if (Cross(s - e, v0 - v1).LengthSquared() <= Tolerance)
        return {};
    C3DVector pA;
    C3DVector pB;
    GetClosestPointsOfLines(pA, pB, s, e, v0, v1);
    const float squared = (pB - pA).LengthSquared();
    if (squared >= r * r)
        return {};
    const C3DVector axis = v1 - v0;
    const C3DVector n =
        squared > Tolerance ? Normalize(Cross(axis, pB - pA)) : Normalize(Cross(Cross(s - e, axis), axis));
    return {pA, n, std::sqrt(r * r - squared), true};
}

// p lies strictly inside the sphere whose diameter is s-e: within the move.
bool IsWithinMove(const C3DVector& s, const C3DVector& e, const C3DVector& p)
{
    return (e - s).LengthSquared() > (s - p).LengthSquared() + (e - p).LengthSquared();
}

// The moving sphere against edge k of the face, whose plane its centre at contact lies
// outside: the infinite cylinder around the edge's line, then the nearer vertex when the
// contact falls beyond the edge's ends.
CSegmentHit IntersectMovingSphereFaceEdge(const C3DVector& s, const C3DVector& e, float r, const C3DVector& v0,
                                          const C3DVector& v1)
{
    const CSegmentHit miss(s, s, 0);
    const CPointResult onCylinder = IntersectMovingPointCylinder(s, e, v0, v1, r);
    if (!onCylinder.found)
        return miss;
    const C3DVector& p = onCylinder.point;
    const C3DVector q = GetClosestPointOnLine(p, v0, v1);
    const C3DVector edge = v1 - v0;
    const float along = Dot(C3DVector::DivideByScalar(edge.Length(), edge), q - v0);
    if (along >= 0.0f && edge.LengthSquared() >= along * along) {
        if (!IsWithinMove(s, e, p))
            return miss;
        return {p, q, HIT_EDGE};
    }
    const C3DVector& vertex = along >= 0.0f ? v1 : v0;
    const CPointResult onVertex = IntersectMovingSpherePoint(s, e, vertex, r);
    if (!onVertex.found || !IsWithinMove(s, e, onVertex.point))
        return miss;
    return {onVertex.point, vertex, HIT_VERTEX};
}

} // namespace

// ---------------------------------------------------------------------------------------
// Mesh faces
// ---------------------------------------------------------------------------------------

CPointHit IntersectSegmentMeshFace(const C3DVector& p0, const C3DVector& p1, const CMeshFaceView& mesh,
                                   std::uint16_t face, std::uint32_t accept)
{
    const CPointHit miss(p0, 0);
    const CPlane& plane = mesh.facePlanes[face];
    const float s0 = plane.SignedValue(p0);
    const std::uint32_t side = s0 > 0.0f ? HIT_FRONT : HIT_BACK;
    if ((accept & side) == 0)
        return miss;
    const float s1 = plane.SignedValue(p1);
    if (s1 * s0 >= 0.0f)
        return miss;
    const C3DVector x = p1 - (p1 - p0) * (s1 / (s1 - s0));
    for (int k = 0; k < 3; ++k)
        if (mesh.EdgePlane(face, k).SignedValue(x) < -Tolerance)
            return miss;
    return {x, side | HIT_FACE};
}

CPointHit IntersectSphereMeshFace(const C3DVector& c, float r, const CMeshFaceView& mesh, std::uint16_t face,
                                  std::uint8_t accept, float edgeTolerance)
{
    const CPointHit miss(c, 0);
    const CPlane& plane = mesh.facePlanes[face];
    const float s = plane.SignedValue(c);
    const float lower = (accept & AcceptBack) != 0 ? -r : 0.0f;
    const float upper = (accept & AcceptFront) != 0 ? r : 0.0f;
    if (!(lower < s && s < upper))
        return miss;
    const std::uint32_t side = s >= 0.0f ? HIT_FRONT : HIT_BACK;
    for (int k = 0; k < 3; ++k) {
        const float se = mesh.EdgePlane(face, k).SignedValue(c);
        if (!(se < edgeTolerance))
            continue;
        if ((accept & AcceptEdges) == 0 || se * se + s * s >= r * r)
            return miss;
        const C3DVector x = GetClosestPointOnSegment(c, mesh.Vertex(face, k), mesh.Vertex(face, (k + 1) % 3));
        if ((x - c).LengthSquared() < r * r)
            return {x, side | HIT_EDGE};
        return miss;
    }
    if ((accept & AcceptFaces) == 0)
        return miss;
    return {GetClosestPointOnPlane(c, plane.normal, plane.d), side | HIT_FACE};
}

CSegmentHit IntersectMovingSphereMeshFace(const C3DVector& s, const C3DVector& e, float r, const CMeshFaceView& mesh,
                                          std::uint16_t face)
{
    const CSegmentHit miss(s, s, 0);
    const CPlane& plane = mesh.facePlanes[face];
    const float sS = plane.SignedValue(s);
    const float sE = plane.SignedValue(e);
    // Only a sphere starting in front and moving toward the plane, and coming within r of it.
    if (!(sS > 0.0f && sE < r && sE - sS < 0.0f))
        return miss;
    const float t = (r - sS) / (sE - sS);
    const C3DVector x = s + (e - s) * t;
    for (int k = 0; k < 3; ++k)
        if (mesh.EdgePlane(face, k).SignedValue(x) < MovingEdgeSlack)
            return IntersectMovingSphereFaceEdge(s, e, r, mesh.Vertex(face, k), mesh.Vertex(face, (k + 1) % 3));
    if (!(t >= 0.0f && t <= 1.0f))
        return miss;
    return {x, x - plane.normal * plane.SignedValue(x), HIT_FACE};
}

// ---------------------------------------------------------------------------------------
// Cylinders and points
// ---------------------------------------------------------------------------------------

CSegmentResult IntersectLineCylinder(const C3DVector& a0, const C3DVector& a1, const C3DVector& b0, const C3DVector& b1,
                                     float r)
{
    const CylinderChord chord = FindCylinderChord(a0, a1, b0, b1, r);
    if (!chord.found)
        return {a0, a0, false};
    return {IntersectLinePlane(a0, a1, chord.n, chord.pA + chord.n * chord.h).point,
            IntersectLinePlane(a0, a1, chord.n, chord.pA - chord.n * chord.h).point, true};
}

CPointResult IntersectMovingPointCylinder(const C3DVector& s, const C3DVector& e, const C3DVector& v0,
                                          const C3DVector& v1, float r)
{
    const CylinderChord chord = FindCylinderChord(s, e, v0, v1, r);
    if (!chord.found)
        return {s, false};
    // The chord's end on s's side of the axis is the first one met.
    const float side = Dot(s - v1, chord.n) > 0.0f ? 1.0f : -1.0f;
    return {IntersectLinePlane(s, e, chord.n, chord.pA + chord.n * (side * chord.h)).point, true};
}

CPointResult IntersectMovingSpherePoint(const C3DVector& s, const C3DVector& e, const C3DVector& v, float r)
{
    const C3DVector move = e - s;
    const float length = move.Length();
    if (length == 0.0f)
        return {s, false};
    const C3DVector x = GetClosestPointOnLine(v, s, e);
    const float squared = (x - v).LengthSquared();
    if (squared >= r * r)
        return {s, false};
    return {x - C3DVector::DivideByScalar(length, move) * std::sqrt(r * r - squared), true};
}
