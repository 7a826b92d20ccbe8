#pragma once

#include "foundation/Transform.h"

// A node's world scale as the hierarchy caches it: the parent's times its own, a product
// of 0 counting as 1. (GetScale answers with the local value for the root's children, which
// may be 0.)
inline float WorldScale(CTransform& node) { return MultiplyOrOne(1.0f, node.GetScale(CTransform::Root)); }

// A world point in the object space of node: rotated back and divided by the world scale.
inline C3DVector ToObjectSpace(CTransform& node, const C3DVector& world)
{
    const C3DVector local =
        InverseRotateVector(node.GetRotation(CTransform::Root), world - node.GetPosition(CTransform::Root));
    const float scale = WorldScale(node);
    return {local.x / scale, local.y / scale, local.z / scale};
}
