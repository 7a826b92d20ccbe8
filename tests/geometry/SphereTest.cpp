/*
 * Runs the sphere tests over tables of hand-worked positions, chiefly around the boundary, where
 * touching does not count. The first table checks a point and a second sphere against one sphere.
 * The second sends each pair of points through the line crossing, the line test and the segment
 * test, so that the three answers can be compared.
 */
#include "geometry/SphereTests.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

TEST(Sphere, StrictPointAndSphereTests)
{
    const C3DVector c(1, 2, 3);
    // The point under test is also the centre of the second sphere: pointIn uses r1 alone, while
    // spheresMeet and overlap use both radii.
    struct Case {
        C3DVector other;
        float r1, r2;
        bool pointIn, spheresMeet;
        float overlap;
    };
    // Overlap is r1 + r2 less the distance between centres. In the last row the centres are 5
    // apart, so 2 + 1 - 5 = -2.
    const Case cases[] = {
        {{1, 2, 3}, 2, 1, true, true, 3},                                       // concentric
        {{1, 2, 4}, 2, 1, true, true, 2},    {{1, 2, 5}, 2, 1, false, true, 1}, // on the first sphere: outside it
        {{1, 2, 6}, 2, 1, false, false, 0},                                     // touching spheres do not meet
        {{4, 6, 3}, 2, 1, false, false, -2},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(IsPointInSphere(k.other, c, k.r1), k.pointIn);
        EXPECT_EQ(TestSphereSphere(c, k.r1, k.other, k.r2), k.spheresMeet);
        const CFloatResult overlap = GetSphereOverlap(c, k.r1, k.other, k.r2);
        EXPECT_FLOAT_EQ(overlap.value, k.overlap);
        // A depth of exactly 0 is not found, yet the value is still reported, even when negative.
        EXPECT_EQ(overlap.found, k.overlap > 0.0f);
    }
}

TEST(Sphere, LinesAndSegmentsAgainstASphere)
{
    const C3DVector c(0, 0, 0);
    // The first crossing is the one farther along the direction from a to b, so swapping the ends
    // swaps the two. Without a crossing both equal a.
    struct Case {
        const char* what;
        C3DVector a, b;
        bool found;
        C3DVector first, second;
        bool segment;
    };
    // Off centre by 1.2 in a sphere of radius 2, the half chord is sqrt(4 - 1.44) = 1.6.
    const Case cases[] = {
        {"through the centre", {-5, 0, 0}, {5, 0, 0}, true, {2, 0, 0}, {-2, 0, 0}, true},
        {"toward a first", {5, 0, 0}, {-5, 0, 0}, true, {-2, 0, 0}, {2, 0, 0}, true},
        {"off centre", {-5, 0, 1.2f}, {5, 0, 1.2f}, true, {1.6f, 0, 1.2f}, {-1.6f, 0, 1.2f}, true},
        {"the line, not the segment", {3, 0, 0}, {5, 0, 0}, true, {2, 0, 0}, {-2, 0, 0}, false},
        {"tangent", {-5, 2, 0}, {5, 2, 0}, false, {-5, 2, 0}, {-5, 2, 0}, false},
        {"beside", {-5, 3, 0}, {5, 3, 0}, false, {-5, 3, 0}, {-5, 3, 0}, false},
        {"two equal points inside", {1, 0, 0}, {1, 0, 0}, false, {1, 0, 0}, {1, 0, 0}, true},
        {"two equal points outside", {3, 0, 0}, {3, 0, 0}, false, {3, 0, 0}, {3, 0, 0}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const CSegmentResult crossing = IntersectLineSphere(k.a, k.b, c, 2);
        EXPECT_EQ(crossing.found, k.found);
        ExpectNear(crossing.first, k.first);
        ExpectNear(crossing.second, k.second);
        // A line of two equal points is that point, inside the sphere or not.
        EXPECT_EQ(TestLineSphere(k.a, k.b, c, 2), k.found || (k.a == k.b && k.segment));
        // A segment needs no crossing to pass: two equal points inside the sphere count.
        EXPECT_EQ(TestSegmentSphere(k.a, k.b, c, 2), k.segment);
    }
}
