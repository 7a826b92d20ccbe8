// The 3D item's drawing: its meshes with the view's projector, its two strongest lights and
// its fog, and the developer's overlay.

#include "items/Item3D.h"

#include "items/FixedView3DItem.h"

#include "core/Core.h"
#include "core/world/Scene.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "display/surface/SurfaceDraw3D.h"
#include "foundation/Color.h"
#include "world3d/DebugDraw.h"
#include "world3d/ModelRenderer.h"
#include "world3d/WorldFrame.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr std::uint32_t OpModulate2x = 4;
constexpr std::uint32_t EnvTextureTimesIncoming = 2;
constexpr std::uint32_t ProjectedFourCoordinates = 0x18;
constexpr std::uint32_t CameraSpacePosition = 5;
constexpr std::uint32_t FogLinear = 2;
constexpr float FogDensity = 0.66f;
constexpr float LeastLightWeight = 0.01f;
constexpr std::size_t ItemLights = 2;
constexpr std::uint32_t FillWireframe = 1;
constexpr int CircleSegments = 24;

CVector4 Rgba(int red, int green, int blue) { return {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f}; }

} // namespace

void C3DItem::OnPaint()
{
    if (!IsVisible())
        return;
    CModelRenderer renderer;
    CScene* scene = CCore::GetInstance()->GetCurScenePtr();
    CCamera* frame = scene ? scene->GetFrame() : nullptr;
    if (!frame)
        return;
    Draw(renderer, *frame);
    if (CCore::GetInstance()->IsDeveloperMode() && IsKeyToggled("d"))
        DrawOverlay(*frame);
}

void C3DItem::Draw(CModelRenderer& renderer, CCamera& frame)
{
    CRenderState::Push(false);
    // Without a view the item draws in neutral light, without projector or fog.
    if (m_view && m_view->GetProjectorCamera())
        SetProjector(frame);
    CRenderState::SetTextureEnvMode(0, EnvTextureTimesIncoming);
    const C3DVector centre = GetBoundingSphere().centre;
    renderer.SetCamera(&frame);
    if (m_view)
        AddLights(renderer, centre);
    if (m_view && m_view->GetFogEnd() != 0.0f)
        SetFog();
    AddToDrawList(renderer);
    renderer.ClearLights();
    CRenderState::Pop();
}

void C3DItem::SetProjector(CCamera& frame)
{
    using namespace RenderStateValues;
    CRenderState::SetTextureCombine(1, ArgTexture, OpModulate2x, ArgCurrent, ArgTexture, OpModulate2x, ArgCurrent);
    CRenderState::SetTransform(CRenderState::MatrixTexture + 1,
                               ProjectionToTexture(frame, *m_view->GetProjectorCamera()));
    CRenderState::SetTexture(1, m_view->GetProjectorPicture().surface.GetTexture());
    CRenderState::SetTextureWrap(1, WrapClamp, WrapClamp, WrapClamp);
    CRenderState::SetTextureTransformFlags(1, ProjectedFourCoordinates);
    CRenderState::SetTexCoordGen(1, CameraSpacePosition);
}

std::vector<CLight*> StrongestLights(std::vector<CLight>& lights, const C3DVector& centre, std::size_t count)
{
    struct Candidate {
        float weight;
        CLight* light;
    };
    std::vector<Candidate> candidates;
    for (CLight& light : lights) {
        const float d = (WorldFrame(light.transform).position - centre).Length();
        const float weight = GetLightIntensity(light, d);
        if (weight > LeastLightWeight)
            candidates.push_back({weight, &light});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
    std::vector<CLight*> strongest;
    for (std::size_t i = 0; i < std::min(count, candidates.size()); ++i)
        strongest.push_back(candidates[i].light);
    return strongest;
}

void C3DItem::AddLights(CModelRenderer& renderer, const C3DVector& centre)
{
    for (CLight* light : StrongestLights(m_view->GetLights(), centre, ItemLights))
        renderer.AddLight(light);
}

void C3DItem::SetFog()
{
    // A ramp that ends where it starts, or before, has no linear fog.
    if (!(m_view->GetFogEnd() > m_view->GetFogStart()))
        return;
    const CColor colour(m_view->GetFogColor());
    CRenderState::EnableFog(true);
    CRenderState::SetFogColor(
        {colour.Red() / 255.0f, colour.Green() / 255.0f, colour.Blue() / 255.0f, colour.Alpha() / 255.0f});
    CRenderState::SetFog(FogLinear, m_view->GetFogStart(), m_view->GetFogEnd(), FogDensity);
}

void C3DItem::AddToDrawList(CModelRenderer& renderer)
{
    renderer.ResetDrawList();
    if (!m_model.skeletonTree.nodes.empty())
        renderer.DrawSkinnedNodes(&m_model.skeletonTree, m_model.visibleTree);
    else
        renderer.DrawNodes(m_model.visibleTree, true);
    renderer.FlushDrawList();
}

void C3DItem::DrawOverlay(CCamera& frame)
{
    using namespace RenderStateValues;
    CRenderState::Push(false);
    CRenderState::SetTransform(CRenderState::MatrixView, WorldMatrixOf(frame.GetTransform()).GetInverse());
    CRenderState::SetTransform(CRenderState::MatrixProjection, frame.GetProjectionMatrix());
    CRenderState::SetCullMode(CullNone);
    CRenderState::SetFillMode(FillWireframe);
    CRenderState::EnableColor(true);
    CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());
    for (int line = -200; line <= 200; line += 50) {
        CRenderState::SetColor(line % 100 == 0 ? Rgba(0, 0, 0) : Rgba(128, 128, 128));
        DrawDebugLine({float(line), 0, -200}, {float(line), 0, 200});
        DrawDebugLine({-200, 0, float(line)}, {200, 0, float(line)});
    }
    CRenderState::EnableBlending(true);
    CRenderState::SetTransform(CRenderState::MatrixModel, WorldMatrixOf(ItemNode()));
    DrawDebugAxes(100.0f);
    CRenderState::SetColor(Rgba(255, 255, 0));
    DrawDebugCircle({}, 10.0f, CircleSegments);
    if (m_hasAutomaton && m_state.activeRoot) {
        CRenderState::SetTransform(CRenderState::MatrixModel, WorldMatrixOf(*m_state.activeRoot));
        CRenderState::SetColor(Rgba(0, 0, 255));
        DrawDebugCircle({}, 10.0f, CircleSegments);
    }
    CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());
    CRenderState::SetColor(Rgba(255, 0, 0));
    for (std::size_t i = 1; i < m_path.size(); ++i)
        DrawDebugLine(m_path[i - 1], m_path[i]);
    CRenderState::Pop();
    Tarnwel::CSurface* screen = CCore::GetInstance()->GetScreenSurface();
    if (!screen)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "(%d %d)", m_moving ? 1 : 0, m_turning ? 1 : 0);
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(screen, Tarnwel::SurfaceLockWrite);
    SurfaceDrawText3D(*screen, frame, *CTransform::Root, GetPosition3D() + C3DVector(0, -200, 0), text,
                      SurfaceBounds(*screen), CColor(0xFFFF0000));
}
