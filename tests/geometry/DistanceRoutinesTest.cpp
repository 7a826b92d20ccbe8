/*
 * Checks routines that return plain, not squared, distances between lines, rays, segments, points
 * and triangles, and that write the nearest points' parameters through pointers. The Pairs table
 * joins each two-component routine to the kinds it handles, so the sampling and degenerate tests
 * can run one body over all of them. At turns the parameters back into points and Between measures
 * those, which ties a returned distance to its own parameters. Hand-worked cases fix exact values,
 * dense grids show that no sampled pair is nearer, and the last test holds a closest-points
 * function to the same answers.
 */
#include "geometry/unreached/DistanceRoutines.h"

#include "geometry/unreached/DistanceQueries.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

enum class Kind { Line, Ray, Segment };

using PairRoutine = double (*)(const CLinearComponent&, const CLinearComponent&, float*, float*);

// The kinds have to describe the routine beside them, because they set the range that is sampled.
// A segment entered as a ray would be sampled up to 8 instead of 1, and the grid would find nearer
// points that the routine may not return.
struct PairOfKinds {
    const char* name;
    Kind first, second;
    PairRoutine routine;
};

const PairOfKinds Pairs[] = {
    {"line-line", Kind::Line, Kind::Line, DistanceLineLine},
    {"line-ray", Kind::Line, Kind::Ray, DistanceLineRay},
    {"line-segment", Kind::Line, Kind::Segment, DistanceLineSegment},
    {"ray-ray", Kind::Ray, Kind::Ray, DistanceRayRay},
    {"ray-segment", Kind::Ray, Kind::Segment, DistanceRaySegment},
    {"segment-segment", Kind::Segment, Kind::Segment, DistanceSegmentSegment},
};

// The sampled parameter range of each kind: lines and rays beyond the test shapes' reach.
float Lowest(Kind kind) { return kind == Kind::Line ? -8.0f : 0.0f; }
// A segment ends at its full direction, u = 1; the 8 merely bounds the sampling of lines and rays,
// which have no end.
float Highest(Kind kind) { return kind == Kind::Segment ? 1.0f : 8.0f; }
bool InRange(Kind kind, float u) { return (kind == Kind::Line || u >= 0.0f) && (kind != Kind::Segment || u <= 1.0f); }

C3DVector At(const CLinearComponent& k, float u) { return k.origin + k.direction * u; }
C3DVector At(const CTriangle& tri, float s, float t) { return tri.origin + tri.edge0 * s + tri.edge1 * t; }
// The square root makes this comparable with the routines, which return distances; a tolerance
// therefore applies to a length here.
double Between(const C3DVector& p, const C3DVector& q) { return std::sqrt(double((p - q).LengthSquared())); }
// Accepts points on the three edges, with 1e-6 of room for rounding in s, t and their sum.
bool InTriangle(float s, float t) { return s >= -1e-6f && t >= -1e-6f && s + t <= 1 + 1e-6f; }

} // namespace

