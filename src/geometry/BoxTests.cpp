/*
 * Tests points, spheres, segments and boxes against boxes, mostly by projecting onto the box axes
 * and comparing with the half extents, which takes those axes to be perpendicular and of unit
 * length. One search for the face a segment enters through serves segment entry, clipping and the
 * moving sphere; clipping runs it in both directions. The overlap tests look for a separating axis
 * and stop at the first gap they find. For two boxes in different nodes, the second is first
 * expressed on the axes of the first, then enclosing spheres are compared before the fifteen axes.
 */
#include "geometry/BoxTests.h"

#include "geometry/LineTests.h"
#include "geometry/NodeScale.h"
#include "geometry/SphereTests.h"

#include "foundation/Matrix3.h"
#include "foundation/Quaternion.h"
#include "foundation/Transform.h"

#include <cmath>

namespace {

// The face a segment enters through: its axis and side (+1 or -1).
struct FaceEntry {
    // The point, axis and side count only when found is true; the default entry stands for no
    // crossing.
    C3DVector point;
    int axis = 0;
    float side = 0.0f;
    bool found = false;
};

// The first of the six face planes, in the order +x0, -x0, +x1, ..., that a -> b crosses
// from strictly outside to strictly inside at a point within the other two axes' extents.
FaceEntry FindFaceEntry(const C3DVector& a, const C3DVector& b, const C3DVector& centre, const C3DVector (&axes)[3],
                        const float (&halves)[3])
{
    for (int k = 0; k < 3; ++k) {
        for (const float side : {1.0f, -1.0f}) {
            const C3DVector normal = axes[k] * side;
            const C3DVector face = centre + axes[k] * (side * halves[k]);
            // Being strict at both ends makes Dot(b - a, normal) negative, so the division below
            // is never by 0. A segment lying in the plane or starting on it is passed over.
            if (!(Dot(a - face, normal) > 0.0f && Dot(b - face, normal) < 0.0f))
                continue;
            // The crossing is measured back from b. With a at 3, b at 0 and the face at 1 along
            // the normal, the factor is 1 / -3 and x = 0 + (-3)(-1/3) = 1.
            const C3DVector x = b + (b - a) * (Dot(face - b, normal) / Dot(b - a, normal));
            // The two other axes, wrapping round: k = 1 gives 2 and 0. Their limits include the
            // face's rim, so a crossing on a shared edge goes to the face tried first.
            const int j1 = (k + 1) % 3;
            const int j2 = (k + 2) % 3;
            if (std::fabs(Dot(x - centre, axes[j1])) <= halves[j1] &&
                std::fabs(Dot(x - centre, axes[j2])) <= halves[j2])
                return {x, k, side, true};
        }
    }
    return {};
}

// p moved along axes[k] onto the face plane at side * half.
C3DVector OntoFacePlane(const C3DVector& p, const COrientedBox& box, int k, float side, float half)
{
    // Any point of the plane would do as reference, since only the distance along the axis is
    // removed. With half 2 and side +1, a p at 5 along the axis moves by 3 to 2, and its other two
    // coordinates stay. Half is a separate argument so that callers can aim at the box's face or
    // at a grown one.
    const C3DVector face = box.centre + box.axes[k] * (side * half);
    return p - box.axes[k] * Dot(p - face, box.axes[k]);
}

float Square(float x) { return x * x; }

} // namespace

// ---------------------------------------------------------------------------------------
// Containment
// ---------------------------------------------------------------------------------------

bool IsPointInOrientedBox(const C3DVector& p, const COrientedBox& box)
{
    // This early rejection also decides the result: box.radius must reach beyond the corners, or
    // points close to them are refused although the axis tests would accept them.
    if (!IsPointInSphere(p, box.centre, box.radius))
        return false;
    const C3DVector d = p - box.centre;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(Dot(d, box.axes[k])) > box.halfLengths[k])
            return false;
    return true;
}

bool IsSphereInOrientedBox(const C3DVector& c, float r, const COrientedBox& box)
{
    if (!IsPointInSphere(c, box.centre, box.radius))
        return false;
    const C3DVector d = c - box.centre;
    // The far side of the sphere must stay within the face: with half extent 5 and r = 2, a centre
    // at 3 passes and one at 3.5 does not.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(Dot(d, box.axes[k])) + r > box.halfLengths[k])
            return false;
    return true;
}

