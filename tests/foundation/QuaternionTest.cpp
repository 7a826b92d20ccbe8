/*
 * Checks quaternion construction, rotation, products, matrix conversion, interpolation and the
 * exponential pair against hand-worked values, the 3x3 matrix and glm. Since q and -q are the same
 * rotation, the tests compare signs strictly where the sign is part of the result and loosely
 * where a conversion may lose it. Components are written x, y, z, w throughout.
 */
#include "foundation/Quaternion.h"

#include "foundation/Matrix3.h"
#include "foundation/MathExpect.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

CQuaternion Negated(const CQuaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }

} // namespace

TEST(Quaternion, AxisAngleNeedsNoUnitAxis)
{
    // A zero axis has no direction to normalise; the result must be the default quaternion, not a
    // division by zero.
    EXPECT_EQ(CQuaternion(C3DVector(0, 0, 0), 1.3f), CQuaternion());
    // A quaternion stores the half angle: a quarter turn gives sin(pi/4) in z and cos(pi/4) in w,
    // and the axis length of 2 must not scale them.
    const float h = std::sin(Pi / 4);
    ExpectNear(CQuaternion(C3DVector(0, 0, 2), Pi / 2), CQuaternion(0, 0, h, std::cos(Pi / 4)));
}

TEST(Quaternion, RotatesRightHanded)
{
    const CQuaternion q(C3DVector(0, 0, 1), Pi / 2);
    ExpectNear(RotateVector(q, C3DVector(1, 0, 0)), C3DVector(0, 1, 0));
    ExpectNear(InverseRotateVector(q, C3DVector(1, 0, 0)), C3DVector(0, -1, 0));
}

TEST(Quaternion, ProductAppliesTheRightOperandFirst)
{
    const CQuaternion aboutX(C3DVector(1, 0, 0), Pi / 2);
    const CQuaternion aboutZ(C3DVector(0, 0, 1), Pi / 2);
    // This vector tells the two orders apart: x first takes it to (0, 0, 1), which the z turn
    // leaves alone, while z first would end at (-1, 0, 0).
    const C3DVector v(0, 1, 0);
    ExpectNear(RotateVector(aboutZ * aboutX, v), RotateVector(aboutZ, RotateVector(aboutX, v)));
    ExpectNear(aboutZ.ConjugateMultiply(aboutX), aboutZ.Conjugate() * aboutX);
    // The Euler constructor is z after y after x.
    const CQuaternion euler(0.3f, -0.7f, 1.1f);
    const CQuaternion composed = CQuaternion(C3DVector(0, 0, 1), 1.1f) * CQuaternion(C3DVector(0, 1, 0), -0.7f) *
                                 CQuaternion(C3DVector(1, 0, 0), 0.3f);
    ExpectNear(euler, composed);
}

TEST(Quaternion, AgreesWithMatrixAndReference)
{
    struct Case {
        C3DVector axis;
        float angle;
    };
    // Angles near a half turn leave w close to 0 (about 0.12 at 2.9), where a conversion that
    // divides by w would lose precision.
    const Case cases[] = {
        {{0, 0, 1}, Pi / 2}, {{1, 2, 3}, 0.4f},  {{-1, 0.5f, 0}, 2.9f},
        {{0, 1, 0}, Pi},     {{1, 1, 0}, -3.1f}, {{0.2f, -1, 0.1f}, 3.0f},
    };
    const C3DVector v(0.3f, -1.2f, 2.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const CQuaternion q(c.axis, c.angle);
        const CMatrix3 m(c.axis, c.angle);
        C3DVector viaMatrix;
        m.TransformVector(viaMatrix, v);
        ExpectNear(RotateVector(q, v), viaMatrix, 1e-5f);
        ExpectNear(CMatrix3(q).Column(0), m.Column(0), 1e-5f);
        // A matrix is the same for q and -q, so the sign cannot be recovered from it.
        ExpectSameRotation(CQuaternion(m), q, 1e-5f);

        // glm's angleAxis expects a unit axis, unlike the constructor under test.
        const glm::vec3 axis = glm::normalize(glm::vec3(c.axis.x, c.axis.y, c.axis.z));
        const glm::quat reference = glm::angleAxis(c.angle, axis);
        ExpectNear(q, CQuaternion(reference.x, reference.y, reference.z, reference.w), 1e-6f);
        const glm::vec3 rotated = reference * glm::vec3(v.x, v.y, v.z);
        ExpectNear(RotateVector(q, v), C3DVector(rotated.x, rotated.y, rotated.z), 1e-5f);
    }
}

