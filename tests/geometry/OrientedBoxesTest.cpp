#include "geometry/BoxTests.h"

#include "foundation/Matrix3.h"
#include "foundation/Quaternion.h"
#include "foundation/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

const float Eighth = std::numbers::pi_v<float> / 4;

// Whether the boxes' corners, projected on axis, leave a gap wider than margin (negative
// when they overlap by more than margin); axes of length 0 give no gap.
float Gap(const C3DVector& axis, const C3DVector (&cornersA)[8], const C3DVector (&cornersB)[8])
{
    if (axis.LengthSquared() < 1e-8f)
        return -1.0f;
    const C3DVector unit = Normalize(axis);
    float lowA = 1e30f, highA = -1e30f, lowB = 1e30f, highB = -1e30f;
    for (int i = 0; i < 8; ++i) {
        lowA = std::min(lowA, Dot(cornersA[i], unit));
        highA = std::max(highA, Dot(cornersA[i], unit));
        lowB = std::min(lowB, Dot(cornersB[i], unit));
        highB = std::max(highB, Dot(cornersB[i], unit));
    }
    return std::max(lowB - highA, lowA - highB);
}

void Corners(C3DVector (&out)[8], const C3DVector& centre, const C3DVector (&axes)[3], const float (&halves)[3])
{
    for (int i = 0; i < 8; ++i)
        out[i] = centre + axes[0] * (i & 1 ? halves[0] : -halves[0]) + axes[1] * (i & 2 ? halves[1] : -halves[1]) +
                 axes[2] * (i & 4 ? halves[2] : -halves[2]);
}

} // namespace

TEST(OrientedBoxes, FifteenAxesAgreeWithProjectedCorners)
{
    std::mt19937 random(8102);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.1f, 2.0f);
    int apart = 0, apartOnlyOnCrossAxes = 0;
    for (int i = 0; i < 4000; ++i) {
        const float a[3] = {size(random), size(random), size(random)};
        const float b[3] = {size(random), size(random), size(random)};
        const CMatrix3 rotation(CQuaternion(C3DVector(unit(random), unit(random), unit(random)), 3.0f * unit(random)));
        const C3DVector translation(4 * unit(random), 4 * unit(random), 4 * unit(random));

        const C3DVector axesA[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const C3DVector axesB[3] = {rotation.Column(0), rotation.Column(1), rotation.Column(2)};
        C3DVector cornersA[8], cornersB[8];
        Corners(cornersA, {}, axesA, a);
        Corners(cornersB, translation, axesB, b);
        float faceGap = -1e30f, gap = -1e30f;
        for (int k = 0; k < 3; ++k) {
            faceGap = std::max({faceGap, Gap(axesA[k], cornersA, cornersB), Gap(axesB[k], cornersA, cornersB)});
            for (int j = 0; j < 3; ++j)
                gap = std::max(gap, Gap(Cross(axesA[k], axesB[j]), cornersA, cornersB));
        }
        gap = std::max(gap, faceGap);
        // Near-touching pairs may round either way.
        if (std::fabs(gap) < 1e-3f)
            continue;
        ASSERT_EQ(TestBoxesSeparatingAxes(a, b, rotation, translation), gap < 0.0f) << i;
        apart += gap > 0.0f;
        apartOnlyOnCrossAxes += gap > 0.0f && faceGap < 0.0f;
    }
    EXPECT_GT(apart, 500);
    EXPECT_GT(apartOnlyOnCrossAxes, 10);
}

