#include "foundation/Matrix3.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

#include <numbers>

TEST(Matrix3, LooksAtWithYDownwards)
{
    struct Case {
        C3DVector direction;
        C3DVector up;
        C3DVector right, down, forward;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 0, 5}, {0, -3, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Direction along up: up's components rotated, (1, 0, 0), stand in for it.
        {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const CMatrix3 m(c.direction, c.up);
        ExpectNear(m.Column(0), c.right);
        ExpectNear(m.Column(1), c.down);
        ExpectNear(m.Column(2), c.forward);
    }
}

TEST(Matrix3, BuildsFromColumnsAndAngles)
{
    const CMatrix3 columns(C3DVector(1, 2, 3), C3DVector(4, 5, 6), C3DVector(7, 8, 9));
    const float rows[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(columns.m[i], rows[i]);

    // Three angles: about x first, then y, then z, the same rotation as the quaternion's.
    const CMatrix3 euler(0.3f, -0.7f, 1.1f);
    const CMatrix3 fromQuaternion(CQuaternion(0.3f, -0.7f, 1.1f));
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(euler.m[i], fromQuaternion.m[i], 1e-6f);

    C3DVector out;
    CMatrix3(C3DVector(0, 0, 3), std::numbers::pi_v<float> / 2).TransformVector(out, C3DVector(1, 0, 0));
    ExpectNear(out, C3DVector(0, 1, 0));
}

TEST(Matrix3, TransposedProducts)
{
    const CMatrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 10);
    const CMatrix3 n(-1, 0, 2, 3, 1, -2, 0.5f, 4, 1);
    // transpose(M) N, worked by hand.
    const float expected[9] = {14.5f, 32, 1, 17, 37, 2, 20, 46, 4};
    const CMatrix3 r = m.TransposeMultiply(n);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(r.m[i], expected[i]);

    C3DVector out;
    m.TransposeTransform(out, C3DVector(1, -1, 2));
    EXPECT_EQ(out, C3DVector(11, 13, 17));

    // For a rotation the transpose is the inverse: R^T R = I and R^T (R v) = v.
    const CMatrix3 rotation(CQuaternion(C3DVector(1, 2, -1), 0.8f));
    const CMatrix3 identity = rotation.TransposeMultiply(rotation);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(identity.m[i], i % 4 == 0 ? 1.0f : 0.0f, 1e-6f);
    const C3DVector v(0.3f, -4, 2.5f);
    C3DVector turned, back;
    rotation.TransformVector(turned, v);
    rotation.TransposeTransform(back, turned);
    ExpectNear(back, v);
}