TEST(DistanceRoutines, NamedCasesOfTwoComponents)
{
    struct Case {
        const char* what;
        PairRoutine routine;
        CLinearComponent first, second;
        double distance;
        float u0, u1;
    };
    const Case cases[] = {
        {"crossing perpendicular segments",
         DistanceSegmentSegment,
         {{-1, 0, 0}, {2, 0, 0}},
         {{0, -1, 0}, {0, 4, 0}},
         0,
         0.5f,
         0.25f},
        // The first segment starts inside the second: u0 = 0 and u1 = -d / b.
        {"parallel overlapping segments",
         DistanceSegmentSegment,
         {{1, 1, 0}, {4, 0, 0}},
         {{0, 0, 0}, {2, 0, 0}},
         1,
         0,
         0.5f},
        {"a ray pointing away from a segment",
         DistanceRaySegment,
         {{0, 1, 0}, {0, 1, 0}},
         {{-1, 0, 0}, {4, 0, 0}},
         1,
         0,
         0.25f},
        // The unconstrained minimum lies beyond the segment's second end.
        // The unconstrained minimum lies beyond the segment's second end: u1 = 1, and u0 the
        // ray point nearest to that end (0 when d + b >= 0).
        {"a minimum beyond the segment's end",
         DistanceRaySegment,
         {{3, -1, 1}, {0, 1, 0}},
         {{0, 0, 0}, {1, 0, 0}},
         std::sqrt(5.0),
         1,
         1},
        {"a minimum beyond the segment's end and behind the ray",
         DistanceRaySegment,
         {{3, -1, 0}, {1, 1, 0}},
         {{0, 0, 0}, {1, 0, 0}},
         std::sqrt(5.0),
         0,
         1},
        {"skew lines", DistanceLineLine, {{0, 0, 0}, {1, 0, 0}}, {{5, 7, 3}, {0, 2, 0}}, 3, 5, -3.5f},
        {"a line and a ray behind its origin",
         DistanceLineRay,
         {{0, 0, 0}, {1, 0, 0}},
         {{2, 3, 1}, {0, 1, 0}},
         std::sqrt(10.0),
         2,
         0},
        {"a line and a segment past its end",
         DistanceLineSegment,
         {{0, 0, 0}, {0, 0, 2}},
         {{0, -3, 0}, {0, 1, 0}},
         2,
         0,
         1},
        {"rays in opposite directions",
         DistanceRayRay,
         {{0, 0, 0}, {1, 0, 0}},
         {{-2, 1, 0}, {-1, 0, 0}},
         std::sqrt(5.0),
         0,
         0},
    };
    // In the first case the parameters 0.5 and 0.25 both lead to the origin: -1 + 2 x 0.5 = 0 and
    // -1 + 4 x 0.25 = 0. With the minimum behind the ray, the segment's end (1, 0, 0) projects
    // onto the ray at -1 / 2, so u0 is held at 0 and the distance is the square root of 4 + 1.
    for (const Case& c : cases) {
        // Neither value is expected in any row, so an output that is not written shows up as a
        // failure.
        float u0 = -9, u1 = -9;
        EXPECT_NEAR(c.routine(c.first, c.second, &u0, &u1), c.distance, 1e-6) << c.what;
        EXPECT_NEAR(u0, c.u0, 1e-6f) << c.what;
        EXPECT_NEAR(u1, c.u1, 1e-6f) << c.what;
    }
}

TEST(DistanceRoutines, NamedCasesOfTriangles)
{
    const CTriangle triangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    struct PointCase {
        const char* what;
        C3DVector point;
        double distance;
        float s, t;
    };
    const PointCase points[] = {
        {"above the interior", {0.5f, 0.5f, 3}, 3, 0.25f, 0.25f},
        {"beyond the far edge", {2, 2, 0}, std::sqrt(2.0), 0.5f, 0.5f},
        {"beyond a corner", {-1, -1, 0}, std::sqrt(2.0), 0, 0},
        {"beside edge 1", {-1, 1, 0}, 1, 0, 0.5f},
    };
    // Each row falls in a different region of the triangle: inside, past the far edge, past the
    // origin's corner and past edge 1. From (2, 2, 0) the nearest point is (1, 1, 0), half of each
    // edge, at the square root of 2.
    for (const PointCase& c : points) {
        float s = -9, t = -9;
        EXPECT_NEAR(DistancePointTriangle(c.point, triangle, &s, &t), c.distance, 1e-6) << c.what;
        EXPECT_NEAR(s, c.s, 1e-6f) << c.what;
        EXPECT_NEAR(t, c.t, 1e-6f) << c.what;
    }

    struct SegmentCase {
        const char* what;
        CLinearComponent segment;
        double distance;
        float r, s, t;
    };
    const SegmentCase segments[] = {
        // Both ends are 2 above the interior: r = 0 comes before r = 1.
        {"parallel above the interior", {{0.2f, 0.2f, 2}, {0.5f, 0, 0}}, 2, 0, 0.1f, 0.1f},
        {"piercing the triangle", {{0.5f, 0.5f, -1}, {0, 0, 4}}, 0, 0.25f, 0.25f, 0.25f},
        {"ending short of the triangle", {{0.5f, 0.5f, 3}, {0, 0, -1}}, 2, 1, 0.25f, 0.25f},
        // In the plane beside edge 1: the first rule of the parallel segments fixes the pair.
        {"parallel beside edge 1", {{-1, 0.5f, 0}, {0, 1, 0}}, 1, 0, 0, 0.25f},
    };
    // The parallel rows have many equally near pairs, so r, s and t pin the choice among them as
    // well as the distance. The piercing segment meets z = 0 at -1 + 4r = 0, hence r = 0.25.
    for (const SegmentCase& c : segments) {
        float r = -9, s = -9, t = -9;
        EXPECT_NEAR(DistanceSegmentTriangle(c.segment, triangle, &r, &s, &t), c.distance, 1e-6) << c.what;
        EXPECT_NEAR(r, c.r, 1e-6f) << c.what;
        EXPECT_NEAR(s, c.s, 1e-6f) << c.what;
        EXPECT_NEAR(t, c.t, 1e-6f) << c.what;
    }
}

