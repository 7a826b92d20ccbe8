/*
 * Turns transforms and cameras into matrices for row vectors, with the translation in elements 12
 * to 14. World matrices are the building blocks: the texture projection chains one with the
 * inverse of another, a projection and a final scale and offset. The reflection exists in two
 * forms, as a matrix and as a direct change of a camera's transform, and both need a plane with a
 * unit normal.
 */
#include "world3d/render/RenderMatrices.h"

#include "foundation/Matrix3.h"
#include "foundation/Quaternion.h"
#include "world3d/WorldFrame.h"

#include <cmath>

namespace {

// first, then second, for row vectors.
CMatrix Then(const CMatrix& first, const CMatrix& second) { return second * first; }

// Clip space to texture space: x and y from -1..1 to 0..1, y downwards.
CMatrix ClipToTexture()
{
    CMatrix m;
    m.m[0] = 0.5f;
    m.m[5] = -0.5f;
    // The offsets are multiplied by w, so the mapping holds before the division by w: x = -w gives
    // 0 and x = w gives w, which divides to 1.
    m.m[12] = 0.5f;
    m.m[13] = 0.5f;
    return m;
}

} // namespace

CMatrix WorldMatrixOf(CTransform& transform)
{
    return CMatrix(CMatrix3(transform.GetRotation(CTransform::Root)), transform.GetPosition(CTransform::Root),
                   transform.GetScale(CTransform::Root));
}

CMatrix WorldFrameMatrix(CTransform& transform)
{
    const WorldFrame world(transform);
    return CMatrix(CMatrix3(world.rotation), world.position, world.scale);
}

CMatrix ProjectionToTexture(CCamera& seen, CCamera& projector)
{
    const CMatrix toProjector =
        Then(WorldMatrixOf(seen.GetTransform()), WorldMatrixOf(projector.GetTransform()).GetInverse());
    // The result is still homogeneous: whoever uses the coordinates has to divide them by the last
    // one.
    return Then(Then(toProjector, projector.GetProjectionMatrix()), ClipToTexture());
}

float ComputeViewAngle(CCamera& camera, const C3DVector& point, float radius)
{
    const float d = (point - camera.GetTransform().GetPosition(CTransform::Root)).Length();
    // From the point itself the item fills every direction.
    if (d <= 0.0f)
        return 3.1415927f;
    // A radius of 1 at distance 1 gives 2 atan(1), a right angle.
    return 2.0f * std::atan(radius / d);
}

CMatrix ReflectionMatrix(float a, float b, float c, float d)
{
    const float n[3] = {a, b, c};
    CMatrix m;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.m[4 * row + column] = (row == column ? 1.0f : 0.0f) - 2.0f * n[row] * n[column];
    // The plane z = 5 is (0, 0, 1, -5): the z scale becomes -1 and the z offset 10, so z = 7 lands
    // on 3.
    for (int column = 0; column < 3; ++column)
        m.m[12 + column] = -2.0f * d * n[column];
    return m;
}

void ReflectCameraTransform(const CVector4& plane, CTransform& transform)
{
    const C3DVector n(plane.x, plane.y, plane.z);
    const auto reflectPoint = [&](const C3DVector& p) { return p - n * (2.0f * (Dot(n, p) + plane.w)); };
    // Directions leave out plane.w: moving the plane does not change how it turns an axis.
    const auto reflectAxis = [&](const C3DVector& v) { return v - n * (2.0f * Dot(n, v)); };
    const CQuaternion rotation = transform.GetRotation(CTransform::Root);
    const C3DVector forward = reflectAxis(RotateVector(rotation, C3DVector(0.0f, 0.0f, 1.0f)));
    // Only two axes are reflected, as a rotation cannot hold a mirroring. The change of handedness
    // is left to the caller, which DrawMirrorPass handles with SetMirror.
    const C3DVector up = reflectAxis(RotateVector(rotation, C3DVector(0.0f, -1.0f, 0.0f)));
    transform.SetPosition(CTransform::Root, reflectPoint(transform.GetPosition(CTransform::Root)));
    transform.SetRotation(CTransform::Root, CQuaternion(forward, up));
}