TEST(OrientedBoxes, TouchingBoxesOverlap)
{
    const float unitHalves[3] = {1, 1, 1};
    struct Case {
        C3DVector translation;
        bool overlap;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},       {{2, 0, 0}, true}, // faces touching
        {{2, -2, 2}, true},                         // corners touching
        {{2.001f, 0, 0}, false}, {{0, 0, -2.001f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestBoxesSeparatingAxes(unitHalves, unitHalves, CMatrix3(), c.translation), c.overlap);
}

TEST(OrientedBoxes, BoxesOfTwoNodes)
{
    const C3DVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const COrientedBox cube({}, x, y, z, 1, 1, 1);
    // Centred off its node, turned a quarter about z within it: still a cube of half 1.
    const COrientedBox offCentre({1, 0, 0}, y, x * -1.0f, z, 1, 1, 1);
    const CQuaternion none;
    const CQuaternion eighthAboutZ(z, Eighth);
    const CQuaternion quarterAboutZ(z, 2 * Eighth);
    struct Case {
        const char* what;
        C3DVector positionA;
        CQuaternion rotationA;
        float scaleA;
        COrientedBox boxA;
        C3DVector positionB;
        CQuaternion rotationB;
        float scaleB;
        bool overlap;
    };
    const Case cases[] = {
        {"identical", {5, 5, 5}, eighthAboutZ, 3, cube, {5, 5, 5}, eighthAboutZ, 3, true},
        {"far apart", {}, none, 1, cube, {50, 0, 0}, none, 1, false},
        {"a gap of one", {}, none, 1, cube, {3, 0, 0}, none, 1, false},
        {"B scaled to touch", {}, none, 1, cube, {3, 0, 0}, none, 2, true},
        {"B scaled short", {}, none, 1, cube, {3, 0, 0}, none, 1.5f, false},
        // A corner of B, turned an eighth, reaches 1 + sqrt(2) along x.
        {"B turned, reaching", {}, none, 1, cube, {2.3f, 0, 0}, eighthAboutZ, 1, true},
        {"B turned, short", {}, none, 1, cube, {2.5f, 0, 0}, eighthAboutZ, 1, false},
        // A's box spans y in [0, 4] in the world: its centre (1, 0, 0) scaled by 2, turned to +y.
        {"A turned and scaled, overlapping", {10, 0, 0}, quarterAboutZ, 2, offCentre, {10, 4.9f, 0}, none, 1, true},
        {"A turned and scaled, apart", {10, 0, 0}, quarterAboutZ, 2, offCentre, {10, 5.5f, 0}, none, 1, false},
        // A scale of 0 counts as 1.
        {"zero scale, apart", {}, none, 1, cube, {2.5f, 0, 0}, none, 0, false},
        {"zero scale, overlapping", {}, none, 1, cube, {1.9f, 0, 0}, none, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTransform nodeA(CTransform::Root, c.positionA, c.rotationA, c.scaleA);
        CTransform nodeB(CTransform::Root, c.positionB, c.rotationB, c.scaleB);
        EXPECT_EQ(TestOrientedBoxes(nodeA, c.boxA, nodeB, cube), c.overlap);
        EXPECT_EQ(TestOrientedBoxes(nodeB, cube, nodeA, c.boxA), c.overlap);
    }
}

TEST(OrientedBoxes, NodesBelowOtherNodes)
{
    // B's node sits below a turned, scaled and moved parent; its own turn undoes the
    // parent's and its scale halves the parent's 2, so its world box is a cube of half 1
    // at x = 10 - d on the x axis.
    const COrientedBox cube({}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, 1);
    CTransform nodeA(CTransform::Root, {}, {}, 1);
    CTransform parent(CTransform::Root, {10, 0, 0}, CQuaternion(C3DVector(0, 0, 1), Eighth), 2);
    const auto local = [](float d) { return C3DVector(-d, d, 0) * (std::numbers::sqrt2_v<float> / 4); };
    CTransform nodeB(&parent, local(5.1f), CQuaternion(C3DVector(0, 0, 1), -Eighth), 0.5f);
    EXPECT_FALSE(TestOrientedBoxes(nodeA, cube, nodeB, cube));
    nodeB.SetPosition(&parent, local(8.5f));
    EXPECT_TRUE(TestOrientedBoxes(nodeA, cube, nodeB, cube));
    nodeB.SetPosition(&parent, local(12.0f));
    EXPECT_TRUE(TestOrientedBoxes(nodeA, cube, nodeB, cube));
    nodeB.SetPosition(&parent, local(13.1f));
    EXPECT_FALSE(TestOrientedBoxes(nodeA, cube, nodeB, cube));
}
