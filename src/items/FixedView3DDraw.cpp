// The fixed 3D view's drawing: the background, then its layer's passes over the 3D items
// with the view's lighting, and the developer's overlay.

#include "items/FixedView3DItem.h"

#include "core/Core.h"
#include "core/FrameInput.h"
#include "core/world/Scene.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "display/surface/SurfaceDraw.h"
#include "display/surface/SurfaceDraw3D.h"
#include "items/Item3D.h"
#include "foundation/Color.h"
#include "world3d/DebugDraw.h"
#include "world3d/render/RenderMatrices.h"
#include "world3d/render/ScenePasses.h"

#include <string>
#include <vector>

namespace {

using namespace RenderStateValues;

// Colour is not in the mask, so these clears leave the painted background picture in place.
constexpr std::uint32_t ClearDepthAndStencil = ClearDepth | ClearStencil;
constexpr float PickRadius = 10.0f;
constexpr int CircleSegments = 24;

CVector4 Rgba(int red, int green, int blue) { return {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f}; }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

void CFixedView3DItem::Reset()
{
    CFixedViewItem::Reset();
    m_renderer.CreateVertexBuffer();
}

void CFixedView3DItem::OnPaint()
{
    // The picture lies at the near plane, in front of any depth, and the layer clears the
    // depth before anything reads it: neither the test nor the write can change a pixel.
    CRenderState::Push(false);
    CRenderState::SetDepthTest(DepthOff);
    CRenderState::SetDepthWrite(false);
    CFixedViewItem::OnPaint();
    CRenderState::Pop();
    if (!IsVisible())
        return;
    CScene* scene = CCore::GetInstance()->GetCurScenePtr();
    // Without a scene there is no camera to draw with, but the layer's depth clear must still
    // happen.
    if (!scene) {
        DrawLayer(nullptr, {});
        return;
    }
    std::vector<C3DItem*> items;
    for (CItem* item : scene->Get3DItems())
        if (auto* item3d = dynamic_cast<C3DItem*>(item))
            items.push_back(item3d);
    DrawLayer(scene->GetFrame(), items);
}

// Clears the depth, runs the mirror, depth and shadow passes, adds the developer's overlay and
// clears the depth again. The mirror and shadow passes share one list of visible models, gathered
// once. Without a camera only the clears are left. The key toggles count in developer mode only.
void CFixedView3DItem::DrawLayer(CCamera* camera, const std::vector<C3DItem*>& items)
{
    CDisplay::Clear(ClearDepthAndStencil, CColor(0u), 1.0f, 0);
    const bool developer = CCore::GetInstance()->IsDeveloperMode();
    if (camera) {
        const CSceneLighting lighting = GetLighting();
        std::vector<CLitModel> seen;
        for (C3DItem* item : items)
            if (item->IsVisible())
                seen.push_back(item->GetLitModel());
        CRenderState::Push(false);
        DrawMirrorPass(m_renderer, *camera, lighting, seen);
        DrawDepthPass(m_renderer, *camera, *m_model->GetActiveNodes(),
                      developer && CFrameInput::Get().IsKeyToggled("c"));
        DrawShadowPass(m_renderer, *camera, lighting, seen, m_shadowTexture, m_model->collisionTree);
        CRenderState::Pop();
    }
    if (camera && developer && CFrameInput::Get().IsKeyToggled("d"))
        DrawDebug(*camera);
    // The developer keeps the depth with "z" off, to see what the depth pass wrote.
    if (!developer || CFrameInput::Get().IsKeyToggled("z"))
        CDisplay::Clear(ClearDepthAndStencil, CColor(0u), 1.0f, 0);
}

// The projector picture and the shadow mask are handed over as pointers to this item's members, so
// the result must not outlive the view. A null shadowMask says that there is no mask.
CSceneLighting CFixedView3DItem::GetLighting()
{
    CSceneLighting lighting;
    lighting.lights = m_lights;
    lighting.shadowLights = m_shadowLights;
    lighting.projector = m_projectorCamera;
    lighting.projectorPicture = &m_projectorPicture;
    lighting.fogStart = m_fogStart;
    lighting.fogEnd = m_fogEnd;
    lighting.fogColor = m_fogColor;
    lighting.mirrorNode = m_mirrorNode;
    lighting.shadowMask = m_hasShadowMask ? &m_shadowMask : nullptr;
    return lighting;
}

// All shapes are drawn under one pushed state, and each block relies on the blending, fill mode
// and colour left by those before it, so blocks cannot be reordered without setting these again.
// The grounds shown are those BuildGround last stored.
void CFixedView3DItem::DrawDebug(CCamera& camera)
{
    CRenderState::Push(false);
    CRenderState::SetTransform(CRenderState::MatrixView, WorldMatrixOf(camera.GetTransform()).GetInverse());
    CRenderState::SetTransform(CRenderState::MatrixProjection, camera.GetProjectionMatrix());
    CRenderState::EnableColor(true);
    CRenderState::SetColor(Rgba(128, 128, 128));
    CRenderState::EnableBlending(true);
    // Source plus destination at full weight: the overlay only brightens the picture, and marks
    // that overlap add up, two layers of 32 giving 64.
    CRenderState::SetBlendFunc(BlendOne, BlendAdd, BlendOne);
    CRenderState::SetCullMode(CullNone);
    CRenderState::SetFillMode(FillWireframe);
    // Without this the overlay would change the depth left by the passes, which the developer can
    // keep on screen through "z".
    CRenderState::SetDepthWrite(false);
    const CPickResult pick = PickPoint(&camera, float(CFrameInput::Get().GetX()), float(CFrameInput::Get().GetY()));
    if (pick.hit) {
        CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());
        DrawDebugCircle(pick.point, PickRadius, CircleSegments);
    }
    for (CLight& light : m_lights) {
        CRenderState::SetTransform(CRenderState::MatrixModel, WorldMatrixOf(light.transform));
        CRenderState::SetColor({light.diffuse[0], light.diffuse[1], light.diffuse[2], light.diffuse[3]});
        DrawDebugCircle({}, 10.0f, CircleSegments);
        DrawDebugCircle({}, 12.0f, CircleSegments);
    }
    // Back to identity, because BuildGround has already stored world positions; the matrix of the
    // last light would move the grounds a second time.
    CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());
    CRenderState::SetColor(Rgba(0, 32, 32));
    for (const auto& [name, ground] : m_grounds) {
        const auto count = std::uint32_t(ground.GetIndices().size());
        // Filled first, then as wireframe: under additive blending the pixels covered by both get
        // the colour twice. The loop ends in wireframe, the mode the node circles below are drawn
        // in.
        CRenderState::SetFillMode(FillSolid);
        DrawDebugLines(count, ground.GetVertices().data(), ground.GetIndices().data());
        CRenderState::SetFillMode(FillWireframe);
        DrawDebugLines(count, ground.GetVertices().data(), ground.GetIndices().data());
    }
    CModelNodeTree& nodes = *m_model->GetActiveNodes();
    for (CModelNode& node : nodes.nodes) {
        if (!StartsWith(node.name, "#"))
            continue;
        CRenderState::SetTransform(CRenderState::MatrixModel, WorldMatrixOf(node.transform));
        // The single colour is off for the axes, so the one last set does not apply to them, and
        // on again for the circle, which sets its own.
        CRenderState::EnableColor(false);
        CRenderState::SetTextureCombine(0, ArgCurrent, OpSelectArg1, ArgCurrent, ArgCurrent, OpSelectArg1, ArgCurrent);
        DrawDebugAxes(20.0f);
        CRenderState::EnableColor(true);
        CRenderState::SetColor(Rgba(128, 0, 0));
        DrawDebugCircle({}, 3.0f, CircleSegments);
    }
    // With culling off, the near and far sides of a closed box would both be added to the same
    // pixel; dropping one facing avoids that.
    CRenderState::SetCullMode(CullClockwise);
    CRenderState::SetFillMode(FillSolid);
    CRenderState::SetColor(Rgba(32, 32, 32));
    for (CModelNode& node : nodes.nodes) {
        // The mesh is tested first, as the box is read through it. Trigger nodes also start with
        // "#", so the loop above has already given them axes and a circle.
        if (!node.mesh || !StartsWith(node.name, "#Trigger"))
            continue;
        CRenderState::SetTransform(CRenderState::MatrixModel, WorldMatrixOf(node.transform));
        DrawDebugBox(node.mesh->box, false);
        DrawDebugBox(node.mesh->box, true);
    }
    CRenderState::Pop();
    // The names are written straight into the locked screen surface and not through the render
    // states, so they can follow the Pop.
    DrawNodeNames(camera);
}

void CFixedView3DItem::DrawNodeNames(CCamera& camera)
{
    Tarnwel::CSurface* screen = CCore::GetInstance()->GetScreenSurface();
    if (!screen)
        return;
    Tarnwel::CSurfaceLocks locks;
    // One lock around the loop serves all the names, each drawn at its node's origin and bounded
    // by the surface.
    locks.Lock(screen, Tarnwel::SurfaceLockWrite);
    for (CModelNode& node : m_model->GetActiveNodes()->nodes)
        if (StartsWith(node.name, "#"))
            SurfaceDrawText3D(*screen, camera, node.transform, {}, node.name.c_str(), SurfaceBounds(*screen),
                              CColor(0xFFFFFFFF));
}
