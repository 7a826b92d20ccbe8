#pragma once

#include "foundation/Vector.h"

class CQuaternion;

// A 3x3 matrix stored row by row, acting on column vectors (v' = M v): its columns are
// the images of the x, y and z axes. CMatrix holds the transpose of this block.
class CMatrix3 {
public:
    float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    // The identity.
    CMatrix3() = default;
    CMatrix3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);
    // The three columns.
    CMatrix3(const C3DVector& a, const C3DVector& b, const C3DVector& c);
    // The axis is normalised and must not be zero.
    CMatrix3(const C3DVector& axis, float angle);
    // Rz(az) Ry(ay) Rx(ax): about x first.
    CMatrix3(float ax, float ay, float az);
    explicit CMatrix3(const CQuaternion& q);
    // The look-at frame: columns right, down and the normalised direction.
    CMatrix3(const C3DVector& direction, const C3DVector& up);

    // out = M v.
    void TransformVector(C3DVector& out, const C3DVector& v) const;
    // transpose(M) N: for rotations, N expressed in M's frame.
    CMatrix3 TransposeMultiply(const CMatrix3& n) const;
    // out = transpose(M) v: v expressed on M's columns.
    void TransposeTransform(C3DVector& out, const C3DVector& v) const;

    C3DVector Column(int c) const { return {m[c], m[3 + c], m[6 + c]}; }
};