bool TestSphereOrientedBox(const C3DVector& c, float r, const COrientedBox& box)
{
    if (!IsPointInSphere(c, box.centre, box.radius + r))
        return false;
    const C3DVector d = c - box.centre;
    // Growing the faces by r leaves square corners, so a pass does not prove contact. For half
    // extents of 1 and r = 1, a centre at (1.9, 1.9, 0) passes though the nearest edge is about
    // 1.27 away.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(Dot(d, box.axes[k])) > box.halfLengths[k] + r)
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Contacts
// ---------------------------------------------------------------------------------------

CPointHit IntersectSphereOrientedBox(const C3DVector& c, float r, const COrientedBox& box, std::uint8_t accept)
{
    // Each failing path returns this value: the sphere's own centre with no flags.
    const CPointHit miss(c, 0);
    if (!TestSphereSphere(c, r, box.centre, box.radius))
        return miss;
    const C3DVector d = c - box.centre;
    float along[3];
    float sign[3];
    for (int k = 0; k < 3; ++k) {
        along[k] = Dot(d, box.axes[k]);
        // A projection of 0 takes the positive side, so the sign is never 0.
        sign[k] = along[k] < 0.0f ? -1.0f : 1.0f;
    }
    // The first axis the centre lies beyond.
    int k = 0;
    while (k < 3) {
        const float distance = std::fabs(along[k]);
        // A gap wider than r along one axis rules out contact. A gap of exactly r goes on and can
        // still end as a face hit.
        if (distance - r > box.halfLengths[k])
            return miss;
        if (distance > box.halfLengths[k])
            break;
        ++k;
    }
    // The centre is within all three extents, so this is reported before accept is looked at.
    if (k == 3)
        return {c, HIT_INSIDE};
    // A second one makes it an edge; the axes before k are known to be within.
    int j = k + 1;
    while (j < 3 && std::fabs(along[j]) <= box.halfLengths[j])
        ++j;
    // Only axis k is exceeded, so the nearest point is straight back along it. The loop above has
    // already shown that the gap there is at most r.
    if (j == 3) {
        if ((accept & AcceptFaces) == 0)
            return miss;
        return {OntoFacePlane(c, box, k, sign[k], box.halfLengths[k]), HIT_FACE | HIT_FRONT};
    }
    // Axes after k have not been checked against r yet. Unlike on a face, a gap of exactly r is a
    // miss here.
    if ((accept & AcceptEdges) == 0 || std::fabs(along[j]) >= box.halfLengths[j] + r)
        return miss;
    // The axis the edge runs along; the three indices add up to 3, so k = 0 and j = 2 leave 1.
    const int m = 3 - k - j;
    const C3DVector edgeCentre =
        box.centre + box.axes[k] * (sign[k] * box.halfLengths[k]) + box.axes[j] * (sign[j] * box.halfLengths[j]);
    const C3DVector halfEdge = box.axes[m] * box.halfLengths[m];
    // Using the segment instead of its whole line also covers corners: a centre beyond the end of
    // the edge gets the end point, which is the box's corner.
    const C3DVector x = GetClosestPointOnSegment(c, edgeCentre + halfEdge, edgeCentre - halfEdge);
    if ((c - x).LengthSquared() < r * r)
        return {x, HIT_EDGE | HIT_FRONT};
    return miss;
}

CPointResult GetSphereOrientedBoxContact(const C3DVector& c, float r, const COrientedBox& box)
{
    const C3DVector toCentre = box.centre - c;
    const float distance = toCentre.Length();
    // A sphere centred on the box has no direction toward it.
    if (distance == 0.0f)
        return {box.centre, true};
    const C3DVector u = C3DVector::DivideByScalar(distance, toCentre);
    // How far the box reaches along u, as the sum of its projected half extents. Half extents (2,
    // 1, 1) on the standard axes and u = (0.6, 0.8, 0) give 1.2 + 0.8 = 2.
    float extent = 0.0f;
    for (int k = 0; k < 3; ++k)
        extent += std::fabs(Dot(u, box.axes[k] * box.halfLengths[k]));
    // Contact needs extent + r to exceed the distance, so mere touching is reported as none.
    // Comparing squares relies on extent + r not being negative.
    if (Square(extent + r) - toCentre.LengthSquared() <= 0.0f)
        return {c, false};
    // Stepping from the centre against u leads toward the sphere. The extent is that of a
    // projection, so the point can lie off the surface: in the example above it is 1.6 out on an
    // axis whose half extent is 1.
    return {box.centre - u * extent, true};
}

CPointResult FindSegmentOrientedBoxEntry(const C3DVector& a, const C3DVector& b, const COrientedBox& box)
{
    const FaceEntry entry = FindFaceEntry(a, b, box.centre, box.axes, box.halfLengths);
    if (!entry.found)
        return {a, false};
    return {entry.point, true};
}

CSegmentResult ClipSegmentToOrientedBox(const C3DVector& a, const C3DVector& b, const COrientedBox& box)
{
    const bool aInside = IsPointInOrientedBox(a, box);
    const bool bInside = IsPointInOrientedBox(b, box);
    if (aInside && bInside)
        return {a, b, true};
    if (aInside) {
        // The exit is found as the entry of the reversed segment, because the face search only
        // sees crossings from outside to inside. The result still runs from a to b.
        const CPointResult exit = FindSegmentOrientedBoxEntry(b, a, box);
        return exit.found ? CSegmentResult(a, exit.point, true) : CSegmentResult(a, b, false);
    }
    if (bInside) {
        const CPointResult entry = FindSegmentOrientedBoxEntry(a, b, box);
        return entry.found ? CSegmentResult(entry.point, b, true) : CSegmentResult(a, b, false);
    }
    const CPointResult entry = FindSegmentOrientedBoxEntry(a, b, box);
    const CPointResult exit = FindSegmentOrientedBoxEntry(b, a, box);
    // With both ends outside, the segment must have an entry from either end; otherwise it is
    // returned whole, marked false.
    if (entry.found && exit.found)
        return {entry.point, exit.point, true};
    return {a, b, false};
}

CSegmentHit IntersectMovingSphereOrientedBox(const C3DVector& s, const C3DVector& e, float r, const COrientedBox& box)
{
    // A complete box is built, not just three longer half extents, because IsPointInOrientedBox
    // also reads the radius.
    const COrientedBox grown(box.centre, box.axes[0], box.axes[1], box.axes[2], box.halfLengths[0] + r,
                             box.halfLengths[1] + r, box.halfLengths[2] + r);
    if (IsPointInOrientedBox(s, grown)) {
        if (IsPointInOrientedBox(s, box))
            return {s, s, HIT_INSIDE};
        const C3DVector d = s - box.centre;
        for (int k = 0; k < 3; ++k) {
            const float along = Dot(d, box.axes[k]);
            // The first axis on which s is beyond the original face decides the contact; 0 means
            // within the extents on this axis.
            const float side = along > box.halfLengths[k] ? 1.0f : along < -box.halfLengths[k] ? -1.0f : 0.0f;
            if (side == 0.0f)
                continue;
            // The centre is pushed out to the grown face and the contact lies r behind it on the
            // real one. With half extent 2, r = 1 and s at 2.5, they are at 3 and 2.
            const C3DVector centreAtContact = OntoFacePlane(s, box, k, side, grown.halfLengths[k]);
            return {centreAtContact, OntoFacePlane(centreAtContact, box, k, side, box.halfLengths[k]), HIT_OVERLAP};
        }
        // Reached when no axis puts s beyond a face, as when only the enclosing-sphere test kept
        // it out of the box; flags of 0 mean no hit.
        return {s, s, 0};
    }
    const FaceEntry entry = FindFaceEntry(s, e, grown.centre, grown.axes, grown.halfLengths);
    if (!entry.found)
        return {s, s, 0};
    // The centre enters at the grown face, so the contact point is found by dropping it back along
    // the same axis to the original face.
    return {entry.point, OntoFacePlane(entry.point, box, entry.axis, entry.side, box.halfLengths[entry.axis]),
            HIT_FACE};
}

// ---------------------------------------------------------------------------------------
// Overlap tests
// ---------------------------------------------------------------------------------------

bool TestSegmentAABB(const C3DVector& a, const C3DVector& b, const CAABB& box)
{
    // Outcodes, built bound by bound: both ends beyond one face end the test early.
    const float ends[2][3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}};
    const float low[3] = {box.min.x, box.min.y, box.min.z};
    const float high[3] = {box.max.x, box.max.y, box.max.z};
    // Each axis owns two bits, 2k for below and 2k + 1 for above: on y these are 4 and 8. A bit
    // shared by both codes means that both ends are beyond the same face.
    unsigned codes[2] = {0, 0};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 2; ++i)
            if (ends[i][k] < low[k])
                codes[i] |= 1u << (2 * k);
        if (codes[0] & codes[1])
            return false;
        for (int i = 0; i < 2; ++i)
            if (ends[i][k] > high[k])
                codes[i] |= 2u << (2 * k);
        if (codes[0] & codes[1])
            return false;
    }
    // Both ends are within the box. Otherwise the codes have still settled the box's own three
    // axes, so only the axes involving the direction d remain below.
    if (codes[0] == 0 && codes[1] == 0)
        return true;

    // Separating axes in doubled quantities: no halving of the sum, the difference or the size.
    const C3DVector d = b - a;
    // Twice the offset between the centres: a segment from 2 to 6 and a box from 0 to 4 give 8 - 4
    // = 4 for centres 2 apart. With d and e also at full size, both sides of each comparison grow
    // by the same factor.
    const C3DVector t = (a + b) - (box.min + box.max);
    const C3DVector e = box.max - box.min;
    const C3DVector ad(std::fabs(d.x), std::fabs(d.y), std::fabs(d.z));
    if (std::fabs(t.y * d.z - t.z * d.y) > e.y * ad.z + e.z * ad.y)
        return false;
    if (std::fabs(d.z * t.x - t.z * d.x) > e.z * ad.x + e.x * ad.z)
        return false;
    if (std::fabs(t.y * d.x - d.y * t.x) > e.y * ad.x + e.x * ad.y)
        return false;
    // The last axis is the segment's own direction, on which the segment itself reaches Dot(d, d).
    return !(std::fabs(Dot(t, d)) > e.x * ad.x + e.y * ad.y + e.z * ad.z + Dot(d, d));
}

