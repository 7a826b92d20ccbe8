/*
 * Checks the 4x4 matrix against hand-worked values, the 3x3 rotation and glm's inverse. The tests
 * share a few rules: a product applies its right operand first, in-place calls act before what the
 * matrix already holds, and the translation sits in entries 12 to 14 of m. The helpers fill a
 * matrix in storage order and compare two entry by entry, while the projection test sends points
 * through the matrix and divides by w.
 */
#include "foundation/Matrix.h"

#include "foundation/MathExpect.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <numbers>

namespace {

void ExpectNear(const CMatrix& a, const CMatrix& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "entry " << i;
}

// Fills m in storage order, without the reordering that the sixteen-value constructor does. The
// index is not checked, so a list must hold at most 16 values.
CMatrix Rows(std::initializer_list<float> values)
{
    CMatrix result;
    int i = 0;
    for (float v : values)
        result.m[i++] = v;
    return result;
}

// The axis lies along no coordinate axis, so all nine entries are nonzero and a swapped or
// transposed one shows up.
const CMatrix3 SampleRotation(C3DVector(1, 2, -1), 0.8f);

} // namespace

TEST(Matrix, ProductAppliesTheRightOperandFirst)
{
    const CMatrix a(SampleRotation);
    const CMatrix b(C3DVector(1, -2, 3));
    ExpectNear(CMatrix() * a, a);
    ExpectNear(a * CMatrix(), a);
    EXPECT_EQ(CMatrix(C3DVector(1, 2, 3)) * CMatrix(C3DVector(4, 5, 6)), CMatrix(C3DVector(5, 7, 9)));

    const C3DVector p(0.5f, 1.5f, -2);
    C3DVector rotated;
    // b moves p to (1.5, -0.5, 1) before a rotates it; the other order would rotate p itself and
    // then add the shift.
    SampleRotation.TransformVector(rotated, p + C3DVector(1, -2, 3));
    ExpectNear((a * b).TransformPoint(p), rotated);
    // The rotation block is the transpose of the column-vector matrix.
    ExpectNear(a.TransformNormal(p), [&] {
        C3DVector v;
        SampleRotation.TransformVector(v, p);
        return v;
    }());
}

TEST(Matrix, SixteenValuesAreWrittenForColumnVectors)
{
    // The 4th, 8th and 12th arguments are the translation, although in m it lands in entries 12 to
    // 14.
    EXPECT_EQ(CMatrix(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1), CMatrix(C3DVector(5, 6, 7)));
    // Rotation, translation and scale: p' = s (R p) + t.
    const CMatrix rts(SampleRotation, C3DVector(1, 2, 3), 2.0f);
    C3DVector rotated;
    SampleRotation.TransformVector(rotated, C3DVector(1, 1, 0));
    ExpectNear(rts.TransformPoint(C3DVector(1, 1, 0)), rotated * 2.0f + C3DVector(1, 2, 3));
    // The three-vector form depends on the difference of its first two points: (1, 1, 4) - (1, 1,
    // 1) = (0, 0, 3), the direction given to the two-vector form.
    ExpectNear(CMatrix(C3DVector(1, 1, 1), C3DVector(1, 1, 4), C3DVector(0, 1, 0)),
               CMatrix(C3DVector(0, 0, 3), C3DVector(0, 1, 0)));
}

