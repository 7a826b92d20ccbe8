/*
 * Checks squared-distance queries between points, lines, rays, segments and triangles, and the
 * yes-or-no crossing tests of lines and segments with a triangle. Each query returns a squared
 * distance and writes the parameters of the nearest points, and the tests treat the two as one
 * result: the points rebuilt from the parameters have to lie as far apart as the returned value
 * says. Hand-worked tables pin exact answers, including parallel and zero-length input. Random
 * shapes are then compared with a brute-force grid through the same small helpers, which map
 * parameters to points and check their domains.
 */
#include "geometry/unreached/DistanceQueries.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

enum class Kind { Line, Ray, Segment };

// The sampled parameter range of each kind: lines and rays beyond the test shapes' reach.
float Lowest(Kind kind) { return kind == Kind::Line ? -6.0f : 0.0f; }
float Highest(Kind kind) { return kind == Kind::Segment ? 1.0f : 6.0f; }

// A line takes any parameter, a ray none below 0, and a segment 0 to 1 with both ends included.
bool InDomain(Kind kind, float t) { return (kind == Kind::Line || t >= 0.0f) && (kind != Kind::Segment || t <= 1.0f); }

// The first kind must not come after the second in the order Line, Ray, Segment. Each test relies
// on the ones before it: once Line-Line and Line-Ray are ruled out, a first Line is taken to face
// a Segment, and a first Segment goes to the segment pair whatever the second kind is. The
// parameter s belongs to the first component and t to the second.
double PairDistance(Kind first, Kind second, const C3DVector& o0, const C3DVector& d0, const C3DVector& o1,
                    const C3DVector& d1, float& s, float& t)
{
    if (first == Kind::Line && second == Kind::Line)
        return GetSquaredDistanceLineLine(o0, d0, o1, d1, s, t);
    if (first == Kind::Line && second == Kind::Ray)
        return GetSquaredDistanceLineRay(o0, d0, o1, d1, s, t);
    if (first == Kind::Line)
        return GetSquaredDistanceLineSegment(o0, d0, o1, d1, s, t);
    if (first == Kind::Ray && second == Kind::Ray)
        return GetSquaredDistanceRayRay(o0, d0, o1, d1, s, t);
    if (first == Kind::Ray)
        return GetSquaredDistanceRaySegment(o0, d0, o1, d1, s, t);
    return GetSquaredDistanceSegmentSegment(o0, d0, o1, d1, s, t);
}

double SquaredDistance(const C3DVector& a, const C3DVector& b) { return double((a - b).LengthSquared()); }

// The parameters weigh the two edges, so (0, 0), (1, 0) and (0, 1) are the corners and s + t = 1
// is the edge opposite the origin.
C3DVector OnTriangle(const CTriangle& triangle, float s, float t)
{
    return triangle.origin + triangle.edge0 * s + triangle.edge1 * t;
}

// The slack of 1e-6 lets rounding push a point on an edge slightly outside. The sum has to be
// tested too: s = t = 0.6 passes both single limits but lies beyond the far edge.
bool InTriangle(float s, float t) { return s >= -1e-6f && t >= -1e-6f && s + t <= 1.0f + 1e-6f; }

} // namespace

TEST(Distance, PointAgainstLinearComponents)
{
    // The direction has length 2, which tells a parameter from a length: the point x = 1 is at t =
    // 0.5.
    const C3DVector o(0, 0, 0), d(2, 0, 0);
    struct Case {
        const char* what;
        C3DVector p;
        float line, ray, segment; // t
        double lineSquared, raySquared, segmentSquared;
    };
    const Case cases[] = {
        {"over the middle", {1, 3, 4}, 0.5f, 0.5f, 0.5f, 25, 25, 25},
        {"beyond the end", {3, 1, 0}, 1.5f, 1.5f, 1, 1, 1, 2},
        {"behind the origin", {-1, 1, 0}, -0.5f, 0, 0, 1, 2, 2},
        {"on the component", {0.5f, 0, 0}, 0.25f, 0.25f, 0.25f, 0, 0, 0},
    };
    // For the point (3, 1, 0) the projection gives t = 3 x 2 / 4 = 1.5. Line and ray keep it and
    // are 1 away, while the segment stops at t = 1, the point (2, 0, 0), so the squared distance
    // becomes 1 + 1 = 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No row expects -9, so a query that leaves t unwritten fails.
        float t = -9;
        EXPECT_DOUBLE_EQ(GetSquaredDistancePointLine(c.p, o, d, t), c.lineSquared);
        EXPECT_FLOAT_EQ(t, c.line);
        EXPECT_DOUBLE_EQ(GetSquaredDistancePointRay(c.p, o, d, t), c.raySquared);
        EXPECT_FLOAT_EQ(t, c.ray);
        EXPECT_DOUBLE_EQ(GetSquaredDistancePointSegment(c.p, o, d, t), c.segmentSquared);
        EXPECT_FLOAT_EQ(t, c.segment);
    }

    // A component of zero direction is its origin, with t = 0.
    for (const auto query : {GetSquaredDistancePointLine, GetSquaredDistancePointRay, GetSquaredDistancePointSegment}) {
        // The projection would divide by the direction's squared length, which is 0 here; the
        // expected answer is the distance to the origin, 9 + 16 = 25.
        float t = -9;
        EXPECT_DOUBLE_EQ(query({3, 4, 0}, o, {}, t), 25);
        EXPECT_EQ(t, 0);
    }
}