bool TestSegmentOrientedBox(const C3DVector& a, const C3DVector& b, const COrientedBox& box)
{
    // Doubled quantities, as for the axis-aligned box.
    const C3DVector d = b - a;
    const C3DVector t = (a + b) - box.centre * 2.0f;
    // Full edge vectors, left unnormalised. Both sides of a comparison carry the axis length
    // equally, so it cancels.
    const C3DVector sides[3] = {box.axes[0] * (2.0f * box.halfLengths[0]), box.axes[1] * (2.0f * box.halfLengths[1]),
                                box.axes[2] * (2.0f * box.halfLengths[2])};
    for (const C3DVector& side : sides)
        if (std::fabs(Dot(t, side)) > std::fabs(Dot(side, side)) + std::fabs(Dot(d, side)))
            return false;
    const auto boxReach = [&](const C3DVector& axis) {
        return std::fabs(Dot(sides[0], axis)) + std::fabs(Dot(sides[1], axis)) + std::fabs(Dot(sides[2], axis));
    };
    if (std::fabs(Dot(t, d)) > boxReach(d) + std::fabs(Dot(d, d)))
        return false;
    for (const C3DVector& side : sides) {
        // A segment parallel to this side gives a zero axis; both sides are then 0 and the strict
        // comparison finds no gap.
        const C3DVector axis = Cross(side, d);
        if (std::fabs(Dot(t, axis)) > boxReach(axis) + std::fabs(Dot(d, axis)))
            return false;
    }
    return true;
}

