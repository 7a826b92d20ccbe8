// One transform expressed in the frame of another, against the transform hierarchy's own
// queries.

#include "geometry/RelativeTransform.h"

#include "foundation/Matrix3.h"
#include "foundation/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Absolute bound for matrix entries. The position check widens it to 0.02, and the scale check
// multiplies it by the expected scale.
constexpr float Tolerance = 2e-4f;

// Position and scale must match exactly. Only the nine rotation entries may differ by rounding.
void ExpectIdentity(const CRelativeTransform& out)
{
    EXPECT_EQ(out.position, C3DVector(0, 0, 0));
    EXPECT_EQ(out.scale, 1.0f);
    const CMatrix3 identity;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(out.rotation.m[i], identity.m[i], Tolerance) << i;
}

// The factor multiplies b before the comparison, so passing a scale checks a matrix that carries
// that scale, and passing 1 checks a pure rotation.
void ExpectMatrix(const CMatrix3& a, const CMatrix3& b, float factor)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a.m[i], b.m[i] * factor, Tolerance) << i;
}

// The order in which the three arguments are drawn is unspecified in C++, so the same seed can
// give other angles on another compiler. The checks must therefore hold for any draw.
CQuaternion RandomRotation(std::mt19937& random)
{
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f);
    return CQuaternion(angle(random), angle(random), angle(random));
}

// Braces evaluate from left to right, so x, y and z are drawn in that order.
C3DVector RandomPosition(std::mt19937& random)
{
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    return {coordinate(random), coordinate(random), coordinate(random)};
}

// Staying well above 0 matters because a's world scale ends up as a divisor.
float RandomScale(std::mt19937& random) { return std::uniform_real_distribution<float>(0.25f, 4.0f)(random); }

TEST(RelativeTransformTest, ATransformSeenFromItselfIsTheIdentity)
{
    CTransform parent(CTransform::Root, {3, -2, 7}, CQuaternion(0.3f, 1.1f, -0.4f), 2.5f);
    CTransform node(&parent, {1, 2, 3}, CQuaternion(-0.7f, 0.2f, 0.9f), 0.5f);
    for (int mode : {RelativeRotationOnly, RelativeFull}) {
        CRelativeTransform out;
        // A leftover value that the call has to overwrite with 1.
        out.scale = 9.0f;
        EXPECT_EQ(&ComputeRelativeTransform(out, node, node, mode), &out);
        ExpectIdentity(out);
    }
    // Any other mode leaves the initial value, whatever the two transforms.
    for (int mode : {0, 1, 3, 6, 8}) {
        CRelativeTransform out;
        // The leftover position must come back as zero, so an unknown mode still resets the
        // result.
        out.position = {5, 5, 5};
        ExpectIdentity(ComputeRelativeTransform(out, parent, node, mode));
    }
}

TEST(RelativeTransformTest, BInTheFrameOfAMatchesTheHierarchysOwnQueries)
{
    std::mt19937 random(20261216);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Each node gets a parent of its own, so the path from b to a runs through four different
        // transforms and meets only at the root.
        CTransform aParent(CTransform::Root, RandomPosition(random), RandomRotation(random), RandomScale(random));
        CTransform a(&aParent, RandomPosition(random), RandomRotation(random), RandomScale(random));
        CTransform bParent(CTransform::Root, RandomPosition(random), RandomRotation(random), RandomScale(random));
        CTransform b(&bParent, RandomPosition(random), RandomRotation(random), RandomScale(random));
        // The world values are stale until the computation brings them up to date.
        ASSERT_FALSE(a.IsWorldValid());

        CRelativeTransform full;
        ComputeRelativeTransform(full, a, b, RelativeFull);
        const C3DVector position = b.GetPosition(&a);
        // Dividing by a's world scale, which can be as small as 0.25 * 0.25 = 0.0625, magnifies
        // rounding in the distance, hence the wider bound.
        EXPECT_NEAR(full.position.x, position.x, Tolerance * 100);
        EXPECT_NEAR(full.position.y, position.y, Tolerance * 100);
        EXPECT_NEAR(full.position.z, position.z, Tolerance * 100);
        const float scale = b.GetScale(&a);
        EXPECT_NEAR(full.scale, scale, Tolerance * scale);
        const CMatrix3 rotation(b.GetRotation(&a));
        // In full mode the matrix itself carries the relative scale, in addition to the separate
        // scale field.
        ExpectMatrix(full.rotation, rotation, scale);

        CRelativeTransform turned;
        ComputeRelativeTransform(turned, a, b, RelativeRotationOnly);
        ExpectMatrix(turned.rotation, rotation, 1.0f);
        // Although b lies elsewhere and has another size, this mode reports neither.
        EXPECT_EQ(turned.position, C3DVector(0, 0, 0));
        EXPECT_EQ(turned.scale, 1.0f);
    }
}

} // namespace
