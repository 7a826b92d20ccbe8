/*
 * Builds, combines, applies and inverts 4x4 transforms held row by row for row vectors. The
 * constructors start from the identity that the member initialiser provides and overwrite only the
 * parts they need, except the projection, which clears everything first. Composition goes through
 * Product, where the left operand acts first: operator* and Multiply3x4 swap their operands for
 * this, and Translate, Rotate and RotateAxis put the new transform on the left. Scale reaches the
 * same effect in place.
 */
#include "foundation/Matrix.h"

#include <cmath>
#include <utility>

namespace {

// The ordinary product a b.
CMatrix Product(const CMatrix& a, const CMatrix& b)
{
    // The result is built apart from both operands, so callers can assign it back to a matrix they
    // passed in.
    CMatrix p;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            p.m[4 * r + c] = a.m[4 * r] * b.m[c] + a.m[4 * r + 1] * b.m[4 + c] + a.m[4 * r + 2] * b.m[8 + c] +
                             a.m[4 * r + 3] * b.m[12 + c];
        }
    }
    return p;
}

// Upper 3x3 = s R^T, everything else from the identity.
void SetRotation(CMatrix& out, const CMatrix3& r, float s)
{
    // CMatrix3 works on column vectors, so its columns become the rows here: out.m[1] takes s *
    // r.m[3].
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out.m[4 * i + j] = s * r.m[3 * j + i];
    }
}

void SetTranslation(CMatrix& out, const C3DVector& t)
{
    out.m[12] = t.x;
    out.m[13] = t.y;
    out.m[14] = t.z;
}

// The ten entries a projection may set; the remaining six stay zero in each kind. With m11 = 1 and
// m15 = 0 the resulting w is the depth z, with 0 and 1 it is constantly 1.
struct Projection {
    float m0, m5, m8, m9, m10, m11, m12, m13, m14, m15;
};

// The kind is a sum of the header's flags, for example 5 = Perspective + DepthMinusOneToOne and 73
// = Perspective + DepthZeroToOne + InfiniteFar. Only the sums listed here are supported; for
// others p is left unset and the result is false. The differences of edges and depths are
// divisors, so they must not be zero.
bool ProjectionOfKind(int kind, float l, float t, float r, float b, float n, float f, Projection& p)
{
    switch (kind) {
    case 5:
        // Depth after division runs from -1 to 1. With n = 1 and f = 3, m10 is 2 and m14 is -3: z
        // = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
        p = {2 * n / (r - l),
             2 * n / (t - b),
             (l + r) / (l - r),
             (t + b) / (b - t),
             (n + f) / (f - n),
             1,
             0,
             0,
             2 * n * f / (n - f),
             0};
        return true;
    case 6: {
        // The right edge one unit outwards, the top edge one unit down.
        const float r1 = r + 1, t1 = t - 1;
        // With l = 0 and r = 639 the width becomes 640, so x = 0 maps to -1 and x = 640 to 1.
        p = {2 / (r1 - l),        2 / (t1 - b),      0, 0, 2 / (f - n), 0, (l + r1) / (l - r1),
             (t1 + b) / (b - t1), (n + f) / (n - f), 1};
        return true;
    }
    case 9:
    case 33:
        // Both kinds yield the same matrix, with depth from 0 to 1: for n = 1 and f = 3, m10 is
        // 1.5 and m14 is -1.5, so z = 1 gives 0 and z = 3 gives 3 / 3 = 1.
        p = {2 * n / (r - l),
             2 * n / (t - b),
             (l + r) / (l - r),
             (t + b) / (b - t),
             f / (f - n),
             1,
             0,
             0,
             n * f / (n - f),
             0};
        return true;
    case 10:
        p = {2 / (r - l), 2 / (t - b), 0, 0, 1 / (f - n), 0, (l + r) / (l - r), (t + b) / (b - t), n / (n - f), 1};
        return true;
    case 17:
        p = {2 * n / (r - l),
             2 * n / (b - t),
             (l + r) / (r - l),
             (t + b) / (b - t),
             f / (f - n),
             1,
             0,
             0,
             -n * f / (f - n),
             0};
        return true;
    case 18:
        // The orthographic counterpart of 17, with the depth row and w of kind 10.
        p = {2 / (r - l), 2 / (b - t), 0, 0, 1 / (f - n), 0, -(l + r) / (r - l), -(t + b) / (b - t), n / (n - f), 1};
        return true;
    case 34:
        // The depth sign is reversed, so visible points have negative z: with n = 1 and f = 3, z =
        // -1 maps to -1 and z = -3 to 1.
        p = {2 / (r - l),       2 / (t - b),       0, 0, 2 / (n - f), 0, (l + r) / (l - r),
             (t + b) / (b - t), (n + f) / (n - f), 1};
        return true;
    case 73:
        // The limit of kind 9 as f grows, so f is not read. Depth is 1 - n / z: 0 at the near
        // plane and 0.5 at twice its distance.
        p = {2 * n / (r - l), 2 * n / (t - b), (l + r) / (l - r), (t + b) / (b - t), 1, 1, 0, 0, -n, 0};
        return true;
    default:
        return false;
    }
}

} // namespace

// A translation written as the fourth, eighth and twelfth arguments therefore lands in m[12],
// m[13] and m[14].
CMatrix::CMatrix(float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9, float a10,
                 float a11, float a12, float a13, float a14, float a15, float a16)
    : m{a1, a5, a9, a13, a2, a6, a10, a14, a3, a7, a11, a15, a4, a8, a12, a16}
{
}