// Gottschalk, Lin and Manocha's fifteen axes. Squares are compared, so the sign of the
// projected distance never needs taking off.
bool TestBoxesSeparatingAxes(const float (&a)[3], const float (&b)[3], const CMatrix3& rotation,
                             const C3DVector& translation)
{
    // Row i, column j sits at 3 * i + j and is the cosine between A's axis i and B's axis j.
    const float* r = rotation.m;
    float ar[9];
    for (int i = 0; i < 9; ++i)
        ar[i] = std::fabs(r[i]);
    const float t[3] = {translation.x, translation.y, translation.z};

    // A's axes.
    for (int i = 0; i < 3; ++i) {
        const float reach = a[i] + b[0] * ar[3 * i] + b[1] * ar[3 * i + 1] + b[2] * ar[3 * i + 2];
        // For two unaligned centres 2 apart on x, with half extents of 1 and no rotation, this
        // compares 4 with 4 and finds no gap. Squaring the reach requires half extents that are
        // not negative.
        if (t[i] * t[i] > reach * reach)
            return false;
    }
    // B's axes.
    for (int j = 0; j < 3; ++j) {
        const float distance = t[0] * r[j] + t[1] * r[3 + j] + t[2] * r[6 + j];
        const float reach = a[0] * ar[j] + a[1] * ar[3 + j] + a[2] * ar[6 + j] + b[j];
        if (distance * distance > reach * reach)
            return false;
    }
    // A's axis i crossed with B's axis j.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            // The translation projected on the cross product. Since A's axis i is a unit vector of
            // this frame, only the components i1 and i2 remain.
            const float distance = t[i2] * r[3 * i1 + j] - t[i1] * r[3 * i2 + j];
            // Each box contributes through its two axes other than the crossed one. For parallel
            // axes the product vanishes and cannot separate the boxes.
            const float reach =
                a[i1] * ar[3 * i2 + j] + a[i2] * ar[3 * i1 + j] + b[j1] * ar[3 * i + j2] + b[j2] * ar[3 * i + j1];
            if (distance * distance > reach * reach)
                return false;
        }
    }
    return true;
}

