/*
 * Takes a point from a node's frame through world space into the camera's frame and projects it
 * there unless it is too near.
 */
#include "geometry/ScreenProjection.h"

#include "geometry/NodeScale.h"

#include "foundation/Camera.h"
#include "foundation/Transform.h"

CPointResult ProjectPointToScreen(CCamera& camera, CTransform& node, const C3DVector& point)
{
    CTransform* root = CTransform::Root;
    CTransform& view = camera.GetTransform();
    // Scale, rotation, then translation; the next statement undoes the camera's own in reverse
    // order.
    const C3DVector world = RotateVector(node.GetRotation(root), point * WorldScale(node)) + node.GetPosition(root);
    const C3DVector inCamera =
        InverseRotateVector(view.GetRotation(root), world - view.GetPosition(root)) * (1.0f / WorldScale(view));
    if (camera.ClassifyPoint(inCamera) & CCamera::OutNear)
        return {point, false};
    return {camera.Project(inCamera), true};
}
