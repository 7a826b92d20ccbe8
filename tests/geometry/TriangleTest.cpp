/*
 * Checks triangle queries: segment and line intersection, planar barycentric coordinates, the
 * distance from a point to a triangle, and clamping. Tables of hand-worked cases pin edges,
 * corners and degenerate shapes. Two seeded random tests cover what no table can, comparing the
 * segment with the line and the computed distance with a grid of samples. Out parameters start at
 * values no case accepts, so an output left unwritten fails.
 */
#include "geometry/TriangleTests.h"

#include "geometry/Clamp.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// The unit right triangle in z = 0; its normal (1, 0, 0) x (0, 1, 0) points to +z.
const C3DVector V0(0, 0, 0);
const C3DVector V1(1, 0, 0);
const C3DVector V2(0, 1, 0);

} // namespace

// The flags tell which side was crossed: going from +z to -z gives 9, the opposite way 10, and a
// miss 0. accept filters by side, with 1 for the front, 2 for the back, 3 for both and 0 for
// neither, so a crossing on a refused side comes back as a miss.
TEST(Triangle, SegmentAndLineAgainstTheTriangle)
{
    struct Case {
        const char* what;
        C3DVector origin, end;
        std::uint32_t accept;
        std::uint32_t rayFlags;
        std::uint32_t lineFlags;
        C3DVector point; // of the line's hit; the segment's when it hits too
        C3DVector v1 = V1;
    };
    const C3DVector above(0.25f, 0.25f, 1), below(0.25f, 0.25f, -1), onPlane(0.25f, 0.25f, 0);
    // The flag columns differ where the crossing lies off the segment. From z = 1 to 0.001 the
    // plane is reached at t = 1 / 0.999, just past the end, so the line alone hits. From z = 1 up
    // to 2 it lies at t = -1, and since the direction is +z the line reports 10.
    const Case cases[] = {
        {"down through the front", above, below, 3, 9, 9, onPlane},
        {"up through the back", below, above, 3, 10, 10, onPlane},
        {"front with front only", above, below, 1, 9, 9, onPlane},
        {"back with front only", below, above, 1, 0, 0, below},
        {"front with back only", above, below, 2, 0, 0, above},
        {"back with back only", below, above, 2, 10, 10, onPlane},
        {"front with nothing accepted", above, below, 0, 0, 0, above},
        {"back with nothing accepted", below, above, 0, 0, 0, below},
        {"ends on the plane", above, onPlane, 3, 9, 9, onPlane},
        {"starts on the plane", onPlane, below, 3, 9, 9, onPlane},
        {"stops just short", above, {0.25f, 0.25f, 0.001f}, 3, 0, 9, onPlane},
        {"triangle behind the origin", above, {0.25f, 0.25f, 2}, 3, 0, 10, onPlane},
        {"through vertex 1 (u = 1)", {1, 0, 1}, {1, 0, -1}, 3, 9, 9, {1, 0, 0}},
        {"through vertex 0 (u = v = 0)", {0, 0, 1}, {0, 0, -1}, 3, 9, 9, {0, 0, 0}},
        {"through vertex 2 (v = 1)", {0, 1, 1}, {0, 1, -1}, 3, 9, 9, {0, 1, 0}},
        {"on the long edge (u + v = 1)", {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, 3, 9, 9, {0.5f, 0.5f, 0}},
        {"on the edge v = 0", {0.5f, 0, 1}, {0.5f, 0, -1}, 3, 9, 9, {0.5f, 0, 0}},
        {"beside the long edge", {0.6f, 0.6f, 1}, {0.6f, 0.6f, -1}, 3, 0, 0, {0.6f, 0.6f, 1}},
        {"beside the edge u = 0", {-0.01f, 0.5f, 1}, {-0.01f, 0.5f, -1}, 3, 0, 0, {-0.01f, 0.5f, 1}},
        {"slanted through the face", {0, 0, 1}, {0.5f, 0.5f, -1}, 3, 9, 9, {0.25f, 0.25f, 0}},
        {"in the plane", {-1, 0.25f, 0}, {2, 0.25f, 0}, 3, 0, 0, {-1, 0.25f, 0}},
        {"zero length", onPlane, onPlane, 3, 0, 0, onPlane},
        {"two equal vertices", above, below, 3, 0, 0, above, V0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CPointHit ray = IntersectRayTriangle(c.origin, c.end, V0, c.v1, V2, c.accept);
        const CPointHit line = IntersectLineTriangle(c.origin, c.end, V0, c.v1, V2, c.accept);
        EXPECT_EQ(ray.flags, c.rayFlags);
        EXPECT_EQ(line.flags, c.lineFlags);
        ExpectNear(line.point, c.point);
        // A miss gives back the origin.
        ExpectNear(ray.point, c.rayFlags ? c.point : c.origin);
    }
}

TEST(Triangle, SegmentAgreesWithLineWithinTheSegment)
{
    std::mt19937 random(41);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    const auto point = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        const C3DVector a = point(), b = point(), c = point(), origin = point(), end = point();
        const std::uint32_t accept = std::uint32_t(i % 4);
        const CPointHit line = IntersectLineTriangle(origin, end, a, b, c, accept);
        const CPointHit ray = IntersectRayTriangle(origin, end, a, b, c, accept);
        if (ray.flags) {
            ++hits;
            // Compared exactly, with no tolerance: for a shared hit the segment test has to give
            // the same point as the line test.
            ASSERT_EQ(ray.flags, line.flags);
            ASSERT_EQ(ray.point, line.point);
            continue;
        }
        if (!line.flags)
            continue;
        // The line hits: the segment misses only when the crossing lies outside it.
        const C3DVector d = end - origin;
        // t places the hit along the segment, 0 at origin and 1 at end: from z = 1 to z = -1 with
        // a hit at z = 0.5 it is 1 / 4 = 0.25.
        const float t = Dot(line.point - origin, d) / d.LengthSquared();
        // This close to either end, rounding may put the crossing on one side or the other, so
        // such pairs are left undecided.
        if (std::fabs(t) > 1e-4f && std::fabs(t - 1.0f) > 1e-4f) {
            ASSERT_TRUE(t < 0.0f || t > 1.0f) << t;
        }
    }
    // Without this the loop would pass even if the segment test never hit anything.
    EXPECT_GT(hits, 500);
}

// The planes are taken in the order XZ, XY, ZY. With constant z the XZ projection is a line, so XY
// decides; with constant x both are lines and ZY is left. Without area in any plane both results
// are -1, but u = -1 alone is no such sign: the outside row has it with v = 2.
TEST(Triangle, PlanarBarycentricPicksTheFirstPlaneWithArea)
{
    struct Case {
        const char* what;
        C3DVector p, a, b, c;
        float u, v;
    };
    const Case cases[] = {
        {"XZ, height ignored", {1, 5, 1}, {0, 0, 0}, {2, 0, 0}, {0, 0, 4}, 0.5f, 0.25f},
        {"outside, unclamped", {-2, 0, 8}, {0, 0, 0}, {2, 0, 0}, {0, 0, 4}, -1.0f, 2.0f},
        {"constant z: XY", {0.5f, 1, 3}, {0, 0, 3}, {1, 0, 3}, {0, 2, 3}, 0.5f, 0.5f},
        {"constant x: ZY", {3, 0.25f, 1}, {3, 0, 0}, {3, 1, 0}, {3, 0, 2}, 0.25f, 0.5f},
        {"one point", {1, 2, 3}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, -1.0f, -1.0f},
        {"collinear", {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float u = 7.0f, v = 7.0f;
        GetPlanarBarycentric(u, v, c.p, c.a, c.b, c.c);
        EXPECT_FLOAT_EQ(u, c.u);
        EXPECT_FLOAT_EQ(v, c.v);
    }
}

TEST(Triangle, PointDistanceInEveryRegion)
{
    struct Case {
        const char* what;
        C3DVector p;
        float squared, s, t;
        // Built from an origin and two edges, not from three corners. As V0 is the zero vector,
        // the edges here equal V1 and V2.
        CTriangle triangle = {V0, V1, V2};
    };
    // A point beyond a corner can still be nearest to an edge. In the obtuse row the closest point
    // is 0.1 * (2, 0) + 0.9 * (0.2, 0.3) = (0.38, 0.27), the offset is (0.15, 0.9), and 0.0225 +
    // 0.81 = 0.8325. The matching region 6 row swaps the edges, so s and t swap too.
    const Case cases[] = {
        {"region 0, above", {0.25f, 0.25f, 1}, 1.0f, 0.25f, 0.25f},
        {"region 0, in the face", {0.25f, 0.5f, 0}, 0.0f, 0.25f, 0.5f},
        {"region 1, beyond the long edge", {1, 1, 0}, 0.5f, 0.5f, 0.5f},
        {"region 1, past its end", {3, 0.5f, 0}, 4.25f, 1.0f, 0.0f},
        {"region 2, toward vertex 2", {-0.5f, 2, 0}, 1.25f, 0.0f, 1.0f},
        // Obtuse at vertex 2, so the long edge's strip reaches into s < 0.
        {"region 2, onto the long edge", {0.53f, 1.17f, 0}, 0.8325f, 0.1f, 0.9f, {{}, {2, 0, 0}, {0.2f, 0.3f, 0}}},
        {"region 3", {-1, 0.5f, 2}, 5.0f, 0.0f, 0.5f},
        {"region 4, along edge 0", {0.5f, -1, 0}, 1.0f, 0.5f, 0.0f},
        {"region 4, the corner", {-1, -1, 0}, 2.0f, 0.0f, 0.0f},
        {"region 4, along edge 1", {-2, 0.5f, 0}, 4.0f, 0.0f, 0.5f},
        {"region 5", {0.75f, -3, 0}, 9.0f, 0.75f, 0.0f},
        {"region 6, toward vertex 1", {2, -0.5f, 0}, 1.25f, 1.0f, 0.0f},
        {"region 6, onto the long edge", {0.53f, 1.17f, 0}, 0.8325f, 0.9f, 0.1f, {{}, {0.2f, 0.3f, 0}, {2, 0, 0}}},
        {"a vertex", {0, 1, 0}, 0.0f, 0.0f, 1.0f},
        {"triangle of one point", {1, 2, 2}, 9.0f, 0.0f, 0.0f, {{0, 0, 0}, {}, {}}},
        // Flat triangles reach region 0 with s = t = 0 and keep them: the origin's distance.
        {"collinear triangle", {1, 1, 0}, 2.0f, 0.0f, 0.0f, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float s = -9.0f, t = -9.0f;
        EXPECT_NEAR(GetPointTriangleDistanceSquared(c.p, c.triangle, s, t), c.squared, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-6f);
        EXPECT_NEAR(t, c.t, 1e-6f);
        ExpectNear(GetClosestPointOnTriangle(c.p, c.triangle),
                   c.triangle.origin + c.triangle.edge0 * c.s + c.triangle.edge1 * c.t);
    }
}

TEST(Triangle, PointDistanceMatchesDenseSampling)
{
    std::mt19937 random(8101);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    const auto point = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
    constexpr int Steps = 120;
    for (int i = 0; i < 300; ++i) {
        const C3DVector origin = point();
        const CTriangle triangle(origin, point() - origin, point() - origin);
        const C3DVector p = point();
        float s = -1.0f, t = -1.0f;
        const float squared = GetPointTriangleDistanceSquared(p, triangle, s, t);
        ASSERT_GE(s, 0.0f);
        ASSERT_GE(t, 0.0f);
        ASSERT_LE(s + t, 1.0f + 1e-6f);
        const float atClosest = (triangle.origin + triangle.edge0 * s + triangle.edge1 * t - p).LengthSquared();
        ASSERT_NEAR(squared, atClosest, 1e-3f * (1.0f + squared));
        float sampled = std::numeric_limits<float>::max();
        for (int is = 0; is <= Steps; ++is)
            for (int it = 0; is + it <= Steps; ++it) {
                const C3DVector x =
                    triangle.origin + triangle.edge0 * (float(is) / Steps) + triangle.edge1 * (float(it) / Steps);
                sampled = std::fmin(sampled, (x - p).LengthSquared());
            }
        // Never above a sampled point, and no farther below the samples than their spacing allows.
        ASSERT_LE(squared, sampled + 1e-4f);
        // Rounding s and t down to the grid moves a point by at most one step along each edge, so
        // some sample lies within this length of the closest point. Two edges of length 3 give 6 /
        // 120 = 0.05.
        const float spacing = (triangle.edge0.Length() + triangle.edge1.Length()) / Steps;
        ASSERT_GE(std::sqrt(squared) + spacing, std::sqrt(sampled));
    }
}

// The rows fit a test of value < low, then of value < high, with high for the rest. In the range 1
// to 0, 0.5 is below low and gives 1, while 3 falls through to 0. NaN makes both comparisons false
// and ends at high.
TEST(Triangle, ClampComparesLowFirst)
{
    struct Case {
        float value, low, high, clamped;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {-1, 0, 1, 0},
        {0, 0, 1, 0},
        {0.5f, 0, 1, 0.5f},
        {1, 0, 1, 1},
        {2, 0, 1, 1},
        // An empty range gives low for values below it and high otherwise.
        {0.5f, 1, 0, 1},
        {3, 1, 0, 0},
        {nan, 0, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clamp(c.value, c.low, c.high), c.clamped) << c.value;
}