TEST(Quaternion, ConvertsByTheLargestDiagonal)
{
    struct Case {
        CMatrix3 m;
        CQuaternion expected;
    };
    const float h = std::sqrt(0.5f);
    // Each matrix is a half turn with trace -1, so w is 0 and the largest diagonal element has to
    // choose the component to start from. In the tied row, x = sqrt(1 + 0 - 0 + 1) / 2 = 0.7071.
    const Case cases[] = {
        {CMatrix3(-1, 0, 0, 0, -1, 0, 0, 0, 1), {0, 0, 1, 0}},
        {CMatrix3(1, 0, 0, 0, -1, 0, 0, 0, -1), {1, 0, 0, 0}},
        {CMatrix3(-1, 0, 0, 0, 1, 0, 0, 0, -1), {0, 1, 0, 0}},
        // Equal diagonal elements keep the lower index: x.
        {CMatrix3(0, 1, 0, 1, 0, 0, 0, 0, -1), {h, h, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectNear(CQuaternion(c.m), c.expected);
    ExpectNear(CQuaternion(-1, 0, 0, 0, -1, 0, 0, 0, 1), CQuaternion(0, 0, 1, 0));
}

TEST(Quaternion, SlerpKeepsItsEnds)
{
    const CQuaternion a(C3DVector(0, 1, 0), 0.3f);
    const CQuaternion b(C3DVector(1, 0, 1), 2.0f);
    for (float t : {0.0f, 0.25f, 0.9f, 1.0f}) {
        SCOPED_TRACE(t);
        // The dot product is -1, so the second end is flipped onto a; the angle between the ends
        // is then 0 and any t must give a.
        ExpectNear(Slerp(a, Negated(a), t), a);
    }
    ExpectNear(Slerp(a, b, 0), a);
    ExpectNear(Slerp(a, b, 1), b);
    // The dot product of a and b is about 0.53, so the negated end is flipped back and b itself
    // comes out.
    ExpectNear(Slerp(a, Negated(b), 1), b);
    // glm's constructor takes w first, CQuaternion takes it last.
    const glm::quat ga(a.w, a.x, a.y, a.z), gb(b.w, b.x, b.y, b.z);
    const glm::quat mid = glm::slerp(ga, gb, 0.35f);
    ExpectNear(Slerp(a, b, 0.35f), CQuaternion(mid.x, mid.y, mid.z, mid.w));
    // No extra turn: the plain interpolation; one extra half-turn ends on the other sign of q2.
    ExpectNear(SlerpSpin(a, b, 0.35f, 0), Slerp(a, b, 0.35f));
    ExpectNear(SlerpSpin(a, b, 1.0f, 1), Negated(b));
    ExpectSameRotation(SlerpSpin(a, b, 1.0f, 2), b);
}

TEST(Quaternion, ExpAndLogInvertEachOther)
{
    const CQuaternion q(C3DVector(1, -2, 0.5f), 1.7f);
    const CQuaternion log = CQuaternion::Log(q);
    EXPECT_EQ(log.w, 0.0f);
    ExpectNear(CQuaternion::Exp(log), q);
    // With no rotation the sine is 0 and the axis undefined, so both directions need exact results
    // here instead of 0 / 0.
    EXPECT_EQ(CQuaternion::Log(CQuaternion(0, 0, 0, 1)), CQuaternion(0, 0, 0, 0));
    EXPECT_EQ(CQuaternion::Exp(CQuaternion(0, 0, 0, 0)), CQuaternion(0, 0, 0, 1));
}