TEST(Distance, PairsOfLinearComponents)
{
    struct Case {
        const char* what;
        Kind first, second;
        C3DVector o0, d0, o1, d1;
        float s, t;
        double squared;
    };
    const Kind L = Kind::Line, R = Kind::Ray, S = Kind::Segment;
    const Case cases[] = {
        {"segments crossing at their middles", S, S, {-1, 0, 0}, {2, 0, 0}, {0, -1, 0}, {0, 2, 0}, 0.5f, 0.5f, 0},
        {"parallel segments side by side", S, S, {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 0, 0}, 0.5f, 0, 1},
        // From the first segment's end that the second's start lies beyond.
        {"parallel segments, opposite ways", S, S, {0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {-2, 0, 0}, 1, 0.5f, 1},
        {"parallel segments end to end", S, S, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {1, 0, 0}, 1, 0, 4},
        {"skew segments", S, S, {-1, 0, 0}, {2, 0, 0}, {0, -1, 1}, {0, 2, 0}, 0.5f, 0.5f, 1},
        {"segments meeting end to end at an angle", S, S, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, 0},
        {"a segment beyond the other's end", S, S, {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {0, 2, 0}, 1, 0.5f, 1},
        {"a zero-length segment against a segment", S, S, {1, 1, 0}, {}, {0, 0, 0}, {2, 0, 0}, 0, 0.5f, 1},
        {"a segment against a zero-length segment", S, S, {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {}, 0.5f, 0, 1},
        {"two zero-length segments", S, S, {0, 0, 0}, {}, {0, 3, 4}, {}, 0, 0, 25},
        {"crossing lines", L, L, {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {0, 1, 0}, 3, 1, 0},
        {"parallel lines", L, L, {0, 0, 0}, {1, 0, 0}, {5, 2, 0}, {-3, 0, 0}, 5, 0, 4},
        {"a line against a ray pointing away", L, R, {0, 0, 0}, {1, 0, 0}, {2, 1, 1}, {0, 0, 1}, 2, 0, 2},
        {"a line against a ray crossing it", L, R, {0, 0, 0}, {1, 0, 0}, {2, 1, -1}, {0, 0, 1}, 2, 1, 1},
        {"a line against a segment short of it", L, S, {0, 0, 0}, {1, 0, 0}, {2, 3, 0}, {0, -1, 0}, 2, 1, 4},
        {"a line against a zero-direction segment", L, S, {0, 0, 0}, {1, 0, 0}, {2, 3, 0}, {}, 2, 0, 9},
        {"a zero-direction line against a line", L, L, {0, 3, 0}, {}, {0, 0, 0}, {1, 0, 0}, 0, 0, 9},
        {"rays pointing away from each other", R, R, {0, 0, 0}, {-1, 0, 0}, {2, 1, 0}, {1, 0, 0}, 0, 0, 5},
        {"rays facing each other", R, R, {0, 0, 0}, {1, 0, 0}, {4, 1, 0}, {-1, 0, 0}, 4, 0, 1},
        {"rays one behind the other", R, R, {3, 1, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0, 3, 1},
        {"skew rays", R, R, {0, 0, 0}, {1, 0, 0}, {2, -1, 3}, {0, 1, 0}, 2, 1, 9},
        {"a ray against a segment behind it", R, S, {0, 0, 0}, {1, 0, 0}, {-3, 1, 0}, {1, 0, 0}, 0, 1, 5},
        {"a ray against a parallel segment ahead", R, S, {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 0, 0}, 3, 1, 1},
        {"a ray against a segment across it", R, S, {0, 0, 0}, {1, 0, 0}, {2, -1, 1}, {0, 2, 0}, 2, 0.5f, 1},
    };
    // Where parallel components overlap, many pairs are equally near and the row pins the one
    // returned. Side by side, the segments overlap from x = 1 to x = 2 at distance 1, and the row
    // wants the second segment's start: s = 0.5, t = 0. Another choice among equals would fail on
    // the parameters although the distance is right.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float s = -9, t = -9;
        EXPECT_NEAR(PairDistance(c.first, c.second, c.o0, c.d0, c.o1, c.d1, s, t), c.squared, 1e-6);
        EXPECT_NEAR(s, c.s, 1e-6f);
        EXPECT_NEAR(t, c.t, 1e-6f);
    }
}

// Against the minimum over a grid of parameters: the query's distance belongs to its own
// parameters, they lie in their domains, and no sampled pair is nearer.
TEST(Distance, PairsMatchSampledMinima)
{
    // The fixed seed repeats the same shapes on every run with the same standard library; the
    // distribution's exact values may differ between libraries.
    std::mt19937 random(8107);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    const auto vector = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
    // Each pair is written with its kinds in the order PairDistance requires.
    const Kind pairs[][2] = {{Kind::Line, Kind::Line}, {Kind::Line, Kind::Ray},    {Kind::Line, Kind::Segment},
                             {Kind::Ray, Kind::Ray},   {Kind::Ray, Kind::Segment}, {Kind::Segment, Kind::Segment}};
    // With 240 steps a line is sampled every 12 / 240 = 0.05, a ray every 0.025 and a segment
    // every 1 / 240. Both ends are included, so a trial compares 241 x 241 pairs.
    const int steps = 240;
    for (const auto& pair : pairs) {
        for (int trial = 0; trial < 60; ++trial) {
            SCOPED_TRACE(trial);
            const C3DVector o0 = vector(), d0 = vector(), o1 = vector();
            // Every fourth pair is parallel, or nearly.
            const C3DVector d1 = trial % 4 == 0 ? d0 * (trial % 8 == 0 ? -0.7f : 1.3f) : vector();
            float s = 0, t = 0;
            const double squared = PairDistance(pair[0], pair[1], o0, d0, o1, d1, s, t);
            EXPECT_TRUE(InDomain(pair[0], s)) << s;
            EXPECT_TRUE(InDomain(pair[1], t)) << t;
            // Ties the value to its parameters. Without this a result that is too small would pass
            // the grid check below, which only bounds it from above.
            EXPECT_NEAR(squared, SquaredDistance(o0 + d0 * s, o1 + d1 * t), 1e-4);
            double sampled = std::numeric_limits<double>::max();
            for (int i = 0; i <= steps; ++i) {
                // The cast to float comes before the division, so the fraction is not cut to an
                // integer; i = steps lands on the upper end.
                const float si = Lowest(pair[0]) + (Highest(pair[0]) - Lowest(pair[0])) * float(i) / steps;
                for (int j = 0; j <= steps; ++j) {
                    const float tj = Lowest(pair[1]) + (Highest(pair[1]) - Lowest(pair[1])) * float(j) / steps;
                    sampled = std::min(sampled, SquaredDistance(o0 + d0 * si, o1 + d1 * tj));
                }
            }
            // The bound is one-sided because the grid usually steps over the true minimum, so its
            // best sample may be larger than the correct answer but not smaller, rounding aside.
            EXPECT_LE(squared, sampled + 1e-4);
        }
    }
}

TEST(Distance, SegmentsAgainstTriangles)
{
    // Given as an origin and two edge vectors. The corners are (0, 0, 0), (2, 0, 0) and (0, 2, 0),
    // and the long edge is x + y = 2.
    const CTriangle triangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    struct Case {
        const char* what;
        C3DVector origin, direction;
        float r, s, t;
        double squared;
    };
    const Case cases[] = {
        {"crossing the triangle", {0.5f, 0.5f, 1}, {0, 0, -2}, 0.5f, 0.25f, 0.25f, 0},
        {"ending above the triangle", {0.5f, 0.5f, 3}, {0, 0, -1}, 1, 0.25f, 0.25f, 4},
        {"parallel above the triangle's edge", {-1, 0, 2}, {4, 0, 0}, 0.25f, 0, 0, 4},
        {"beside the long edge", {2, 2, 0}, {0, 0, 1}, 0, 0.5f, 0.5f, 2},
        {"across below an edge", {1, -1, -1}, {0, 0, 2}, 0.5f, 0.5f, 0, 1},
        {"in the plane, crossing it", {-1, 0.5f, 0}, {4, 0, 0}, 0.25f, 0, 0.25f, 0},
        {"zero length, over the inside", {0.5f, 0.5f, 2}, {}, 0, 0.25f, 0.25f, 4},
    };
    // In the first row the segment reaches z = 1 - 2 x 0.5 = 0 at r = 0.5, and x = y = 0.5 is a
    // quarter of each edge of length 2. Beside the long edge, (2, 2, 0) projects to (1, 1, 0),
    // which gives 1 + 1 = 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float r = -9, s = -9, t = -9;
        EXPECT_NEAR(GetSquaredDistanceSegmentTriangle(c.origin, c.direction, triangle, r, s, t), c.squared, 1e-6);
        // The parameters may differ where several points are equally near: check the points'
        // distance, and the parameters where they are unique.
        EXPECT_NEAR(SquaredDistance(c.origin + c.direction * r, OnTriangle(triangle, s, t)), c.squared, 1e-5);
        // The wording of a row's name decides what is checked: "parallel" or "in the plane" in it
        // leaves the parameters out. Renaming a row can therefore drop or add three checks.
        if (std::string(c.what).find("parallel") == std::string::npos &&
            std::string(c.what).find("in the plane") == std::string::npos) {
            EXPECT_NEAR(r, c.r, 1e-6f);
            EXPECT_NEAR(s, c.s, 1e-6f);
            EXPECT_NEAR(t, c.t, 1e-6f);
        }
    }

    C3DVector onSegment, onTriangle;
    // This call takes the segment's two end points and the triangle's three corners, not
    // directions and edges. The start (3, 3, 1) is the nearer end, and (3, 3) projects onto x + y
    // = 2 at (1, 1).
    GetClosestPointsSegmentTriangle(onSegment, onTriangle, {3, 3, 1}, {3, 3, 5}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    ExpectNear(onSegment, {3, 3, 1});
    ExpectNear(onTriangle, {1, 1, 0});
}

TEST(Distance, TrianglesAgainstTriangles)
{
    const CTriangle base({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    struct Case {
        const char* what;
        CTriangle other;
        double squared;
    };
    const Case cases[] = {
        {"sharing an edge", CTriangle({0, 0, 0}, {2, 0, 0}, {1, -1, 1}), 0},
        {"sharing a vertex", CTriangle({2, 0, 0}, {1, -1, 0}, {1, 0, 1}), 0},
        {"piercing it", CTriangle({0.5f, 0.5f, -1}, {0, 0, 2}, {1, 0, 0}), 0},
        {"above, parallel", CTriangle({0, 0, 3}, {1, 0, 0}, {0, 1, 0}), 9},
        {"beside the long edge", CTriangle({2, 2, 0}, {1, 0, 0}, {0, 1, 0}), 2},
        {"a vertex over the inside", CTriangle({0.5f, 0.5f, 1}, {1, 1, 3}, {-1, 2, 3}), 1},
    };
    // The rows give no parameters, since touching or parallel triangles can have many nearest
    // pairs. Any pair passes if both points lie in their triangles and reproduce the distance. In
    // the piercing row the other triangle's first edge runs from z = -1 to z = 1 through (0.5,
    // 0.5, 0), inside the base.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float s0 = -9, t0 = -9, s1 = -9, t1 = -9;
        EXPECT_NEAR(GetSquaredDistanceTriangleTriangle(base, c.other, s0, t0, s1, t1), c.squared, 1e-6);
        EXPECT_TRUE(InTriangle(s0, t0));
        EXPECT_TRUE(InTriangle(s1, t1));
        EXPECT_NEAR(SquaredDistance(OnTriangle(base, s0, t0), OnTriangle(c.other, s1, t1)), c.squared, 1e-5);
    }
}

TEST(Distance, TrianglesMatchSampledMinima)
{
    std::mt19937 random(8113);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    const auto vector = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
    // Coarser than for pairs of components, because three parameters are sampled: 496 triangle
    // points times 31 segment points per trial.
    const int steps = 30;
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        const CTriangle triangle(vector(), vector(), vector());
        const C3DVector origin = vector();
        // Every fourth segment runs parallel to the triangle's plane.
        const C3DVector direction =
            trial % 4 == 0 ? triangle.edge0 * 0.5f + triangle.edge1 * coordinate(random) : vector();
        float r = 0, s = 0, t = 0;
        const double squared = GetSquaredDistanceSegmentTriangle(origin, direction, triangle, r, s, t);
        EXPECT_TRUE(r >= 0 && r <= 1) << r;
        EXPECT_TRUE(InTriangle(s, t)) << s << ", " << t;
        EXPECT_NEAR(squared, SquaredDistance(origin + direction * r, OnTriangle(triangle, s, t)), 1e-4);
        // The indices i and k weigh the two edges and j runs along the segment. The limit i + k <=
        // steps keeps the samples inside the triangle: i = 20 and k = 10 is a point on the far
        // edge.
        double sampled = std::numeric_limits<double>::max();
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= steps; ++j)
                for (int k = 0; i + k <= steps; ++k)
                    sampled =
                        std::min(sampled, SquaredDistance(origin + direction * (float(j) / steps),
                                                          OnTriangle(triangle, float(i) / steps, float(k) / steps)));
        EXPECT_LE(squared, sampled + 1e-4);

        const CTriangle other(vector(), vector(), vector());
        float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
        const double between = GetSquaredDistanceTriangleTriangle(triangle, other, s0, t0, s1, t1);
        EXPECT_TRUE(InTriangle(s0, t0));
        EXPECT_TRUE(InTriangle(s1, t1));
        EXPECT_NEAR(between, SquaredDistance(OnTriangle(triangle, s0, t0), OnTriangle(other, s1, t1)), 1e-4);
        double sampledBetween = std::numeric_limits<double>::max();
        // Four nested parameters need a smaller grid: 13 x 14 / 2 = 91 points per triangle make
        // 8281 pairs.
        const int coarse = 12;
        for (int i = 0; i <= coarse; ++i)
            for (int j = 0; i + j <= coarse; ++j)
                for (int k = 0; k <= coarse; ++k)
                    for (int l = 0; k + l <= coarse; ++l)
                        sampledBetween = std::min(
                            sampledBetween, SquaredDistance(OnTriangle(triangle, float(i) / coarse, float(j) / coarse),
                                                            OnTriangle(other, float(k) / coarse, float(l) / coarse)));
        EXPECT_LE(between, sampledBetween + 1e-4);
    }
}

TEST(Distance, LineAndSegmentCrossingTests)
{
    // These are corners, unlike the origin and edges that CTriangle takes.
    const C3DVector v0(0, 0, 0), v1(2, 0, 0), v2(0, 2, 0);
    struct Case {
        const char* what;
        C3DVector p0, p1;
        std::uint32_t accept;
        bool line, segment;
    };
    const Case cases[] = {
        {"through the triangle", {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, 3, true, true},
        {"short of the triangle", {0.5f, 0.5f, 2}, {0.5f, 0.5f, 1}, 3, true, false},
        {"the back, front only", {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, 1, false, false},
        {"in the triangle's plane", {-1, 0.5f, 0}, {3, 0.5f, 0}, 3, false, false},
        {"beside the triangle", {3, 3, 1}, {3, 3, -1}, 3, false, false},
        {"through an edge", {1, 0, 1}, {1, 0, -1}, 3, true, true},
    };
    // The line test extends p0 to p1 without end, so a segment that stops at z = 1 still gives a
    // hit for the line. A crossing on the edge at (1, 0, 0) counts, while a path inside the
    // triangle's own plane does not. With accept at 1 the crossing from z = -1 up to z = 1 is
    // refused for line and segment alike, although it passes through the interior.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TestLineTriangle(c.p0, c.p1, v0, v1, v2, c.accept), c.line);
        EXPECT_EQ(TestSegmentTriangle(c.p0, c.p1, v0, v1, v2, c.accept), c.segment);
    }
}
