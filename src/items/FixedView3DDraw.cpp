// The fixed 3D view's drawing: the background, then its model written into depth only, so
// that the 3D items drawn after it pass behind the scenery the picture shows; and the light
// arithmetic the view and its items share.

#include "items/FixedView3DItem.h"

#include "core/Core.h"
#include "core/world/Scene.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "display/surface/SurfaceDraw.h"
#include "display/surface/SurfaceDraw3D.h"
#include "items/Item3D.h"
#include "foundation/Color.h"
#include "foundation/Matrix3.h"
#include "world3d/DebugDraw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t ClearDepthAndStencil = 0x2 | 0x4;
constexpr std::uint32_t FillWireframe = 1;
constexpr std::uint32_t CullClockwise = 2;
constexpr float PickRadius = 10.0f;
constexpr int CircleSegments = 24;
constexpr std::uint32_t CoefficientTerms = 0x1000 | 0x2000 | 0x4000;
constexpr std::uint32_t LinearTerm = 0x2000;
constexpr std::uint32_t QuadraticTerm = 0x4000;

// A finite result or 0, so that sorting by it stays well defined.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

float RangeAttenuation(const CLight& light, float d)
{
    const float start = light.a0;
    const float end = light.a1;
    if (light.flags & CLight::Point) {
        if (d <= start)
            return 1.0f;
        // A range that ends where it starts is a hard edge.
        if (d >= end || end <= start)
            return 0.0f;
        const float t = (d - start) / (end - start);
        return 1.0f - t * t * (3.0f - 2.0f * t);
    }
    if (light.flags & CLight::Spot)
        return d < end && end > 0.0f ? 1.0f - d / end : 0.0f;
    return 0.0f;
}

float CoefficientAttenuation(const CLight& light, float d)
{
    if ((light.flags & CoefficientTerms) == 0)
        return 1.0f;
    float sum = light.a0;
    if (light.flags & LinearTerm)
        sum += light.a1 * d;
    if (light.flags & QuadraticTerm)
        sum += light.a2 * d * d;
    // A sum that is not positive has no meaningful inverse: the light stays unattenuated.
    return sum > 0.0f ? 1.0f / sum : 1.0f;
}

CVector4 Rgba(int red, int green, int blue) { return {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f}; }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// first, then second, for row vectors.
CMatrix Then(const CMatrix& first, const CMatrix& second) { return second * first; }

// Clip space to texture space: x and y from -1..1 to 0..1, y downwards.
CMatrix ClipToTexture()
{
    CMatrix m;
    m.m[0] = 0.5f;
    m.m[5] = -0.5f;
    m.m[12] = 0.5f;
    m.m[13] = 0.5f;
    return m;
}

} // namespace

bool IsKeyToggled(const char* key)
{
    const DWORD device = g_keyboard.deviceCode[GetKeyCode(key)];
    return device < KeyboardBlock::CodeCount && g_keyboard.toggleState[device] != 0;
}

CMatrix WorldMatrixOf(CTransform& transform)
{
    return CMatrix(CMatrix3(transform.GetRotation(CTransform::Root)), transform.GetPosition(CTransform::Root),
                   transform.GetScale(CTransform::Root));
}

CMatrix ProjectionToTexture(CCamera& seen, CCamera& projector)
{
    const CMatrix toProjector =
        Then(WorldMatrixOf(seen.GetTransform()), WorldMatrixOf(projector.GetTransform()).GetInverse());
    return Then(Then(toProjector, projector.GetProjectionMatrix()), ClipToTexture());
}

float GetLightAttenuation(const CLight& light, float d)
{
    const float value =
        (light.flags & CLight::RangeLimited) ? RangeAttenuation(light, d) : CoefficientAttenuation(light, d);
    return Finite(value);
}

float GetLightIntensity(const CLight& light, float d)
{
    const auto& [red, green, blue, alpha] = light.diffuse;
    const float lightness = (std::max({red, green, blue}) + std::min({red, green, blue})) * 0.5f;
    return Finite(GetLightAttenuation(light, d) * lightness);
}

int ShadowIntensity(const CLight& light, const C3DVector& v)
{
    const float dist = v.Length();
    float f = 0.0f;
    if (light.flags & CLight::Point) {
        f = GetLightIntensity(light, dist);
    } else if (light.flags & CLight::Spot) {
        const float cosine = dist > 0.0f ? v.z / dist : 1.0f;
        const float outer = light.coneCosine;
        const float inner = light.a2;
        if (cosine <= outer)
            f = 0.0f;
        else if (!(light.flags & CLight::RangeLimited))
            f = GetLightIntensity(light, dist) * std::pow(cosine, light.falloff);
        else if (cosine > inner || inner <= outer)
            f = GetLightIntensity(light, dist);
        else
            f = GetLightIntensity(light, dist) * (cosine - outer) / (inner - outer);
    }
    return int(std::clamp(Finite(f) * 255.0f, 0.0f, 255.0f));
}

float ComputeViewAngle(CCamera& camera, const C3DVector& point, float radius)
{
    const float d = (point - camera.GetTransform().GetPosition(CTransform::Root)).Length();
    // From the point itself the item fills every direction.
    if (d <= 0.0f)
        return 3.1415927f;
    return 2.0f * std::atan(radius / d);
}

