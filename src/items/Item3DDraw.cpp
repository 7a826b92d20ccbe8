// The 3D item's drawing: its model lit by its view's lighting, and the developer's overlay.

#include "items/Item3D.h"

#include "items/FixedView3DItem.h"

#include "core/Core.h"
#include "core/FrameInput.h"
#include "core/world/Scene.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "display/surface/SurfaceDraw3D.h"
#include "foundation/Color.h"
#include "world3d/DebugDraw.h"
#include "world3d/model/ModelRenderer.h"
#include "world3d/render/LitModelDraw.h"
#include "world3d/render/RenderMatrices.h"

#include <cstdio>
#include <optional>

namespace {

using namespace RenderStateValues;

constexpr int CircleSegments = 24;

// Maps 0 to 255 onto 0 to 1 with full alpha: 128 becomes about 0.502.
CVector4 Rgba(int red, int green, int blue) { return {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f}; }

} // namespace

void C3DItem::OnPaint()
{
    if (!IsVisible())
        return;
    CModelRenderer renderer;
    // The camera belongs to the current scene, not to m_scene; without a scene or camera nothing
    // is drawn, the overlay included.
    CScene* scene = CCore::GetInstance()->GetCurScenePtr();
    CCamera* frame = scene ? scene->GetFrame() : nullptr;
    if (!frame)
        return;
    Draw(renderer, *frame);
    if (CCore::GetInstance()->IsDeveloperMode() && CFrameInput::Get().IsKeyToggled("d"))
        DrawOverlay(*frame);
}

void C3DItem::Draw(CModelRenderer& renderer, CCamera& frame)
{
    // Without a view the item draws in neutral light, without projector or fog.
    if (!m_view) {
        DrawLitModel(renderer, frame, nullptr, m_model, GetBoundingSphere().centre);
        return;
    }
    // The lighting is fetched anew for each draw and held in a local, so the pointer passed below
    // stays valid for the whole call.
    const CSceneLighting lighting = m_view->GetLighting();
    DrawLitModel(renderer, frame, &lighting, m_model, GetBoundingSphere().centre);
}

void C3DItem::AddToDrawList(CModelRenderer& renderer) { DrawModelMeshes(renderer, m_model); }

CLitModel C3DItem::GetLitModel()
{
    // The result points at m_model and does not copy it, so it must not outlive the item. Its
    // lighting stays empty without a view.
    CLitModel lit{&m_model, GetBoundingSphere(), GetPosition3D(), (m_shadowFlags & CastsShadow) != 0, std::nullopt};
    if (m_view)
        lit.lighting = m_view->GetLighting();
    return lit;
}

void C3DItem::DrawOverlay(CCamera& frame)
{
    // Every state set below is undone by the Pop, so no return may be put between the two.
    CRenderState::Push(false);
    CRenderState::SetTransform(CRenderState::MatrixView, WorldMatrixOf(frame.GetTransform()).GetInverse());
    CRenderState::SetTransform(CRenderState::MatrixProjection, frame.GetProjectionMatrix());
    CRenderState::SetCullMode(CullNone);
    CRenderState::SetFillMode(FillWireframe);
    CRenderState::EnableColor(true);
    // An identity model matrix puts the grid in world coordinates, on the plane y = 0.
    CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());
    // Nine lines each way, from -200 to 200: those at multiples of 100 are black, those at 50 and
    // 150 on either side grey.
    for (int line = -200; line <= 200; line += 50) {
        CRenderState::SetColor(line % 100 == 0 ? Rgba(0, 0, 0) : Rgba(128, 128, 128));
        DrawDebugLine({float(line), 0, -200}, {float(line), 0, 200});
        DrawDebugLine({-200, 0, float(line)}, {200, 0, float(line)});
    }
    CRenderState::EnableBlending(true);
    // From here the axes and the yellow circle are drawn in the moved node's own frame; the blue
    // circle below marks the automaton's active root, which can stand elsewhere.
    CRenderState::SetTransform(CRenderState::MatrixModel, WorldMatrixOf(ItemNode()));
    DrawDebugAxes(100.0f);
    CRenderState::SetColor(Rgba(255, 255, 0));
    DrawDebugCircle({}, 10.0f, CircleSegments);
    if (m_hasAutomaton && m_state.activeRoot) {
        CRenderState::SetTransform(CRenderState::MatrixModel, WorldMatrixOf(*m_state.activeRoot));
        CRenderState::SetColor(Rgba(0, 0, 255));
        DrawDebugCircle({}, 10.0f, CircleSegments);
    }
    // Path points are world positions, so the model matrix goes back to identity before they are
    // joined.
    CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());
    CRenderState::SetColor(Rgba(255, 0, 0));
    // Starting at 1 keeps i - 1 in range; a path of no or one point draws nothing.
    for (std::size_t i = 1; i < m_path.size(); ++i)
        DrawDebugLine(m_path[i - 1], m_path[i]);
    CRenderState::Pop();
    Tarnwel::CSurface* screen = CCore::GetInstance()->GetScreenSurface();
    if (!screen)
        return;
    char text[16];
    // The first digit is m_moving, the second m_turning: "(1 0)" is an item with a path end to
    // reach and no final rotation.
    std::snprintf(text, sizeof text, "(%d %d)", m_moving ? 1 : 0, m_turning ? 1 : 0);
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(screen, Tarnwel::SurfaceLockWrite);
    // Up is negative y here, so the text stands 200 units above the item.
    SurfaceDrawText3D(*screen, frame, *CTransform::Root, GetPosition3D() + C3DVector(0, -200, 0), text,
                      SurfaceBounds(*screen), CColor(0xFFFF0000));
}
