/*
 * Builds 3x3 rotations from an axis and angle, three angles, a quaternion or a viewing direction,
 * and applies them to column vectors. The nine values are stored row by row, and the constructors
 * that compute a rotation hand their results to the plain ones. The transposed operations undo a
 * pure rotation without forming its inverse.
 */
#include "foundation/Matrix3.h"

#include "foundation/Quaternion.h"

#include <cmath>

CMatrix3::CMatrix3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8}
{
}

CMatrix3::CMatrix3(const C3DVector& a, const C3DVector& b, const C3DVector& c)
    : m{a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z}
{
}

// The axis may have any nonzero length, as it is normalised first; the angle is in radians.
CMatrix3::CMatrix3(const C3DVector& axis, float angle)
{
    const C3DVector n = Normalize(axis);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    *this = CMatrix3(t * n.x * n.x + c, t * n.x * n.y - s * n.z, t * n.x * n.z + s * n.y, t * n.x * n.y + s * n.z,
                     t * n.y * n.y + c, t * n.y * n.z - s * n.x, t * n.x * n.z - s * n.y, t * n.y * n.z + s * n.x,
                     t * n.z * n.z + c);
}

// Equals Rz Ry Rx, so on a column vector the turn about x acts first and the one about z last.
CMatrix3::CMatrix3(float ax, float ay, float az)
{
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    const float cz = std::cos(az), sz = std::sin(az);
    *this = CMatrix3(cy * cz, sx * sy * cz - cx * sz, cx * sy * cz + sx * sz, cy * sz, sx * sy * sz + cx * cz,
                     cx * sy * sz - sx * cz, -sy, sx * cy, cx * cy);
}

// The quaternion is used as it comes, so it must have unit length for the result to be a rotation.
CMatrix3::CMatrix3(const CQuaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    *this = CMatrix3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y),
                     2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x),
                     2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y));
}

// The columns are r, b and d. Since b is d x r, it points away from up: direction (0, 0, 1) with
// up (0, 1, 0) gives r = (-1, 0, 0) and b = (0, -1, 0).
CMatrix3::CMatrix3(const C3DVector& direction, const C3DVector& up)
{
    const C3DVector d = Normalize(direction);
    C3DVector r = Cross(d, up);
    // Nearly parallel: any vector off the direction will do, so rotate up's components.
    if (r.LengthSquared() < 1e-05f)
        r = Cross(d, C3DVector(up.y, up.z, up.x));
    r = Normalize(r);
    // Needs no normalising, as d and r are already perpendicular unit vectors.
    const C3DVector b = Cross(d, r);
    *this = CMatrix3(r, b, d);
}

void CMatrix3::TransformVector(C3DVector& out, const C3DVector& v) const
{
    out = C3DVector(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                    m[6] * v.x + m[7] * v.y + m[8] * v.z);
}

// Entry (i, j) is column i of this matrix dotted with column j of n.
CMatrix3 CMatrix3::TransposeMultiply(const CMatrix3& n) const
{
    CMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[3 * i + j] = m[i] * n.m[j] + m[3 + i] * n.m[3 + j] + m[6 + i] * n.m[6 + j];
    return r;
}

void CMatrix3::TransposeTransform(C3DVector& out, const C3DVector& v) const
{
    out = C3DVector(m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
                    m[2] * v.x + m[5] * v.y + m[8] * v.z);
}
