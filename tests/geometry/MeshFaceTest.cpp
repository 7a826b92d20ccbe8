/*
 * Checks contact queries on one triangle of a collision mesh (segment, resting sphere, moving
 * sphere), then lines and moving points against a cylinder, and a moving sphere against a point.
 * The mesh tests share a hand-built square and pick a triangle by face number. Every test walks a
 * table of cases and compares results with numbers worked out by hand or with distances measured
 * afterwards. On a miss the expected points equal the query's start or centre, with flags 0 or
 * found false, so the tables also pin down what comes back when nothing is touched.
 */
#include "geometry/LineTests.h"
#include "geometry/MeshFaceTests.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A collision mesh built by hand: unit face normals, edge planes facing the face's inside.
struct TestMesh {
    std::vector<C3DVector> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<CPlane> facePlanes;
    std::vector<CPlane> edgePlanes;

    // Derives the planes from the geometry, so a test supplies just corners and index triples. The
    // indices must lie within the vertices, and the three corners of a face must not be collinear,
    // since their cross product would then have no direction. Face f ends up with facePlanes[f]
    // and edgePlanes[3 * f] to [3 * f + 2], because the loops append in that order.
    TestMesh(std::vector<C3DVector> vertices_, std::vector<std::uint16_t> indices_)
        : vertices(std::move(vertices_)), indices(std::move(indices_))
    {
        for (std::size_t f = 0; f < indices.size() / 3; ++f) {
            const C3DVector v[3] = {vertices[indices[3 * f]], vertices[indices[3 * f + 1]],
                                    vertices[indices[3 * f + 2]]};
            // The winding decides which side is the front. For face 0 of the square the edges (2,
            // 0, 0) and (2, 2, 0) give the cross product (0, 0, 4), so the unit normal is +z;
            // swapping two corners would turn the face over and exchange the front and back flags.
            const C3DVector n = Normalize(Cross(v[1] - v[0], v[2] - v[0]));
            facePlanes.emplace_back(n, Dot(n, v[0]));
            for (int k = 0; k < 3; ++k) {
                // The face normal crossed with the edge from corner k to the next one points into
                // the triangle, so Dot(e, p) is at least the plane's distance for points inside.
                // In face 0 the edge from (2, 0) to (2, 2) gives (-1, 0, 0) with distance -2,
                // which is the half-space x <= 2. The modulo leads from corner 2 back to corner 0.
                const C3DVector e = Normalize(Cross(n, v[(k + 1) % 3] - v[k]));
                edgePlanes.emplace_back(e, Dot(e, v[k]));
            }
        }
    }

    CMeshFaceView View() const { return {vertices, indices, facePlanes, edgePlanes}; }
};

// The square 0 <= x, y <= 2 in the plane z = 0, facing +z: face 0 is the triangle (0, 0),
// (2, 0), (2, 2), face 1 the triangle (0, 0), (2, 2), (0, 2).
const TestMesh& Square()
{
    // Built once on the first call and kept until the program ends, so a view taken from it cannot
    // outlive the mesh. The two triples share the diagonal from (0, 0) to (2, 2).
    static const TestMesh mesh({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {0, 1, 2, 0, 2, 3});
    return mesh;
}

void ExpectHit(const CPointHit& got, const C3DVector& point, std::uint32_t flags)
{
    EXPECT_EQ(got.flags, flags);
    ExpectNear(got.point, point);
}

// For a moving sphere, first is the centre at the moment of contact and second the point it
// touches.
void ExpectHit(const CSegmentHit& got, const C3DVector& first, const C3DVector& second, std::uint32_t flags)
{
    EXPECT_EQ(got.flags, flags);
    ExpectNear(got.first, first);
    ExpectNear(got.second, second);
}

} // namespace

