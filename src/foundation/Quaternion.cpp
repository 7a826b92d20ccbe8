/*
 * Builds rotation quaternions from an axis and angle, three angles, a matrix or a direction, and
 * multiplies, interpolates and applies them. The matrix and direction constructors all end in
 * FromMatrix, which reads nine values row by row. Both interpolations choose the sign of the
 * second end with ShorterArc, work out two weights and let Blend sum them. Nothing is
 * renormalised, so unit results depend on unit inputs.
 */
#include "foundation/Quaternion.h"

#include "foundation/Matrix3.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float Epsilon = 1.1920929e-07f;

CQuaternion FromMatrix(const float* m)
{
    const float trace = m[0] + m[4] + m[8];
    if (trace > 0.0f) {
        // s is 2w here, so 0.5 / s is 1 / (4w), which turns a difference such as m[7] - m[5] = 4xw
        // into a component. The positive trace keeps s above 1.
        float s = std::sqrt(trace + 1.0f);
        const float w = s * 0.5f;
        s = 0.5f / s;
        return {(m[7] - m[5]) * s, (m[2] - m[6]) * s, (m[3] - m[1]) * s, w};
    }
    // Start from the largest diagonal element, for precision; ties keep the lower index.
    int i = 0;
    if (m[4] > m[0])
        i = 1;
    if (m[8] > m[4 * i])
        i = 2;
    constexpr int next[3] = {1, 2, 0};
    const int j = next[i];
    const int k = next[j];
    // The same scheme with v[i] in the place of w. A half-turn about x has the diagonal 1, -1, -1:
    // i is 0, s is sqrt(4) = 2, v[0] is 1 and the rest are 0.
    float s = std::sqrt(m[4 * i] - (m[4 * k] + m[4 * j]) + 1.0f);
    float v[3];
    v[i] = s * 0.5f;
    s = 0.5f / s;
    v[j] = (m[3 * j + i] + m[3 * i + j]) * s;
    v[k] = (m[3 * i + k] + m[3 * k + i]) * s;
    const float w = (m[3 * k + j] - m[3 * j + k]) * s;
    return {v[0], v[1], v[2], w};
}

// The weights of the two ends, and whether the second is taken negated (the shorter arc).
struct SlerpStart {
    float p;
    bool negate;
};

SlerpStart ShorterArc(const CQuaternion& q1, const CQuaternion& q2)
{
    const float p = Dot(q1, q2);
    if (p < 0.0f)
        return {-p, true};
    return {p, false};
}

CQuaternion Blend(const CQuaternion& q1, float w1, const CQuaternion& q2, float w2, bool negate)
{
    if (negate)
        w2 = -w2;
    return {q1.x * w1 + q2.x * w2, q1.y * w1 + q2.y * w2, q1.z * w1 + q2.z * w2, q1.w * w1 + q2.w * w2};
}

} // namespace

CQuaternion::CQuaternion(const C3DVector& axis, float angle)
{
    const float length = axis.Length();
    if (length < Epsilon)
        return;
    const float factor = std::sin(angle * 0.5f) / length;
    x = axis.x * factor;
    y = axis.y * factor;
    z = axis.z * factor;
    w = std::cos(angle * 0.5f);
}

CQuaternion::CQuaternion(float ax, float ay, float az)
{
    const float cx = std::cos(ax * 0.5f), sx = std::sin(ax * 0.5f);
    const float cy = std::cos(ay * 0.5f), sy = std::sin(ay * 0.5f);
    const float cz = std::cos(az * 0.5f), sz = std::sin(az * 0.5f);
    // The product z * y * x of the three single-axis quaternions, multiplied out.
    x = sx * cy * cz - cx * sy * sz;
    y = cx * sy * cz + sx * cy * sz;
    z = cx * cy * sz - sx * sy * cz;
    w = cx * cy * cz + sx * sy * sz;
}

CQuaternion::CQuaternion(const CMatrix3& m) : CQuaternion(FromMatrix(m.m)) {}

CQuaternion::CQuaternion(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8)
    : CQuaternion(CMatrix3(m0, m1, m2, m3, m4, m5, m6, m7, m8))
{
}

CQuaternion::CQuaternion(const C3DVector& direction, const C3DVector& up) : CQuaternion(CMatrix3(direction, up)) {}

CQuaternion CQuaternion::operator*(const CQuaternion& b) const
{
    const CQuaternion& a = *this;
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

CQuaternion CQuaternion::ConjugateMultiply(const CQuaternion& q) const { return Conjugate() * q; }

CQuaternion CQuaternion::Exp(const CQuaternion& q)
{
    const float length = q.VectorPart().Length();
    // sin(length) / length tends to 1 as length goes to 0, where the division itself would fail.
    // q.w plays no part.
    const float factor = length <= Epsilon ? 1.0f : std::sin(length) / length;
    return {q.x * factor, q.y * factor, q.z * factor, std::cos(length)};
}

CQuaternion CQuaternion::Log(const CQuaternion& q)
{
    const float length = q.VectorPart().Length();
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    // atan2 covers angles from 0 to pi, so a negative w works too: (0, 0, 1, 0) gives z = pi / 2.
    const float factor = std::atan2(length, q.w) / length;
    return {q.x * factor, q.y * factor, q.z * factor, 0.0f};
}

C3DVector RotateVector(const CQuaternion& q, const C3DVector& v)
{
    // The conjugate is the inverse only at unit length; a q of length 2 would also scale v by 4.
    return (q * CQuaternion(v.x, v.y, v.z, 0.0f) * q.Conjugate()).VectorPart();
}

C3DVector InverseRotateVector(const CQuaternion& q, const C3DVector& v)
{
    return (q.Conjugate() * CQuaternion(v.x, v.y, v.z, 0.0f) * q).VectorPart();
}

CQuaternion Slerp(const CQuaternion& q1, const CQuaternion& q2, float t)
{
    const SlerpStart start = ShorterArc(q1, q2);
    float w1 = 1.0f - t;
    float w2 = t;
    // Nearly equal ends would divide by a sine close to 0, so they keep the linear weights. A p
    // rounded to just above 1 also stays out of acos, which would return NaN.
    if (1.0f - start.p > 1e-07f) {
        const float theta = std::acos(start.p);
        const float sinTheta = std::sin(theta);
        w1 = std::sin((1.0f - t) * theta) / sinTheta;
        w2 = std::sin(t * theta) / sinTheta;
    }
    return Blend(q1, w1, q2, w2, start.negate);
}

CQuaternion SlerpSpin(const CQuaternion& q1, const CQuaternion& q2, float t, int spin)
{
    const SlerpStart start = ShorterArc(q1, q2);
    float w1 = 1.0f - t;
    float w2 = t;
    if (1.0f - start.p >= 1e-07f) {
        const float theta = std::acos(start.p);
        // Each spin adds pi to the arc. At t = 1 the first weight is about 0 and the second is 1,
        // or -1 for an odd spin, which is still the same rotation.
        const float phi = theta + float(spin) * std::numbers::pi_v<float>;
        const float sinTheta = std::sin(theta);
        w1 = std::sin(theta - t * phi) / sinTheta;
        w2 = std::sin(t * phi) / sinTheta;
    }
    return Blend(q1, w1, q2, w2, start.negate);
}