CMatrix::CMatrix(const CMatrix3& r) { SetRotation(*this, r, 1.0f); }

CMatrix::CMatrix(const C3DVector& t) { SetTranslation(*this, t); }

// m[15] keeps its 1, so w is not scaled along.
CMatrix::CMatrix(float s)
{
    m[0] = s;
    m[5] = s;
    m[10] = s;
}

CMatrix::CMatrix(const CMatrix3& r, const C3DVector& t, float s)
{
    SetRotation(*this, r, s);
    SetTranslation(*this, t);
}

CMatrix::CMatrix(const C3DVector& eye, const C3DVector& target, const C3DVector& up)
    : CMatrix(CMatrix3(target - eye, up))
{
}

CMatrix::CMatrix(const C3DVector& direction, const C3DVector& up) : CMatrix(CMatrix3(direction, up)) {}

CMatrix::CMatrix(float l, float t, float r, float b, float n, float f, int kind)
{
    // The member initialiser has already put ones on the diagonal; without this clearing they
    // would survive in an unknown kind.
    for (float& v : m)
        v = 0.0f;
    Projection p;
    if (!ProjectionOfKind(kind, l, t, r, b, n, f, p))
        return;
    m[0] = p.m0;
    m[5] = p.m5;
    m[8] = p.m8;
    m[9] = p.m9;
    m[10] = p.m10;
    m[11] = p.m11;
    m[12] = p.m12;
    m[13] = p.m13;
    m[14] = p.m14;
    m[15] = p.m15;
}

CMatrix CMatrix::operator*(const CMatrix& b) const { return Product(b, *this); }

// Only row 3 is replaced, which drops the translation; the fourth column of rows 0 to 2 still
// comes from the full product.
CMatrix CMatrix::Multiply3x4(const CMatrix& b) const
{
    CMatrix p = Product(b, *this);
    p.m[12] = 0.0f;
    p.m[13] = 0.0f;
    p.m[14] = 0.0f;
    p.m[15] = 1.0f;
    return p;
}

void CMatrix::TransformVector4(float out[4], const float v[4]) const
{
    // The temporary lets out and v be the same array.
    float result[4];
    for (int c = 0; c < 4; ++c)
        result[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
    for (int c = 0; c < 4; ++c)
        out[c] = result[c];
}

C3DVector CMatrix::TransformPoint(const C3DVector& p) const
{
    return TransformNormal(p) + C3DVector(m[12], m[13], m[14]);
}

C3DVector CMatrix::TransformNormal(const C3DVector& v) const
{
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10]};
}

CMatrix CMatrix::GetTranspose() const
{
    CMatrix t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            t.m[4 * r + c] = m[4 * c + r];
    }
    return t;
}

// Eliminates downwards on the matrix joined to an identity, then substitutes back on the right
// half only. Rows are exchanged by swapping pointers, so everything after the setup must go
// through row and not storage.
CMatrix CMatrix::GetInverse() const
{
    float storage[4][8];
    float* row[4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            storage[r][c] = m[4 * r + c];
            storage[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
        row[r] = storage[r];
    }
    for (int c = 0; c < 4; ++c) {
        // Bottom-up compare and swap brings the largest magnitude of the column to row c.
        for (int r = 3; r > c; --r) {
            if (std::fabs(row[r][c]) > std::fabs(row[r - 1][c]))
                std::swap(row[r], row[r - 1]);
        }
        // Taken after the swaps, since row[c] may point to another row before them.
        const float* pivot = row[c];
        // Only an exact zero counts as singular. The identity returned then looks the same as the
        // inverse of the identity, so callers get no separate signal.
        if (pivot[c] == 0.0f)
            return CMatrix();
        for (int r = c + 1; r < 4; ++r) {
            const float factor = row[r][c] / pivot[c];
            // Column c itself is not cleared below the pivot; those entries are not read again.
            for (int j = c + 1; j < 4; ++j)
                row[r][j] -= factor * pivot[j];
            for (int j = 4; j < 8; ++j) {
                if (pivot[j] != 0.0f)
                    row[r][j] -= factor * pivot[j];
            }
        }
    }
    // Runs from the last row upwards because each row subtracts the finished rows beneath it, and
    // is divided by its own pivot only afterwards.
    for (int r = 3; r >= 0; --r) {
        for (int k = r + 1; k < 4; ++k) {
            const float factor = row[r][k];
            for (int j = 4; j < 8; ++j)
                row[r][j] -= factor * row[k][j];
        }
        const float divisor = row[r][r];
        for (int j = 4; j < 8; ++j)
            row[r][j] /= divisor;
    }
    CMatrix inverse;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            inverse.m[4 * r + c] = row[r][4 + c];
    }
    return inverse;
}

void CMatrix::Translate(const C3DVector& t) { *this = Product(CMatrix(t), *this); }

void CMatrix::Rotate(const CQuaternion& q) { *this = Product(CMatrix(CMatrix3(q)), *this); }

void CMatrix::RotateAxis(const C3DVector& axis, float angle) { *this = Product(CMatrix(CMatrix3(axis, angle)), *this); }

// Multiplying rows 0 to 2 equals putting a scale matrix on the left, without a full product. Row 3
// is untouched: scaling by (2, 1, 1) doubles m[0], while a translation of 5 in m[12] stays 5.
void CMatrix::Scale(const C3DVector& s)
{
    const float factors[3] = {s.x, s.y, s.z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            m[4 * r + c] *= factors[r];
    }
}
