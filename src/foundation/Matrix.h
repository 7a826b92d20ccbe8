#pragma once

#include "foundation/Matrix3.h"
#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

// The 4x4 matrix of the engine, for row vectors: p' = p M, rows 0 to 2 the images of the
// axes, row 3 the translation. A * B is the ordinary product B A, so B acts first.
class CMatrix {
public:
    // m[4r + c]: row r, column c.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Projection kinds: a shape bit, a convention bit and optionally the far plane at infinity.
    enum : int {
        Perspective = 1,
        Orthographic = 2,
        DepthMinusOneToOne = 4,
        DepthZeroToOne = 8,
        DepthZeroToOneFlipped = 16,
        ZBackward = 32,
        InfiniteFar = 64,
    };

    // The identity.
    CMatrix() = default;
    // Written row by row in the column-vector convention: the values land transposed.
    CMatrix(float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9, float a10,
            float a11, float a12, float a13, float a14, float a15, float a16);
    explicit CMatrix(const CMatrix3& r);
    // The translation by t.
    explicit CMatrix(const C3DVector& t);
    // The uniform scale by s.
    explicit CMatrix(float s);
    // p' = s (R p) + t in column terms.
    CMatrix(const CMatrix3& r, const C3DVector& t, float s);
    // The look-at rotation of (target - eye, up); the eye gives no translation.
    CMatrix(const C3DVector& eye, const C3DVector& target, const C3DVector& up);
    // The look-at rotation of (direction, up).
    CMatrix(const C3DVector& direction, const C3DVector& up);
    // A projection; an unknown kind leaves the zero matrix.
    CMatrix(float left, float top, float right, float bottom, float nearPlane, float farPlane, int kind);

    // B this: B acts first.
    CMatrix operator*(const CMatrix& b) const;
    // Rows 0 to 2 of B this, row 3 (0, 0, 0, 1).
    CMatrix Multiply3x4(const CMatrix& b) const;
    bool operator==(const CMatrix&) const = default;

    // v M.
    void TransformVector4(float out[4], const float v[4]) const;
    // p M without the division by w.
    C3DVector TransformPoint(const C3DVector& p) const;
    // v M without the translation row.
    C3DVector TransformNormal(const C3DVector& v) const;

    CMatrix GetTranspose() const;
    // Gauss-Jordan with partial pivoting; the identity when a pivot is exactly 0.
    CMatrix GetInverse() const;

    // Each of these applies the new transform before the current one (this := X this).
    void Translate(const C3DVector& t);
    void Rotate(const CQuaternion& q);
    void RotateAxis(const C3DVector& axis, float angle);
    void Scale(const C3DVector& s);
};