CMatrix ReflectionMatrix(float a, float b, float c, float d)
{
    const float n[3] = {a, b, c};
    CMatrix m;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.m[4 * row + column] = (row == column ? 1.0f : 0.0f) - 2.0f * n[row] * n[column];
    for (int column = 0; column < 3; ++column)
        m.m[12 + column] = -2.0f * d * n[column];
    return m;
}

void ReflectCameraTransform(const CVector4& plane, CTransform& transform)
{
    const C3DVector n(plane.x, plane.y, plane.z);
    const auto reflectPoint = [&](const C3DVector& p) { return p - n * (2.0f * (Dot(n, p) + plane.w)); };
    const auto reflectAxis = [&](const C3DVector& v) { return v - n * (2.0f * Dot(n, v)); };
    const CQuaternion rotation = transform.GetRotation(CTransform::Root);
    const C3DVector forward = reflectAxis(RotateVector(rotation, C3DVector(0.0f, 0.0f, 1.0f)));
    const C3DVector up = reflectAxis(RotateVector(rotation, C3DVector(0.0f, -1.0f, 0.0f)));
    transform.SetPosition(CTransform::Root, reflectPoint(transform.GetPosition(CTransform::Root)));
    transform.SetRotation(CTransform::Root, CQuaternion(forward, up));
}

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
    CRenderState::SetDepthTest(RenderStateValues::DepthOff);
    CRenderState::SetDepthWrite(false);
    CFixedViewItem::OnPaint();
    CRenderState::Pop();
    if (!IsVisible())
        return;
    CScene* scene = CCore::GetInstance()->GetCurScenePtr();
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

void CFixedView3DItem::DrawLayer(CCamera* camera, const std::vector<C3DItem*>& items)
{
    CDisplay::Clear(ClearDepthAndStencil, CColor(0u), 1.0f, 0);
    const bool developer = CCore::GetInstance()->IsDeveloperMode();
    if (camera) {
        CRenderState::Push(false);
        DrawMirror(*camera, items);
        DrawDepth(*camera, developer);
        DrawShadows(*camera, items);
        CRenderState::Pop();
    }
    if (camera && developer && IsKeyToggled("d"))
        DrawDebug(*camera);
    // The developer keeps the depth with "z" off, to see what the depth pass wrote.
    if (!developer || IsKeyToggled("z"))
        CDisplay::Clear(ClearDepthAndStencil, CColor(0u), 1.0f, 0);
}

void CFixedView3DItem::DrawDepth(CCamera& camera, bool developer)
{
    m_renderer.SetCamera(&camera);
    if (developer && IsKeyToggled("c"))
        CRenderState::SetFillMode(FillWireframe);
    else
        CRenderState::SetColorMask(false, false, false, false);
    m_renderer.ResetDrawList();
    m_renderer.DrawNodes(*m_model->GetActiveNodes(), true);
    m_renderer.FlushDrawList();
    m_renderer.ResetDrawList();
    CRenderState::SetColorMask(true, true, true, true);
    CRenderState::SetDepthWrite(false);
}

void CFixedView3DItem::DrawDebug(CCamera& camera)
{
    using namespace RenderStateValues;
    CRenderState::Push(false);
    CRenderState::SetTransform(CRenderState::MatrixView, WorldMatrixOf(camera.GetTransform()).GetInverse());
    CRenderState::SetTransform(CRenderState::MatrixProjection, camera.GetProjectionMatrix());
    CRenderState::EnableColor(true);
    CRenderState::SetColor(Rgba(128, 128, 128));
    CRenderState::EnableBlending(true);
    CRenderState::SetBlendFunc(BlendOne, BlendAdd, BlendOne);
    CRenderState::SetCullMode(CullNone);
    CRenderState::SetFillMode(FillWireframe);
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
    CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());
    CRenderState::SetColor(Rgba(0, 32, 32));
    for (const auto& [name, ground] : m_grounds) {
        const auto count = std::uint32_t(ground.GetIndices().size());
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
        CRenderState::EnableColor(false);
        CRenderState::SetTextureCombine(0, ArgCurrent, OpSelectArg1, ArgCurrent, ArgCurrent, OpSelectArg1, ArgCurrent);
        DrawDebugAxes(20.0f);
        CRenderState::EnableColor(true);
        CRenderState::SetColor(Rgba(128, 0, 0));
        DrawDebugCircle({}, 3.0f, CircleSegments);
    }
    CRenderState::SetCullMode(CullClockwise);
    CRenderState::SetFillMode(FillSolid);
    CRenderState::SetColor(Rgba(32, 32, 32));
    for (CModelNode& node : nodes.nodes) {
        if (!node.mesh || !StartsWith(node.name, "#Trigger"))
            continue;
        CRenderState::SetTransform(CRenderState::MatrixModel, WorldMatrixOf(node.transform));
        DrawDebugBox(node.mesh->box, false);
        DrawDebugBox(node.mesh->box, true);
    }
    CRenderState::Pop();
    DrawNodeNames(camera);
}

void CFixedView3DItem::DrawNodeNames(CCamera& camera)
{
    Tarnwel::CSurface* screen = CCore::GetInstance()->GetScreenSurface();
    if (!screen)
        return;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(screen, Tarnwel::SurfaceLockWrite);
    for (CModelNode& node : m_model->GetActiveNodes()->nodes)
        if (StartsWith(node.name, "#"))
            SurfaceDrawText3D(*screen, camera, node.transform, {}, node.name.c_str(), SurfaceBounds(*screen),
                              CColor(0xFFFFFFFF));
}
