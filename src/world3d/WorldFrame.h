#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Transform.h"
#include "foundation/Vector.h"

// The world values of a transform, brought up to date, and the conversions between world
// points and points of its frame.
struct WorldFrame {
    explicit WorldFrame(CTransform& t)
    {
        t.UpdateWorld();
        rotation = t.GetRotation(CTransform::Root);
        position = t.GetPosition(CTransform::Root);
        scale = t.GetScale(CTransform::Root);
    }
    C3DVector FromWorld(const C3DVector& p) const
    {
        return InverseRotateVector(rotation, p - position) * (1.0f / scale);
    }
    C3DVector ToWorld(const C3DVector& p) const { return position + RotateVector(rotation, p * scale); }

    CQuaternion rotation;
    C3DVector position;
    float scale = 1.0f;
};