bool TestOrientedBoxes(CTransform& nodeA, const COrientedBox& boxA, CTransform& nodeB, const COrientedBox& boxB)
{
    CTransform* root = CTransform::Root;
    const CQuaternion rotationA = nodeA.GetRotation(root);
    const CQuaternion rotationB = nodeB.GetRotation(root);
    const C3DVector positionA = nodeA.GetPosition(root);
    const C3DVector positionB = nodeB.GetPosition(root);
    const float scaleA = WorldScale(nodeA);
    const float scaleB = WorldScale(nodeB);

    // B's axes in A's node frame, then on A's own axes.
    const CQuaternion axesB(CMatrix3(boxB.axes[0], boxB.axes[1], boxB.axes[2]));
    const CQuaternion bInA = rotationA.ConjugateMultiply(rotationB * axesB);
    const CMatrix3 axesA(boxA.axes[0], boxA.axes[1], boxA.axes[2]);
    const CMatrix3 rotation = axesA.TransposeMultiply(CMatrix3(bInA));

    // B's centre in A's node frame, relative to A's centre, on A's axes.
    const C3DVector worldB = RotateVector(rotationB, boxB.centre * scaleB) + positionB;
    // World to A's node frame: take off the position, undo the rotation, divide by the scale. A's
    // box centre is subtracted last because it is given in that frame.
    const C3DVector fromA =
        C3DVector::DivideByScalar(scaleA, InverseRotateVector(rotationA, worldB - positionA)) - boxA.centre;
    C3DVector translation;
    axesA.TransposeTransform(translation, fromA);

    // Converts lengths from B's units to A's: with scaleA = 2 and scaleB = 3 a length of 2 in B's
    // frame is 3 in A's. Box A's own sizes then need no conversion.
    const float ratio = DivideOrOne(scaleA, scaleB);
    // A's centre is the origin here. The sphere test needs no rotation and spares distant boxes
    // the axis tests.
    if (!TestSphereSphere(C3DVector(), boxA.radius, translation, boxB.radius * ratio))
        return false;
    const float halvesB[3] = {boxB.halfLengths[0] * ratio, boxB.halfLengths[1] * ratio, boxB.halfLengths[2] * ratio};
    return TestBoxesSeparatingAxes(boxA.halfLengths, halvesB, rotation, translation);
}
