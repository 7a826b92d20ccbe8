#include "geometry/RelativeTransform.h"

#include "geometry/NodeScale.h"

#include "foundation/Matrix3.h"
#include "foundation/Quaternion.h"

CRelativeTransform& ComputeRelativeTransform(CRelativeTransform& out, CTransform& a, CTransform& b, int mode)
{
    out = CRelativeTransform();
    if (mode != RelativeRotationOnly && mode != RelativeFull)
        return out;
    // The world queries bring stale world values up to date.
    const CQuaternion aRotation = a.GetRotation(CTransform::Root);
    const CQuaternion bRotation = b.GetRotation(CTransform::Root);
    const CMatrix3 rotation(aRotation.ConjugateMultiply(bRotation));
    if (mode == RelativeRotationOnly) {
        out.rotation = rotation;
        return out;
    }

    // Scales as the hierarchy caches them: the root's children answer with a local 0 as 0.
    const float inverse = 1.0f / WorldScale(a);
    const float bScale = WorldScale(b);
    const C3DVector d = (b.GetPosition(CTransform::Root) - a.GetPosition(CTransform::Root)) * inverse;
    out.position = InverseRotateVector(aRotation, d);
    const float factor = bScale * inverse;
    out.rotation = rotation;
    for (float& entry : out.rotation.m)
        entry *= factor;
    const float scale = bScale * inverse;
    out.scale = scale == 0.0f ? 1.0f : scale;
    return out;
}