TEST(DistanceRoutines, PairsMatchDenseSampling)
{
    std::mt19937 random(4471);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    const auto vector = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
    // A line is sampled every 16 / 200 = 0.08, a ray every 0.04 and a segment every 0.005, with
    // 201 x 201 pairs in a trial.
    const int steps = 200;
    for (const PairOfKinds& pair : Pairs)
        for (int trial = 0; trial < 40; ++trial) {
            // Names the pair and the trial in a failure message, as one loop body serves every
            // routine.
            SCOPED_TRACE(testing::Message() << pair.name << " " << trial);
            const CLinearComponent k0{vector(), vector()};
            // Every fourth pair runs parallel, every other of those in the opposite direction.
            const CLinearComponent k1{vector(),
                                      trial % 4 == 0 ? k0.direction * (trial % 8 == 0 ? 1.5f : -0.5f) : vector()};
            float u0 = 0, u1 = 0;
            const double distance = pair.routine(k0, k1, &u0, &u1);
            EXPECT_TRUE(InRange(pair.first, u0)) << u0;
            EXPECT_TRUE(InRange(pair.second, u1)) << u1;
            // Ensures that the distance is reached by the returned points; the grid alone could
            // not catch a value that is too small.
            EXPECT_NEAR(distance, Between(At(k0, u0), At(k1, u1)), 1e-5);
            double sampled = std::numeric_limits<double>::max();
            for (int i = 0; i <= steps; ++i)
                for (int j = 0; j <= steps; ++j) {
                    // The float range is multiplied by i before the division, so nothing is cut to
                    // an integer, and i = steps gives the exact end of the range.
                    const float v0 = Lowest(pair.first) + (Highest(pair.first) - Lowest(pair.first)) * i / steps;
                    const float v1 = Lowest(pair.second) + (Highest(pair.second) - Lowest(pair.second)) * j / steps;
                    sampled = std::min(sampled, Between(At(k0, v0), At(k1, v1)));
                }
            // Only an upper bound: a grid can miss the true minimum, so a correct distance may
            // well be smaller than the best sample.
            EXPECT_LE(distance, sampled + 1e-4);
        }
}

TEST(DistanceRoutines, TrianglesMatchDenseSampling)
{
    std::mt19937 random(9127);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    const auto vector = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
    // The grid has 41 x 42 / 2 = 861 points in the triangle, each compared with the point and with
    // 41 points of the segment.
    const int steps = 40;
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        const CTriangle triangle(vector(), vector(), vector());
        // Doubling spreads the points over -2 to 2 in each coordinate, wider than the triangle's
        // origin, so more of them fall outside it.
        const C3DVector point = vector() * 2.0f;
        float s = 0, t = 0;
        const double toPoint = DistancePointTriangle(point, triangle, &s, &t);
        EXPECT_TRUE(InTriangle(s, t)) << s << ", " << t;
        EXPECT_NEAR(toPoint, Between(point, At(triangle, s, t)), 1e-5);

        // Every fourth segment runs parallel to the triangle's plane.
        const CLinearComponent segment{
            vector(), trial % 4 == 0 ? triangle.edge0 * 0.5f + triangle.edge1 * coordinate(random) : vector()};
        float r = 0;
        // Overwrites s and t, so the checks on the point's result have to come before this call.
        const double toSegment = DistanceSegmentTriangle(segment, triangle, &r, &s, &t);
        EXPECT_TRUE(r >= 0 && r <= 1) << r;
        EXPECT_TRUE(InTriangle(s, t)) << s << ", " << t;
        EXPECT_NEAR(toSegment, Between(At(segment, r), At(triangle, s, t)), 1e-5);

        double nearestPoint = std::numeric_limits<double>::max();
        double nearestSegment = std::numeric_limits<double>::max();
        for (int i = 0; i <= steps; ++i)
            for (int k = 0; i + k <= steps; ++k) {
                // One triangle sample serves both minima. The limit i + k <= steps keeps it inside
                // the triangle, with equality on the far edge.
                const C3DVector q = At(triangle, float(i) / steps, float(k) / steps);
                nearestPoint = std::min(nearestPoint, Between(point, q));
                for (int j = 0; j <= steps; ++j)
                    nearestSegment = std::min(nearestSegment, Between(At(segment, float(j) / steps), q));
            }
        EXPECT_LE(toPoint, nearestPoint + 1e-5);
        EXPECT_LE(toSegment, nearestSegment + 1e-5);
    }
}