TEST(Matrix, InversePivotsAndFallsBackToIdentity)
{
    // The first diagonal entry is 0, so elimination has to exchange rows before it can divide by a
    // pivot. The single 2 comes back as 0.5 in the mirrored place.
    const CMatrix shifted = Rows({0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0});
    EXPECT_EQ(shifted.GetInverse(), Rows({0, 0, 0, 0.5f, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    const CMatrix zero = Rows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(zero.GetInverse(), CMatrix());
    // A row of zeros makes the matrix singular although other entries are not zero; the result
    // must still be exactly the identity.
    const CMatrix zeroRow = Rows({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 1, 0, 0, 1});
    EXPECT_EQ(zeroRow.GetInverse(), CMatrix());

    const CMatrix cases[] = {CMatrix(SampleRotation), CMatrix(C3DVector(4, -5, 6)), CMatrix(0.25f),
                             CMatrix(SampleRotation, C3DVector(-3, 1, 8), 3.0f),
                             CMatrix(-2, 1, 0.5f, 7, 3, 4, -1, 0, 0.2f, 9, 5, -6, 1, 1, 2, 3)};
    for (const CMatrix& m : cases) {
        ExpectNear(m * m.GetInverse(), CMatrix(), 1e-5f);
        // glm keeps the four values of a column together, so listing reference[0][0] to
        // reference[3][3] follows memory order and matches m entry for entry.
        const glm::mat4 reference = glm::inverse(glm::make_mat4(m.m));
        ExpectNear(
            m.GetInverse(),
            Rows({reference[0][0], reference[0][1], reference[0][2], reference[0][3], reference[1][0], reference[1][1],
                  reference[1][2], reference[1][3], reference[2][0], reference[2][1], reference[2][2], reference[2][3],
                  reference[3][0], reference[3][1], reference[3][2], reference[3][3]}),
            1e-4f);
    }
}

TEST(Matrix, ProjectionKinds)
{
    const float l = -0.8f, t = -0.6f, r = 0.8f, b = 0.6f, n = 1.0f, f = 100.0f;
    const CMatrix zero = Rows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // These kinds yield sixteen zeros, not the identity that the default constructor gives.
    for (int kind : {0, 1, 4, 7, 8, 200, 65, 74})
        EXPECT_EQ(CMatrix(l, t, r, b, n, f, kind), zero) << kind;

    const CMatrix perspective(l, t, r, b, n, f, 9);
    EXPECT_EQ(CMatrix(l, t, r, b, n, f, 33), perspective);
    // Appends w = 1 and divides by the resulting w, so a point must not map to w = 0.
    auto clip = [](const CMatrix& m, C3DVector p) {
        const float v[4] = {p.x, p.y, p.z, 1.0f};
        float out[4];
        m.TransformVector4(out, v);
        return C3DVector(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
    };
    ExpectNear(clip(perspective, C3DVector(0, 0, n)), C3DVector(0, 0, 0));
    ExpectNear(clip(perspective, C3DVector(0, 0, f)), C3DVector(0, 0, 1), 1e-5f);
    // At depth 7 the edges of the near rectangle have grown sevenfold: x = 0.8 * 7 = 5.6 gives a
    // clip x of 7, and 7 / 7 = 1. The negative top edge maps to y = +1.
    ExpectNear(clip(perspective, C3DVector(r * 7, t * 7, 7)), C3DVector(1, 1, clip(perspective, {0, 0, 7}).z));
    // TransformPoint leaves the clip coordinates undivided.
    ExpectNear(perspective.TransformPoint(C3DVector(r * 7, 0, 7)), C3DVector(7, 0, f / (f - n) * 7 + n * f / (n - f)),
               1e-4f);

    const CMatrix screen(0, 0, 640, 480, 0, 1, 10);
    ExpectNear(clip(screen, C3DVector(0, 0, 0)), C3DVector(-1, 1, 0));
    ExpectNear(clip(screen, C3DVector(640, 480, 1)), C3DVector(1, -1, 1));

    // As f grows, f / (f - n) tends to 1 and n * f / (n - f) to -n, so these two entries no longer
    // depend on f.
    const CMatrix infinite(l, t, r, b, n, f, 73);
    EXPECT_EQ(infinite.m[10], 1.0f);
    EXPECT_EQ(infinite.m[14], -n);
    // This kind looks along negative z, and its depth runs from -1 to 1 instead of 0 to 1.
    const CMatrix orthoBackward(l, t, r, b, n, f, 34);
    ExpectNear(clip(orthoBackward, C3DVector(0, 0, -n)), C3DVector(0, 0, -1));
    ExpectNear(clip(orthoBackward, C3DVector(0, 0, -f)), C3DVector(0, 0, 1), 1e-5f);
    const CMatrix glDepth(l, t, r, b, n, f, 5);
    ExpectNear(clip(glDepth, C3DVector(0, 0, n)), C3DVector(0, 0, -1));
    ExpectNear(clip(glDepth, C3DVector(0, 0, f)), C3DVector(0, 0, 1), 1e-4f);
    // Here the bottom edge maps to y = +1, where kind 9 puts the top edge.
    const CMatrix flipped(l, t, r, b, n, f, 17);
    ExpectNear(clip(flipped, C3DVector(r * 3, b * 3, 3)), C3DVector(1, 1, clip(flipped, {0, 0, 3}).z));
    const CMatrix orthoFlipped(0, 0, 640, 480, 0, 1, 18);
    ExpectNear(clip(orthoFlipped, C3DVector(640, 480, 1)), C3DVector(1, 1, 1));
    // Kind 6 moves the right edge out and the top edge down by one unit.
    const CMatrix shiftedOrtho(0, 0, 640, 480, 0, 1, 6);
    ExpectNear(clip(shiftedOrtho, C3DVector(641, -1, 1)), C3DVector(1, 1, 1));
}

TEST(Matrix, InPlaceTransformsActFirst)
{
    const C3DVector p(1, 2, 3);
    CMatrix m(C3DVector(10, 0, 0));
    // Scaling comes first: (1, 2, 3) becomes (2, 6, 12), then 10 is added to x. Scaling last would
    // give x = 22.
    m.Scale(C3DVector(2, 3, 4));
    ExpectNear(m.TransformPoint(p), C3DVector(12, 6, 12));
    m = CMatrix(C3DVector(10, 0, 0));
    m.Translate(C3DVector(0, 1, 0));
    m.RotateAxis(C3DVector(0, 0, 2), std::numbers::pi_v<float> / 2);
    // Rotation (x to y) first, then the unit step in y, then the original 10 in x.
    ExpectNear(m.TransformPoint(C3DVector(1, 0, 0)), C3DVector(10, 2, 0));
    CMatrix q;
    q.Rotate(CQuaternion(C3DVector(0, 0, 1), std::numbers::pi_v<float> / 2));
    ExpectNear(q.TransformPoint(C3DVector(1, 0, 0)), C3DVector(0, 1, 0));
    ExpectNear(q.GetTranspose().TransformPoint(C3DVector(1, 0, 0)), C3DVector(0, -1, 0));

    const CMatrix a(SampleRotation, C3DVector(1, 2, 3), 1.0f);
    const CMatrix b(C3DVector(0, 0, 1), C3DVector(0, 1, 0));
    const CMatrix full = a * b;
    const CMatrix affine = a.Multiply3x4(b);
    // The comparison is exact, so the shorter product has to arrive at the same floats as the full
    // one.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(affine.m[i], full.m[i]);
    EXPECT_EQ(affine.m[15], 1.0f);
}
