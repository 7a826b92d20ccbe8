/*
 * Checks points, spheres, moving spheres and segments against boxes, mostly against one box whose
 * faces lie on exact numbers. The tables pair cases just inside, on and just outside a bound,
 * since the functions differ in whether touching counts. Where a contact point is returned, its
 * value on a miss is checked too: it is the input point, unchanged. The last test repeats its
 * segments on a turned box, to cover axes that are not the world's.
 */
#include "geometry/BoxTests.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Centre (1, 2, 3), the world's axes, half extents 2, 1 and 0.5: every bound is exact.
const COrientedBox Aligned({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 2, 1, 0.5f);

// Takes the box by value, so the shared Aligned stays as it is. Only the radius changes, which
// lets a test move the enclosing sphere without moving the faces.
COrientedBox WithRadius(COrientedBox box, float radius)
{
    box.radius = radius;
    return box;
}

} // namespace

TEST(Box, ContainmentIsInclusiveOnFacesAndStrictOnTheSphere)
{
    // The face point (3, 2, 3) lies at distance 2 from the centre, the corner at about 2.29.
    const C3DVector face(3, 2, 3), corner(3, 3, 3.5f);
    struct Case {
        const char* what;
        C3DVector p;
        COrientedBox box;
        bool inside;
    };
    // Without WithRadius the radius covers the corners, about 2.29, so the face point at distance
    // 2 passes the sphere and the inclusive face test decides. With the radius set to 2 the same
    // point lies on the sphere and is refused. The corner passes with radius 3 and fails when the
    // radius equals its own distance.
    const Case cases[] = {
        {"centre", {1, 2, 3}, Aligned, true},
        {"on a face", face, Aligned, true},
        {"just beyond a face", {3.001f, 2, 3}, Aligned, false},
        {"beyond the thin axis", {1, 2, 3.6f}, Aligned, false},
        {"corner inside a roomier sphere", corner, WithRadius(Aligned, 3), true},
        {"corner on the sphere", corner, WithRadius(Aligned, (corner - Aligned.centre).Length()), false},
        {"face point on the sphere", face, WithRadius(Aligned, 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsPointInOrientedBox(c.p, c.box), c.inside);
    }
}

TEST(Box, SpheresInAndAgainstTheBox)
{
    struct Case {
        const char* what;
        C3DVector c;
        float r;
        bool in, touches;
    };
    // A centred sphere fits while its radius is at most the smallest half extent, 0.5. Beyond the
    // face the centre is 2.5 away on x, so radius 0.6 reaches it (2 + 0.6 = 2.6) and 0.4 does not
    // (2.4). Beside the edge the offsets 2.4 and 1.4 are within the grown extents 2.5 and 1.5,
    // which is all the test asks.
    const Case cases[] = {
        {"centred, fits the thin axis exactly", {1, 2, 3}, 0.5f, true, true},
        {"centred, too thick", {1, 2, 3}, 0.6f, false, true},
        {"beyond a face, reaching it", {3.5f, 2, 3}, 0.6f, false, true},
        {"beyond a face, short of it", {3.5f, 2, 3}, 0.4f, false, false},
        // Grown box, square corners: accepted though 0.57 from the corner edge.
        {"beside an edge, not touching", {3.4f, 3.4f, 3}, 0.5f, false, true},
        {"far away", {10, 2, 3}, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsSphereInOrientedBox(c.c, c.r, Aligned), c.in);
        EXPECT_EQ(TestSphereOrientedBox(c.c, c.r, Aligned), c.touches);
    }
}

TEST(Box, SphereContactWithFacesAndEdges)
{
    struct Case {
        const char* what;
        C3DVector c;
        float r;
        std::uint8_t accept;
        std::uint32_t flags;
        C3DVector point; // the centre itself on a miss
    };
    // From the box centre, beyondX is 2.3 away on x and within the other two extents, so it faces
    // a single side. beyondEdge is 2.2 and 1.2 away, past both x and y by 0.2, so its nearest box
    // point is on an edge, about 0.28 away.
    const C3DVector beyondX(3.3f, 2.2f, 3.1f), beyondEdge(3.2f, 3.2f, 3);
    // In these rows accept 8 goes with faces, 4 with edges and 12 with both; a hit returns the
    // accepted bit plus 1, so 9 or 5. A centre inside gives 32 whatever is accepted. The corner
    // case is 0.2 beyond all three faces and still counts as an edge, its point held at the edge's
    // end, z = 3.5. A kind of contact that is not accepted is a miss, even within reach.
    const Case cases[] = {
        {"inside, nothing accepted", {1.5f, 2.5f, 3}, 0.5f, 0, 32, {1.5f, 2.5f, 3}},
        {"inside, all accepted", {1.5f, 2.5f, 3}, 0.5f, 12, 32, {1.5f, 2.5f, 3}},
        {"beyond +x", beyondX, 0.5f, 8, 9, {3, 2.2f, 3.1f}},
        {"beyond +x, faces and edges", beyondX, 0.5f, 12, 9, {3, 2.2f, 3.1f}},
        {"beyond +x, edges only", beyondX, 0.5f, 4, 0, beyondX},
        {"beyond -y", {1.5f, 0.7f, 3}, 0.5f, 8, 9, {1.5f, 1, 3}},
        {"beyond -y, out of reach", {1, 0, 3}, 0.9f, 12, 0, {1, 0, 3}},
        {"beyond the +x +y edge", beyondEdge, 0.5f, 4, 5, {3, 3, 3}},
        {"beyond the edge, faces only", beyondEdge, 0.5f, 8, 0, beyondEdge},
        {"beside the edge, out of reach", {3.4f, 3.4f, 3}, 0.5f, 12, 0, {3.4f, 3.4f, 3}},
        {"second axis out of reach", {3.1f, 3.6f, 3}, 0.5f, 12, 0, {3.1f, 3.6f, 3}},
        {"at a corner: the edge's end", {3.2f, 3.2f, 3.7f}, 0.5f, 4, 5, {3, 3, 3.5f}},
        {"enclosing spheres apart", {8, 2, 3}, 0.5f, 12, 0, {8, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CPointHit hit = IntersectSphereOrientedBox(c.c, c.r, Aligned, c.accept);
        EXPECT_EQ(hit.flags, c.flags);
        ExpectNear(hit.point, c.point);
    }
}

TEST(Box, SphereContactPointTowardTheSphere)
{
    const C3DVector centre = Aligned.centre;
    struct Case {
        const char* what;
        C3DVector c;
        float r;
        bool found;
        C3DVector point;
    };
    // Along +x the box reaches 2 and the sphere is 5 away: radius 4 overlaps, while radius 3 only
    // touches, 2 + 3 = 5, and is not a contact. The point is the centre plus the direction times
    // the box's extent along it, so in the diagonal case it is 1.6 up on y, past the half extent
    // of 1, and not the nearest point of the box. A sphere centred on the box has no direction and
    // gets the centre.
    const Case cases[] = {
        {"centred on the box", centre, 1, true, centre},
        {"along +x, reaching", centre + C3DVector(5, 0, 0), 4, true, {3, 2, 3}},
        {"along +x, touching", centre + C3DVector(5, 0, 0), 3, false, centre + C3DVector(5, 0, 0)},
        {"along +x, short", centre + C3DVector(5, 0, 0), 2, false, centre + C3DVector(5, 0, 0)},
        // Extent along (0.6, 0.8, 0): 0.6 x 2 + 0.8 x 1 = 2.
        {"diagonal", centre + C3DVector(3, 4, 0), 3.5f, true, centre + C3DVector(1.2f, 1.6f, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CPointResult contact = GetSphereOrientedBoxContact(c.c, c.r, Aligned);
        EXPECT_EQ(contact.found, c.found);
        ExpectNear(contact.point, c.point);
    }
}

TEST(Box, SegmentEntryAndClipping)
{
    struct Case {
        const char* what;
        C3DVector a, b;
        bool entryFound;
        C3DVector entry;
        bool clipFound;
        C3DVector first, second;
    };
    const C3DVector inside(1, 2, 3);
    // From (4, 4) to (1, 2) the plane x = 3 is crossed a third of the way along, where y is 3.33
    // and still outside; y = 3 is crossed halfway, at x = 2.5, which is the entry. A start inside
    // the box has no entry, but clipping still succeeds and keeps that end. Ending exactly on a
    // face counts as neither an entry nor an overlap.
    const Case cases[] = {
        {"through along x", {-5, 2, 3}, {5, 2, 3}, true, {-1, 2, 3}, true, {-1, 2, 3}, {3, 2, 3}},
        {"back along x", {5, 2, 3}, {-5, 2, 3}, true, {3, 2, 3}, true, {3, 2, 3}, {-1, 2, 3}},
        {"into the box", {-5, 2, 3}, inside, true, {-1, 2, 3}, true, {-1, 2, 3}, inside},
        {"out of the box", inside, {5, 2, 3}, false, inside, true, inside, {3, 2, 3}},
        {"inside", {0, 2, 3}, {2, 2, 3}, false, {0, 2, 3}, true, {0, 2, 3}, {2, 2, 3}},
        // Beyond +x and +y: the +x plane is crossed outside the box, the +y face inside.
        {"from beyond two faces", {4, 4, 3}, inside, true, {2.5f, 3, 3}, true, {2.5f, 3, 3}, inside},
        {"ending on a face plane", {-5, 2, 3}, {-1, 2, 3}, false, {-5, 2, 3}, false, {-5, 2, 3}, {-1, 2, 3}},
        {"beside", {-5, 5, 3}, {5, 5, 3}, false, {-5, 5, 3}, false, {-5, 5, 3}, {5, 5, 3}},
        {"zero length outside", {-5, 2, 3}, {-5, 2, 3}, false, {-5, 2, 3}, false, {-5, 2, 3}, {-5, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CPointResult entry = FindSegmentOrientedBoxEntry(c.a, c.b, Aligned);
        EXPECT_EQ(entry.found, c.entryFound);
        ExpectNear(entry.point, c.entry);
        const CSegmentResult clip = ClipSegmentToOrientedBox(c.a, c.b, Aligned);
        EXPECT_EQ(clip.found, c.clipFound);
        ExpectNear(clip.first, c.first);
        ExpectNear(clip.second, c.second);
    }
}

TEST(Box, MovingSphereAgainstTheGrownBox)
{
    // Radius 0.5: the grown box has half extents 2.5, 1.5 and 1.
    struct Case {
        const char* what;
        C3DVector s, e;
        std::uint32_t flags;
        C3DVector first, second;
    };
    // The first point is the sphere's centre at contact, on the grown box, and the second is the
    // matching point on the box itself. Entering through -x stops the centre at -1.5 and puts the
    // contact at -1. A start between the two boxes, such as x = 3.2, is moved out to 3.5 and
    // flagged 128, while a start inside the box gives 32 with both points at the start.
    const Case cases[] = {
        {"starts inside", {1, 2, 3}, {9, 2, 3}, 32, {1, 2, 3}, {1, 2, 3}},
        {"overlaps at +x", {3.2f, 2, 3}, {9, 2, 3}, 128, {3.5f, 2, 3}, {3, 2, 3}},
        {"overlaps at -y", {1, 0.8f, 3}, {1, -5, 3}, 128, {1, 0.5f, 3}, {1, 1, 3}},
        {"enters -x", {-5, 2, 3}, {5, 2, 3}, 8, {-1.5f, 2, 3}, {-1, 2, 3}},
        {"enters +z", {1, 2, 9}, {1, 2, 0}, 8, {1, 2, 4}, {1, 2, 3.5f}},
        {"stops short", {-5, 2, 3}, {-2, 2, 3}, 0, {-5, 2, 3}, {-5, 2, 3}},
        {"passes beside", {-5, 4, 3}, {5, 4, 3}, 0, {-5, 4, 3}, {-5, 4, 3}},
        // The grown box keeps square corners: this path clears the rounded box but enters.
        {"beside a corner", {-5, 3.4f, 3}, {5, 3.4f, 3}, 8, {-1.5f, 3.4f, 3}, {-1, 3.4f, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CSegmentHit hit = IntersectMovingSphereOrientedBox(c.s, c.e, 0.5f, Aligned);
        EXPECT_EQ(hit.flags, c.flags);
        ExpectNear(hit.first, c.first);
        ExpectNear(hit.second, c.second);
    }
}

TEST(Box, SegmentsAgainstAxisAlignedAndOrientedBoxes)
{
    // The cube [0, 2]^3, as an axis-aligned box, as an oriented one, and the same oriented
    // one turned with every segment about its centre.
    const CAABB cube({0, 0, 0}, {2, 2, 2});
    const C3DVector mid(1, 1, 1);
    const COrientedBox oriented(mid, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, 1);
    const CQuaternion turn(C3DVector(1, 2, 3), 0.7f);
    const COrientedBox turned(mid, RotateVector(turn, {1, 0, 0}), RotateVector(turn, {0, 1, 0}),
                              RotateVector(turn, {0, 0, 1}), 1, 1, 1);
    // Turning the box and the segment together about the box's centre cannot change whether they
    // meet, so the expected answers are shared by both boxes.
    const auto turnPoint = [&](const C3DVector& p) { return mid + RotateVector(turn, p - mid); };
    struct Case {
        const char* what;
        C3DVector a, b;
        bool touches;
        bool onTheBoundary; // rounding of the turned box may go either way
    };
    // Here touching counts, so ending on a face or running along an edge is a hit. The two cases
    // beside a corner overlap the cube's range on each axis, yet miss it: x + y stays at 4.5 and
    // 4.2 along them, while the cube reaches only 4. Testing the box's three axes alone would
    // report a hit there.
    const Case cases[] = {
        {"both ends inside", {0.5f, 0.5f, 0.5f}, {1.5f, 1, 1}, true, false},
        {"through", {-1, 1, 1}, {3, 1, 1}, true, false},
        {"diagonal through", {-1, -1, -1}, {3, 3, 3}, true, false},
        {"one end inside", {1, 1, 1}, {5, 7, -3}, true, false},
        {"both beyond +x", {3, 0, 0}, {4, 2, 2}, false, false},
        {"both below z", {-1, -1, -0.5f}, {3, 3, -0.1f}, false, false},
        {"ending on a face", {3, 1, 1}, {2, 1, 1}, true, true},
        {"along an edge", {-1, 2, 2}, {3, 2, 2}, true, true},
        {"beside a corner", {3, 1.5f, 1}, {1.5f, 3, 1}, false, false},
        {"beside a corner, skew", {3, 1.2f, 3}, {1.2f, 3, 1.4f}, false, false},
        {"short of the box along its line", {-3, -3, -3}, {-0.5f, -0.5f, -0.5f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TestSegmentAABB(c.a, c.b, cube), c.touches);
        EXPECT_EQ(TestSegmentOrientedBox(c.a, c.b, oriented), c.touches);
        // Cases that only touch the boundary are left out for the turned box, as rounding in the
        // turned points decides them.
        if (!c.onTheBoundary) {
            EXPECT_EQ(TestSegmentOrientedBox(turnPoint(c.a), turnPoint(c.b), turned), c.touches);
        }
    }
}