TEST(DistanceRoutines, DegenerateInputsGiveFiniteResults)
{
    const C3DVector zero;
    // A zero direction turns the component into the single point (0, 0, 3), whatever kind the
    // routine takes it for.
    const CLinearComponent point{{0, 0, 3}, zero};
    // Its nearest point to the other component is (0, 0, 0) at u = 0.5, inside the range of a
    // line, a ray and a segment. That is why all six routines can share the same expected values.
    const CLinearComponent axis{{-1, 0, 0}, {2, 0, 0}};
    for (const PairOfKinds& pair : Pairs) {
        float u0 = -9, u1 = -9;
        // A point against a segment or a longer component: the component's nearest point.
        EXPECT_NEAR(pair.routine(point, axis, &u0, &u1), 3, 1e-6) << pair.name;
        // With no direction every parameter names the same point, and 0 is the value the routines
        // have to report.
        EXPECT_EQ(u0, 0) << pair.name;
        EXPECT_NEAR(u1, 0.5f, 1e-6f) << pair.name;
        // The same pair with its arguments swapped, so that a zero direction is met on either
        // side.
        EXPECT_NEAR(pair.routine(axis, point, &u0, &u1), 3, 1e-6) << pair.name;
        EXPECT_NEAR(u0, 0.5f, 1e-6f) << pair.name;
        EXPECT_EQ(u1, 0) << pair.name;
        EXPECT_NEAR(pair.routine(point, point, &u0, &u1), 0, 1e-6) << pair.name;
    }

    // Parallel edges: the triangle is the segment from (0, 0, 0) to (2, 0, 0).
    const CTriangle flats[] = {
        CTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}),
        CTriangle({0, 0, 0}, {2, 0, 0}, zero),
        CTriangle({1, 0, 0}, zero, zero),
    };
    // The first two triangles collapse to a segment along x and the third to the point (1, 0, 0).
    // All three contain x = 1, so the point (1, 2, 0) is 2 away and the segment at y = 1 is 1 away
    // in every pass.
    for (const CTriangle& flat : flats) {
        float r = -9, s = -9, t = -9;
        const double toPoint = DistancePointTriangle({1, 2, 0}, flat, &s, &t);
        EXPECT_TRUE(std::isfinite(toPoint));
        // Different s and t can name the same point of a flat triangle, so the rebuilt point is
        // compared and not the parameters.
        EXPECT_NEAR(toPoint, Between({1, 2, 0}, At(flat, s, t)), 1e-6);
        EXPECT_NEAR(toPoint, 2, 1e-6);
        const double toSegment = DistanceSegmentTriangle({{1, 1, -1}, {0, 0, 2}}, flat, &r, &s, &t);
        EXPECT_NEAR(toSegment, 1, 1e-6);
        EXPECT_NEAR(toSegment, Between(At(CLinearComponent{{1, 1, -1}, {0, 0, 2}}, r), At(flat, s, t)), 1e-6);
        // Here the distance depends on the triangle: 3 to the first two, which contain the origin,
        // but the square root of 10 to the single point. The check shared by all is that the
        // result is finite.
        const double toDot = DistanceSegmentTriangle(point, flat, &r, &s, &t);
        EXPECT_TRUE(std::isfinite(toDot));
    }
}

TEST(DistanceRoutines, ClosestPointsOfASegmentAndATriangleComeFromTheSegmentTriangleDistance)
{
    struct Case {
        const char* what;
        C3DVector p0, p1;
    };
    const Case cases[] = {
        {"above the far corner", {3, 3, 1}, {3, 3, 5}},
        {"piercing", {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}},
        {"parallel above", {0.2f, 0.2f, 2}, {0.7f, 0.2f, 2}},
        {"beside an edge", {-1, -1, 1}, {-1, 3, -1}},
    };
    // Corners this time. They are turned into an origin and two edges for the distance routine.
    const C3DVector a{0, 0, 0}, b{2, 0, 0}, c{0, 2, 0};
    // The rows cover a nearest point at the segment's start, a crossing, a tie and one in the
    // middle. Beside the edge, r = 0.5 gives (-1, 1, 0), which is 1 away from (0, 1, 0).
    for (const Case& k : cases) {
        C3DVector onSegment, onTriangle;
        GetClosestPointsSegmentTriangle(onSegment, onTriangle, k.p0, k.p1, a, b, c);
        float r = 0, s = 0, t = 0;
        // The second end becomes a direction by subtraction, so that r = 1 reaches p1 and r can be
        // applied to p1 - p0 below.
        DistanceSegmentTriangle({k.p0, k.p1 - k.p0}, CTriangle(a, b - a, c - a), &r, &s, &t);
        // Comparing points and not only their distance means that both functions have to settle
        // ties alike: in the parallel row every point of the segment is 2 above the triangle.
        ExpectNear(onSegment, k.p0 + (k.p1 - k.p0) * r);
        ExpectNear(onTriangle, a + (b - a) * s + (c - a) * t);
    }
}
