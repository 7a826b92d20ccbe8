/*
 * Draws one item inside a pushed state, so the projector, fog and camera transforms end with it.
 * DrawLitModel sets up texture stage 1, the camera, the lights and the fog, then hands the meshes
 * to DrawModelMeshes, which picks the skinned or the plain walk.
 */
#include "world3d/render/LitModelDraw.h"

#include "display/device/Direct3DTexture.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "foundation/Color.h"
#include "world3d/render/LightArithmetic.h"
#include "world3d/render/RenderMatrices.h"

#include <cstddef>

namespace {

using namespace RenderStateValues;

constexpr float FogDensity = 0.66f;
constexpr std::size_t ItemLights = 2;

void SetProjector(CCamera& frame, const CSceneLighting& lighting)
{
    CRenderState::SetTextureCombine(1, ArgTexture, OpModulate2x, ArgCurrent, ArgTexture, OpModulate2x, ArgCurrent);
    CRenderState::SetTransform(CRenderState::MatrixTexture + 1, ProjectionToTexture(frame, *lighting.projector));
    CRenderState::SetTexture(1, lighting.projectorPicture->surface.GetTexture());
    CRenderState::SetTextureWrap(1, WrapClamp, WrapClamp, WrapClamp);
    CRenderState::SetTextureTransformFlags(1, ProjectedFourCoordinates);
    // The coordinates come from the vertex's camera-space position, not from the mesh; the stage's
    // matrix then takes them into the projector's picture.
    CRenderState::SetTexCoordGen(1, CameraSpacePosition);
}

void AddLights(CModelRenderer& renderer, const CSceneLighting& lighting, const C3DVector& centre)
{
    for (CLight* light : StrongestLights(lighting.lights, centre, ItemLights))
        renderer.AddLight(light);
}

void SetFog(const CSceneLighting& lighting)
{
    // A ramp that ends where it starts, or before, has no linear fog.
    if (!(lighting.fogEnd > lighting.fogStart))
        return;
    const CColor colour(lighting.fogColor);
    CRenderState::EnableFog(true);
    CRenderState::SetFogColor(
        {colour.Red() / 255.0f, colour.Green() / 255.0f, colour.Blue() / 255.0f, colour.Alpha() / 255.0f});
    // Linear fog works from start and end; in Direct3D density matters only to the exponential
    // modes.
    CRenderState::SetFog(FogLinear, lighting.fogStart, lighting.fogEnd, FogDensity);
}

} // namespace

void DrawLitModel(CModelRenderer& renderer, CCamera& frame, const CSceneLighting* lighting, C3DModel& model,
                  const C3DVector& centre)
{
    CRenderState::Push(false);
    if (lighting && lighting->projector)
        SetProjector(frame, *lighting);
    CRenderState::SetTextureEnvMode(0, EnvTextureTimesIncoming);
    renderer.SetCamera(&frame);
    if (lighting)
        AddLights(renderer, *lighting, centre);
    // A fogEnd of 0 means the view has no fog.
    if (lighting && lighting->fogEnd != 0.0f)
        SetFog(*lighting);
    DrawModelMeshes(renderer, model);
    // The renderer keeps its light list across draws and Pop does not touch it, so without this
    // the next item would also be lit by these lights.
    renderer.ClearLights();
    CRenderState::Pop();
}

void DrawModelMeshes(CModelRenderer& renderer, C3DModel& model)
{
    // The skinned walk does no view culling, so an item with a skeleton is drawn even when out of
    // view.
    if (!model.skeletonTree.nodes.empty())
        renderer.DrawSkinnedNodes(&model.skeletonTree, model.visibleTree);
    else
        renderer.DrawNodes(model.visibleTree, true);
}
