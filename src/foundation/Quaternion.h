#pragma once

#include "foundation/Vector.h"

class CMatrix3;

// A rotation quaternion: it rotates v as q v q*, and q1 * q2 applies q2 first.
// No operation normalises its result; the rotations expect unit quaternions.
class CQuaternion {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // The identity rotation.
    constexpr CQuaternion() = default;
    constexpr CQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // The axis need not be of unit length; an axis shorter than float epsilon gives the identity.
    CQuaternion(const C3DVector& axis, float angle);
    // About x by ax, then about y by ay, then about z by az.
    CQuaternion(float ax, float ay, float az);
    explicit CQuaternion(const CMatrix3& m);
    // The nine values of a CMatrix3, row by row.
    CQuaternion(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);
    // The rotation of the look-at frame (x right, y down, z along direction).
    CQuaternion(const C3DVector& direction, const C3DVector& up);

    // Hamilton product this q.
    CQuaternion operator*(const CQuaternion& q) const;
    // conj(this) q.
    CQuaternion ConjugateMultiply(const CQuaternion& q) const;
    constexpr bool operator==(const CQuaternion&) const = default;

    constexpr CQuaternion Conjugate() const { return {-x, -y, -z, w}; }
    constexpr C3DVector VectorPart() const { return {x, y, z}; }

    static CQuaternion Exp(const CQuaternion& q);
    static CQuaternion Log(const CQuaternion& q);
};

constexpr float Dot(const CQuaternion& a, const CQuaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// v rotated by q: the vector part of q (v, 0) q*.
C3DVector RotateVector(const CQuaternion& q, const C3DVector& v);
// v rotated by the inverse of q: the vector part of q* (v, 0) q.
C3DVector InverseRotateVector(const CQuaternion& q, const C3DVector& v);
// Spherical interpolation along the shorter arc; t = 0 gives q1.
CQuaternion Slerp(const CQuaternion& q1, const CQuaternion& q2, float t);
// Spherical interpolation with spin extra half-turns.
CQuaternion SlerpSpin(const CQuaternion& q1, const CQuaternion& q2, float t, int spin);
