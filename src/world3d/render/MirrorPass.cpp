// The mirror pass: the items reflected in the mirror node's mesh, within its stencil.

#include "world3d/render/ScenePasses.h"

#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "world3d/WorldFrame.h"
#include "world3d/render/LitModelDraw.h"
#include "world3d/render/RenderMatrices.h"

#include <cstdint>

namespace {

using namespace RenderStateValues;

constexpr std::uint32_t AllBits = 0xFFFFFFFFu;

} // namespace

// Works in two steps under one pushed state: the mirror's mesh first marks its pixels with 1 in
// the stencil, then the items are drawn from a reflected camera where the stencil equals 1.
void DrawMirrorPass(CModelRenderer& renderer, CCamera& camera, const CSceneLighting& lighting,
                    std::span<const CLitModel> items)
{
    CModelNode* mirrorNode = lighting.mirrorNode;
    if (!mirrorNode || !mirrorNode->mesh)
        return;
    CRenderState::Push(false);
    CRenderState::SetStencilMode(StencilOn);
    CRenderState::SetStencilRef(1, AllBits, AllBits);
    CRenderState::SetStencilFunc(StencilAlways);
    CRenderState::SetStencilOps(StencilKeep, StencilKeep, StencilReplace);
    // The marking mesh leaves no depth behind: the reflected items lie beyond the mirror's surface
    // and could be hidden by it.
    CRenderState::SetDepthWrite(false);
    CRenderState::SetColorMask(false, false, false, false);
    renderer.SetCamera(&camera);
    renderer.materialsOn = false;
    renderer.DrawNodeMesh(mirrorNode->transform, MaterialMeshEntryOf(mirrorNode->mesh), nullptr);

    // A copy, since the reflection below rewrites the transform and the caller's camera has to
    // stay as it is.
    CCamera reflected(camera);
    CRenderState::SetStencilFunc(StencilEqual);
    CRenderState::SetDepthWrite(true);
    CRenderState::SetColorMask(true, true, true, true);
    const WorldFrame mirror(mirrorNode->transform);
    const C3DVector n = RotateVector(mirror.rotation, C3DVector(0.0f, 0.0f, 1.0f));
    // The offset makes the plane's value 0 at the mirror's position: n (0, 0, 1) and position (0,
    // 0, 5) give (0, 0, 1, -5), so a point at z = 7 has the value 2.
    const CVector4 plane(n.x, n.y, n.z, -Dot(n, mirror.position));
    ReflectCameraTransform(plane, reflected.GetTransform());
    reflected.SetMirror(true);
    renderer.SetCamera(&reflected);
    renderer.materialsOn = true;

    CRenderState::Push(false);
    CRenderState::SetTransform(CRenderState::MatrixModel, WorldMatrixOf(reflected.GetTransform()));
    CRenderState::SetCullMode(CullCounterClockwise);
    for (const CLitModel& item : items) {
        const CBoundingSphere& sphere = item.sphere;
        const float s = Dot(n, sphere.centre - mirror.position);
        if (s < -sphere.radius)
            continue;
        // With a radius of 2, an item at s = -3 was skipped above, one at s = 1 is cut by the
        // plane, and one at s = 5 is drawn whole.
        CRenderState::SetClipPlane(-sphere.radius < s && s < sphere.radius, plane);
        DrawLitModel(renderer, reflected, item.lighting ? &*item.lighting : nullptr, *item.model, sphere.centre);
    }
    CRenderState::Pop();
    CRenderState::Pop();
}