TEST(MeshFace, SegmentCrossings)
{
    const CMeshFaceView mesh = Square().View();
    struct Case {
        const char* what;
        C3DVector p0, p1;
        std::uint16_t face;
        std::uint32_t accept;
        C3DVector point;
        std::uint32_t flags;
    };
    // In accept, 1 admits a crossing from the front and 2 one from the back; a hit returns that
    // side's bit together with 8, hence 9 and 10. The ends must lie strictly on opposite sides of
    // the plane, so starting or ending on it is a miss even with both sides accepted. The
    // triangle's border belongs to it: (1, 0) and (2, 0) hit, y = -0.001 does not. The slanted
    // segment reaches z = 0 half-way, at (1, 1), which lies on the shared diagonal.
    const Case cases[] = {
        {"from the front", {1.5f, 0.5f, 1}, {1.5f, 0.5f, -1}, 0, 1, {1.5f, 0.5f, 0}, 9},
        {"from the front, off centre", {1.5f, 0.5f, 1}, {1.5f, 0.5f, -3}, 0, 3, {1.5f, 0.5f, 0}, 9},
        {"from the back, front accepted", {1.5f, 0.5f, -1}, {1.5f, 0.5f, 1}, 0, 1, {1.5f, 0.5f, -1}, 0},
        {"from the back, back accepted", {1.5f, 0.5f, -1}, {1.5f, 0.5f, 1}, 0, 2, {1.5f, 0.5f, 0}, 10},
        {"from the back, both accepted", {1.5f, 0.5f, -1}, {1.5f, 0.5f, 1}, 0, 3, {1.5f, 0.5f, 0}, 10},
        {"nothing accepted", {1.5f, 0.5f, 1}, {1.5f, 0.5f, -1}, 0, 0, {1.5f, 0.5f, 1}, 0},
        {"ending on the plane", {1.5f, 0.5f, 1}, {1.5f, 0.5f, 0}, 0, 3, {1.5f, 0.5f, 1}, 0},
        {"starting on the plane", {1.5f, 0.5f, 0}, {1.5f, 0.5f, -1}, 0, 3, {1.5f, 0.5f, 0}, 0},
        {"zero length", {1.5f, 0.5f, 1}, {1.5f, 0.5f, 1}, 0, 3, {1.5f, 0.5f, 1}, 0},
        {"exactly on an edge", {1, 0, 1}, {1, 0, -1}, 0, 1, {1, 0, 0}, 9},
        {"exactly on a vertex", {2, 0, 1}, {2, 0, -1}, 0, 1, {2, 0, 0}, 9},
        {"just outside an edge", {1, -0.001f, 1}, {1, -0.001f, -1}, 0, 1, {1, -0.001f, 1}, 0},
        {"through the other face", {0.5f, 1.5f, 1}, {0.5f, 1.5f, -1}, 0, 3, {0.5f, 1.5f, 1}, 0},
        {"the other face's own", {0.5f, 1.5f, 1}, {0.5f, 1.5f, -1}, 1, 3, {0.5f, 1.5f, 0}, 9},
        {"slanted", {0, 1, 2}, {2, 1, -2}, 1, 1, {1, 1, 0}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectHit(IntersectSegmentMeshFace(c.p0, c.p1, mesh, c.face, c.accept), c.point, c.flags);
    }
}

TEST(MeshFace, RestingSphereContacts)
{
    const CMeshFaceView mesh = Square().View();
    struct Case {
        const char* what;
        C3DVector c;
        float r;
        std::uint8_t accept;
        float tolerance;
        C3DVector point;
        std::uint32_t flags;
    };
    // Here accept also selects the part of the face: 4 for its edges, 8 for its inside. A distance
    // equal to the radius is a miss, and a centre on the plane counts as front, but just when both
    // sides are accepted. Over an edge, the centre (1, -0.3, 0.2) is sqrt(0.09 + 0.04) = 0.36 from
    // (1, 0, 0), within 0.5. The corner is sqrt(0.19) = 0.436 away, so radius 0.5 touches and 0.4
    // falls short. With tolerance 0.1 a centre 0.05 inside still counts as an edge contact.
    const Case cases[] = {
        {"in front, front accepted", {1.5f, 0.5f, 0.5f}, 1, 1 | 8, 0, {1.5f, 0.5f, 0}, 9},
        {"in front, back accepted", {1.5f, 0.5f, 0.5f}, 1, 2 | 8, 0, {1.5f, 0.5f, 0.5f}, 0},
        {"behind, back accepted", {1.5f, 0.5f, -0.5f}, 1, 2 | 8, 0, {1.5f, 0.5f, 0}, 10},
        {"behind, front accepted", {1.5f, 0.5f, -0.5f}, 1, 1 | 8, 0, {1.5f, 0.5f, -0.5f}, 0},
        {"too far in front", {1.5f, 0.5f, 1}, 1, 3 | 8, 0, {1.5f, 0.5f, 1}, 0},
        {"centre on the plane, front only", {1.5f, 0.5f, 0}, 1, 1 | 8, 0, {1.5f, 0.5f, 0}, 0},
        {"centre on the plane, back only", {1.5f, 0.5f, 0}, 1, 2 | 8, 0, {1.5f, 0.5f, 0}, 0},
        {"centre on the plane, both sides", {1.5f, 0.5f, 0}, 1, 3 | 8, 0, {1.5f, 0.5f, 0}, 9},
        {"faces not accepted", {1.5f, 0.5f, 0.5f}, 1, 1 | 4, 0, {1.5f, 0.5f, 0.5f}, 0},
        {"zero radius", {1.5f, 0.5f, 0}, 0, 3 | 8, 0, {1.5f, 0.5f, 0}, 0},
        {"over an edge", {1, -0.3f, 0.2f}, 0.5f, 1 | 4 | 8, 0, {1, 0, 0}, 5},
        {"over an edge, behind", {1, -0.3f, -0.2f}, 0.5f, 2 | 4 | 8, 0, {1, 0, 0}, 6},
        {"over an edge, edges not accepted", {1, -0.3f, 0.2f}, 0.5f, 1 | 8, 0, {1, -0.3f, 0.2f}, 0},
        {"beyond an edge's plane reach", {1, -0.6f, 0.1f}, 0.5f, 1 | 4 | 8, 0, {1, -0.6f, 0.1f}, 0},
        {"past a corner, touching it", {-0.3f, -0.3f, 0.1f}, 0.5f, 1 | 4, 0, {0, 0, 0}, 5},
        {"past a corner, short of it", {-0.3f, -0.3f, 0.1f}, 0.4f, 1 | 4, 0, {-0.3f, -0.3f, 0.1f}, 0},
        {"inside, within the edge tolerance", {1, 0.05f, 0.2f}, 0.5f, 1 | 4 | 8, 0.1f, {1, 0, 0}, 5},
        {"inside, no tolerance", {1, 0.05f, 0.2f}, 0.5f, 1 | 4 | 8, 0, {1, 0.05f, 0}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectHit(IntersectSphereMeshFace(c.c, c.r, mesh, 0, c.accept, c.tolerance), c.point, c.flags);
    }
}

TEST(MeshFace, MovingSphereContacts)
{
    const CMeshFaceView mesh = Square().View();
    // A contact point on the vertical line through (x, y) at distance 0.5 from the vertex V0.
    const float overCorner = std::sqrt(0.25f - 0.18f);
    // Ends 2^-25 short of r above the plane: the touch fraction rounds to exactly 1.
    const float justShortOfR = 0.49999997f;
    struct Case {
        const char* what;
        C3DVector s, e;
        C3DVector first, second;
        std::uint32_t flags;
    };
    // The flag names the part met first: 8 the inside, 4 an edge, 16 a vertex. The sphere has
    // radius 0.5 and must start in front, clear of the plane, and move towards it. Passing 0.3
    // beside an edge, it touches when its centre is sqrt(0.25 - 0.09) = 0.4 high, so a move ending
    // at 0.45 misses. At (-0.5, -0.5) the corner is 0.707 away and is passed by.
    const Case cases[] = {
        {"onto the face", {1.5f, 0.5f, 2}, {1.5f, 0.5f, -1}, {1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0}, 8},
        {"touching at the end of the move",
         {1.5f, 0.5f, 2},
         {1.5f, 0.5f, justShortOfR},
         {1.5f, 0.5f, 0.5f},
         {1.5f, 0.5f, 0},
         8},
        {"stopping short", {1.5f, 0.5f, 2}, {1.5f, 0.5f, 1}, {1.5f, 0.5f, 2}, {1.5f, 0.5f, 2}, 0},
        {"moving away", {1.5f, 0.5f, 1}, {1.5f, 0.5f, 3}, {1.5f, 0.5f, 1}, {1.5f, 0.5f, 1}, 0},
        {"starting behind", {1.5f, 0.5f, -2}, {1.5f, 0.5f, 2}, {1.5f, 0.5f, -2}, {1.5f, 0.5f, -2}, 0},
        {"already touching at the start",
         {1.5f, 0.5f, 0.3f},
         {1.5f, 0.5f, -1},
         {1.5f, 0.5f, 0.3f},
         {1.5f, 0.5f, 0.3f},
         0},
        {"not moving", {1.5f, 0.5f, 0.3f}, {1.5f, 0.5f, 0.3f}, {1.5f, 0.5f, 0.3f}, {1.5f, 0.5f, 0.3f}, 0},
        {"onto an edge", {1, -0.3f, 2}, {1, -0.3f, -2}, {1, -0.3f, 0.4f}, {1, 0, 0}, 4},
        {"an edge contact beyond the move", {1, -0.3f, 2}, {1, -0.3f, 0.45f}, {1, -0.3f, 2}, {1, -0.3f, 2}, 0},
        {"onto the first vertex", {-0.3f, -0.3f, 2}, {-0.3f, -0.3f, -2}, {-0.3f, -0.3f, overCorner}, {0, 0, 0}, 16},
        {"onto the second vertex", {2.3f, -0.3f, 2}, {2.3f, -0.3f, -2}, {2.3f, -0.3f, overCorner}, {2, 0, 0}, 16},
        {"a vertex contact beyond the move",
         {-0.3f, -0.3f, 2},
         {-0.3f, -0.3f, 0.3f},
         {-0.3f, -0.3f, 2},
         {-0.3f, -0.3f, 2},
         0},
        {"passing the corner", {-0.5f, -0.5f, 2}, {-0.5f, -0.5f, -2}, {-0.5f, -0.5f, 2}, {-0.5f, -0.5f, 2}, 0},
        {"slanting onto the face", {0.5f, 0.5f, 2.5f}, {2.5f, 0.5f, -1.5f}, {1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectHit(IntersectMovingSphereMeshFace(c.s, c.e, 0.5f, mesh, 0), c.first, c.second, c.flags);
    }
}

TEST(MeshFace, CylinderCrossings)
{
    // These points give the axis its direction, not its ends: the skew case is met at z = 5, far
    // beyond v1.
    const C3DVector v0(0, 0, -1), v1(0, 0, 1);
    struct Case {
        const char* what;
        C3DVector a0, a1;
        float r;
        bool found;
        C3DVector first, second; // the line cylinder's crossings
        C3DVector moving;        // the moving point's first contact
    };
    // The line's first crossing is the one farther along from a0 to a1, its second the nearer one,
    // which is also where the moving point arrives. Passing 0.6 from the axis at radius 1, the
    // crossings lie at x = 0.8 and -0.8, as sqrt(1 - 0.36) = 0.8. A tangent line, one parallel to
    // the axis and a zero radius yield no crossings, and then the returned points equal a0.
    const Case cases[] = {
        {"across the axis", {-3, 0, 0}, {3, 0, 0}, 1, true, {1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}},
        {"across the axis, the other way", {3, 0, 0}, {-3, 0, 0}, 1, true, {-1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {"skew, passing 0.6 from the axis",
         {-3, 0.6f, 5},
         {3, 0.6f, 5},
         1,
         true,
         {0.8f, 0.6f, 5},
         {-0.8f, 0.6f, 5},
         {-0.8f, 0.6f, 5}},
        {"slanted through the axis", {-2, 0, -2}, {2, 0, 2}, 1, true, {1, 0, 1}, {-1, 0, -1}, {-1, 0, -1}},
        {"tangent", {-3, 1, 0}, {3, 1, 0}, 1, false, {-3, 1, 0}, {-3, 1, 0}, {-3, 1, 0}},
        {"passing outside", {-3, 2, 0}, {3, 2, 0}, 1, false, {-3, 2, 0}, {-3, 2, 0}, {-3, 2, 0}},
        {"parallel, outside the radius", {2, 0, -3}, {2, 0, 3}, 1, false, {2, 0, -3}, {2, 0, -3}, {2, 0, -3}},
        {"parallel, inside the radius",
         {0.5f, 0, -3},
         {0.5f, 0, 3},
         1,
         false,
         {0.5f, 0, -3},
         {0.5f, 0, -3},
         {0.5f, 0, -3}},
        {"on the axis", {0, 0, -3}, {0, 0, 3}, 1, false, {0, 0, -3}, {0, 0, -3}, {0, 0, -3}},
        {"a line of two equal points", {0.5f, 0, 0}, {0.5f, 0, 0}, 1, false, {0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}},
        {"zero radius", {-3, 0, 0}, {3, 0, 0}, 0, false, {-3, 0, 0}, {-3, 0, 0}, {-3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CSegmentResult line = IntersectLineCylinder(c.a0, c.a1, v0, v1, c.r);
        EXPECT_EQ(line.found, c.found);
        ExpectNear(line.first, c.first);
        ExpectNear(line.second, c.second);
        const CPointResult moving = IntersectMovingPointCylinder(c.a0, c.a1, v0, v1, c.r);
        EXPECT_EQ(moving.found, c.found);
        ExpectNear(moving.point, c.moving);
    }

    // An axis of two equal points has no direction either.
    EXPECT_FALSE(IntersectMovingPointCylinder({-3, 0, 0}, {3, 0, 0}, v0, v0, 1).found);
}

TEST(MeshFace, CylinderCrossingsLieOnTheCylinder)
{
    struct Case {
        C3DVector a0, a1, b0, b1;
        float r;
    };
    const Case cases[] = {
        {{-2, 0.3f, -1}, {2, -0.1f, 1.5f}, {0, 0, 0}, {0, 0, 1}, 1},
        {{1, 2, 3}, {-1, -1, -2}, {0, 0, 0}, {1, 1, 0}, 2},
        {{0.2f, -4, 0.1f}, {0.3f, 4, -0.2f}, {-1, 0, 0}, {1, 0.2f, 0.1f}, 0.5f},
    };
    for (const Case& c : cases) {
        const CSegmentResult crossings = IntersectLineCylinder(c.a0, c.a1, c.b0, c.b1, c.r);
        // Stops the test here on a miss, because the distances below would then be measured from
        // points that are no crossings.
        ASSERT_TRUE(crossings.found);
        EXPECT_NEAR(GetPointLineDistance(crossings.first, c.b0, c.b1), c.r, 1e-4f);
        EXPECT_NEAR(GetPointLineDistance(crossings.second, c.b0, c.b1), c.r, 1e-4f);
        EXPECT_NEAR(GetPointLineDistance(crossings.first, c.a0, c.a1), 0, 1e-4f);
        EXPECT_NEAR(GetPointLineDistance(crossings.second, c.a0, c.a1), 0, 1e-4f);
        // The moving point meets first the crossing nearer its start.
        const CPointResult first = IntersectMovingPointCylinder(c.a0, c.a1, c.b0, c.b1, c.r);
        // Holds because the starts here lie outside their cylinders with both crossings ahead, so
        // the nearer one is the one met first.
        const float nearer = std::min((crossings.first - c.a0).Length(), (crossings.second - c.a0).Length());
        EXPECT_NEAR((first.point - c.a0).Length(), nearer, 1e-4f);
    }
}

TEST(MeshFace, MovingSphereAgainstAPoint)
{
    const C3DVector v(0, 0, 0);
    struct Case {
        const char* what;
        C3DVector s, e;
        float r;
        bool found;
        C3DVector centre;
    };
    // The answer is the centre's position when the sphere first touches v, taken along the endless
    // line through s and e. A move from x = 2 to x = 3 therefore still finds (-1, 0, 0), behind
    // its start, and code that needs a contact within the move has to check the range itself.
    // Passing at exactly the radius counts as a miss.
    const Case cases[] = {
        {"head on", {-3, 0, 0}, {3, 0, 0}, 1, true, {-1, 0, 0}},
        {"passing at 0.6", {-3, 0.6f, 0}, {3, 0.6f, 0}, 1, true, {-0.8f, 0.6f, 0}},
        {"passing at exactly r", {-3, 1, 0}, {3, 1, 0}, 1, false, {-3, 1, 0}},
        {"the line, not the segment", {2, 0, 0}, {3, 0, 0}, 1, true, {-1, 0, 0}},
        {"not moving", {0.5f, 0, 0}, {0.5f, 0, 0}, 1, false, {0.5f, 0, 0}},
        {"zero radius", {-3, 0, 0}, {3, 0, 0}, 0, false, {-3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CPointResult got = IntersectMovingSpherePoint(c.s, c.e, v, c.r);
        EXPECT_EQ(got.found, c.found);
        ExpectNear(got.point, c.centre);
    }
}
