/*
 * Checks closest points, distances and crossings of lines, segments and planes, mostly against
 * values worked out by hand. Tables of cases set the variants side by side, so the differences
 * between line and segment, or between a plane given by a point and one given by an equation, show
 * in neighbouring rows. Equal points, zero directions and parallel lines have fixed answers too.
 * The routine for two segments is also compared with dense sampling on random input.
 */
#include "geometry/LineTests.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

TEST(Line, ClosestPointsOnLinesSegmentsAndPlanes)
{
    const C3DVector a(0, 0, 0), b(2, 0, 0);
    struct Case {
        const char* what;
        C3DVector got, expected;
    };
    // Lines run on past their points, segments stop at them. A plane is n . p = d, and n need not
    // have length 1: for n = (0, 0, 2), d = 4 and p = (1, 2, 7) the step back is (14 - 4) / 4 =
    // 2.5 times n, which takes z from 7 to 2. A zero normal gives back p.
    const Case cases[] = {
        {"line, foot inside", GetClosestPointOnLine({1, 1, 3}, a, b), {1, 0, 0}},
        {"line, foot beyond b", GetClosestPointOnLine({5, -1, 0}, a, b), {5, 0, 0}},
        {"line of two equal points", GetClosestPointOnLine({5, -1, 0}, b, b), b},
        {"line by direction", GetClosestPointOnLineDir({0, 0, 1}, {0, 0, 2}, {1, 1, 3}), {0, 0, 3}},
        {"line by zero direction", GetClosestPointOnLineDir({0, 0, 1}, {}, {1, 1, 3}), {0, 0, 1}},
        {"segment, inside", GetClosestPointOnSegment({1.5f, 2, 0}, a, b), {1.5f, 0, 0}},
        {"segment, before a", GetClosestPointOnSegment({-3, 2, 0}, a, b), a},
        {"segment, beyond b", GetClosestPointOnSegment({3, 2, 0}, a, b), b},
        {"segment of zero length", GetClosestPointOnSegment({3, 2, 0}, b, b), b},
        {"plane z = 2, long normal", GetClosestPointOnPlane({1, 2, 7}, {0, 0, 2}, 4), {1, 2, 2}},
        {"plane x + y = 2", GetClosestPointOnPlane({0, 0, 5}, {1, 1, 0}, 2), {1, 1, 5}},
        {"plane y = 2", GetClosestPointOnPlane({4, -1, 1}, {0, 3, 0}, 6), {4, 2, 1}},
        {"plane of zero normal", GetClosestPointOnPlane({4, -1, 1}, {}, 6), {4, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNear(c.got, c.expected);
    }
}

TEST(Line, PointDistances)
{
    const C3DVector a(0, 0, 0), b(2, 0, 0);
    struct Case {
        C3DVector p, a, b;
        float line, segment;
    };
    // The foot of (5, 4, 0) is 3 past b, so the line is 4 away but the segment sqrt(9 + 16) = 5.
    const Case cases[] = {
        {{1, 3, 4}, a, b, 5, 5},
        {{5, 4, 0}, a, b, 4, 5},
        // Two equal points: the distance to the point.
        {{0, 3, 4}, a, a, 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GetPointLineDistance(c.p, c.a, c.b), c.line);
        EXPECT_FLOAT_EQ(GetPointLineDistanceSquared(c.p, c.a, c.b), c.line * c.line);
        EXPECT_FLOAT_EQ(GetPointSegmentDistance(c.p, c.a, c.b), c.segment);
        EXPECT_FLOAT_EQ(GetPointSegmentDistanceSquared(c.p, c.a, c.b), c.segment * c.segment);
    }
}

TEST(Line, ClosestPointsOfTwoLines)
{
    struct Case {
        const char* what;
        C3DVector a0, a1, b0, b1;
        C3DVector onA, onB;
    };
    // Where no single pair of feet exists, both outputs are zero. In the parallel case that is not
    // even a point of the second line, y = 1, so a caller has to recognise such lines itself.
    const Case cases[] = {
        {"crossing", {-1, 0, 0}, {3, 0, 0}, {1, -2, 0}, {1, 5, 0}, {1, 0, 0}, {1, 0, 0}},
        {"skew", {-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, {0, 0, 0}, {0, 0, 2}},
        {"skew, feet outside the given points", {0, 0, 0}, {1, 0, 0}, {4, 1, -1}, {4, 2, -1}, {4, 0, 0}, {4, 0, -1}},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 1, 0}, {0, 0, 0}, {0, 0, 0}},
        {"one line of equal points", {0, 0, 0}, {1, 0, 0}, {2, 2, 2}, {2, 2, 2}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C3DVector onA, onB;
        GetClosestPointsOfLines(onA, onB, c.a0, c.a1, c.b0, c.b1);
        ExpectNear(onA, c.onA);
        ExpectNear(onB, c.onB);
    }
}

TEST(Line, ClosestPointsOfTwoSegments)
{
    // Unit directions along (1, 0, 4) round to a dot product above 1, which takes the
    // parallel branch; along the x axis the product is exactly 1.
    const C3DVector slope(1, 0, 4);
    // The rounded cases below rest on this: with a product of 1 or less they would not test the
    // branch they are meant for.
    ASSERT_GT(Dot(Normalize(slope), Normalize(slope)), 1.0f);
    struct Case {
        const char* what;
        C3DVector a0, a1, b0, b1;
        C3DVector onA, onB;
    };
    // In the exactly parallel overlap, (2, 0, 0) and (1, 1, 0) are both 1 away from the other
    // segment, and the first one tried wins. The rounded branch takes the middle of the common
    // stretch instead: 0 to 2 and 1 to 3 share 1 to 2, hence slope * 1.5. Rounded segments that
    // lie apart give the ends facing each other.
    const Case cases[] = {
        {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}},
        {"skew, feet inside", {-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 1}, {0, 0, 0}, {0, 0, 1}},
        {"feet beyond both", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, -2, 0}, {1, 0, 0}, {3, -1, 0}},
        {"foot beyond one: an end against the other",
         {0, 0, 0},
         {1, 0, 0},
         {3, -1, 1},
         {3, 1, 1},
         {1, 0, 0},
         {3, 0, 1}},
        {"a point and a segment", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {1, 0, 0}},
        {"a segment and a point", {0, 0, 0}, {4, 0, 0}, {5, 1, 0}, {5, 1, 0}, {4, 0, 0}, {5, 1, 0}},
        {"two points", {0, 0, 0}, {0, 0, 0}, {5, 1, 0}, {5, 1, 0}, {0, 0, 0}, {5, 1, 0}},
        // Exactly parallel: all four ends are candidates, the first strictly nearest wins.
        {"exactly parallel, overlapping", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, {2, 0, 0}, {2, 1, 0}},
        {"exactly parallel, apart", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {5, 1, 0}, {1, 0, 0}, {3, 1, 0}},
        {"rounded parallel, partial overlap", {}, slope * 2, slope, slope * 3, slope * 1.5f, slope * 1.5f},
        {"rounded parallel, opposite ways", {}, slope * 2, slope * 3, slope, slope * 1.5f, slope * 1.5f},
        {"rounded parallel, apart", {}, slope, slope * 2, slope * 3, slope, slope * 2},
        {"rounded parallel, one inside the other", {}, slope * 4, slope, slope * 2, slope * 1.5f, slope * 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C3DVector onA, onB;
        GetClosestPointsOfSegments(onA, onB, c.a0, c.a1, c.b0, c.b1);
        ExpectNear(onA, c.onA, 1e-5f);
        ExpectNear(onB, c.onB, 1e-5f);
    }
}

TEST(Line, ClosestPointsOfSegmentsMatchSampling)
{
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(8104);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    const auto point = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
    constexpr int Steps = 200;
    for (int i = 0; i < 60; ++i) {
        const C3DVector a0 = point(), a1 = point(), b0 = point(), b1 = point();
        C3DVector onA, onB;
        GetClosestPointsOfSegments(onA, onB, a0, a1, b0, b1);
        // Without these two checks, points off their segments could pass the last one with too
        // short a distance.
        ASSERT_LT(GetPointSegmentDistance(onA, a0, a1), 1e-5f);
        ASSERT_LT(GetPointSegmentDistance(onB, b0, b1), 1e-5f);
        float sampled = (b0 - a0).Length();
        // Measures 201 points of the first segment against the whole second one. No sample can be
        // nearer than the true minimum, so the result may exceed the best sample only by rounding.
        for (int k = 0; k <= Steps; ++k) {
            const C3DVector x = a0 + (a1 - a0) * (float(k) / Steps);
            sampled = std::min(sampled, GetPointSegmentDistance(x, b0, b1));
        }
        ASSERT_LE((onB - onA).Length(), sampled + 1e-5f);
    }
}

TEST(Line, CrossingsOfPlanes)
{
    const C3DVector up(0, 0, 1);
    const C3DVector onPlane(0, 0, 2);
    const C3DVector p0(1, 1, 0), p1(1, 1, 1);
    // At a shallow angle: n . dir is about 0.0005.
    const C3DVector shallow = p0 + C3DVector(1, 0, 0.0005f);
    struct Case {
        const char* what;
        CPointResult got;
        C3DVector point;
        bool found;
    };
    // Without a crossing the first point comes back with found false. The shallow line rises
    // 0.0005 for each unit of x and meets z = 0.001 at t = 2, so x = 1 + 2 = 3; the equation form
    // takes the same line as parallel. A segment crosses only with its ends strictly on opposite
    // sides, so touching the plane with one end does not count.
    const Case cases[] = {
        {"line, beyond its points", IntersectLinePlane(p0, p1, up, onPlane), {1, 1, 2}, true},
        {"line, long normal", IntersectLinePlane(p0, p1, up * 5, onPlane), {1, 1, 2}, true},
        {"line, parallel", IntersectLinePlane(p0, {3, 1, 0}, up, onPlane), p0, false},
        {"line, shallow: only exact zero is parallel",
         IntersectLinePlane(p0, shallow, up, {0, 0, 0.001f}),
         {3, 1, 0.001f},
         true},
        {"equation, beyond its points", IntersectLinePlaneEq(p0, p1, up, 2), {1, 1, 2}, true},
        {"equation, shallow counts as parallel", IntersectLinePlaneEq(p0, shallow, up, 0.001f), p0, false},
        {"equation, parallel", IntersectLinePlaneEq(p0, {3, 1, 0}, up, 2), p0, false},
        {"segment, crossing", IntersectSegmentPlane(p0, {1, 1, 4}, up, onPlane), {1, 1, 2}, true},
        {"segment, same side", IntersectSegmentPlane(p0, p1, up, onPlane), p0, false},
        {"segment, starts on the plane", IntersectSegmentPlane(onPlane, {1, 1, 4}, up, onPlane), onPlane, false},
        {"segment, ends on the plane", IntersectSegmentPlane(p0, {1, 1, 2}, up, onPlane), p0, false},
        {"segment equation, crossing", IntersectSegmentPlaneEq({1, 1, 4}, p0, up, 2), {1, 1, 2}, true},
        {"segment equation, same side", IntersectSegmentPlaneEq(p0, p1, up, 2), p0, false},
        {"segment equation, ends on the plane", IntersectSegmentPlaneEq(p0, {1, 1, 2}, up, 2), p0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got.found, c.found);
        ExpectNear(c.got.point, c.point);
    }
}
