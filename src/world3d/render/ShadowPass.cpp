// The shadow pass: each shadow light's shadows of the items, drawn from the light into the
// shadow texture and laid over the receivers' meshes.

#include "world3d/render/ScenePasses.h"

#include "display/device/Direct3DDevice.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "foundation/Color.h"
#include "geometry/Mesh.h"
#include "geometry/RelativeTransform.h"
#include "world3d/WorldFrame.h"
#include "world3d/render/LightArithmetic.h"
#include "world3d/render/LitModelDraw.h"
#include "world3d/render/RenderMatrices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace RenderStateValues;

constexpr std::uint32_t AllBits = 0xFFFFFFFFu;
constexpr float ShadowFieldOfView = 3.1415927f * 0.33333334f;
constexpr float ShadowFar = 1000000.0f;
constexpr float ShadowMargin = 1.1f;
const C3DVector Up(0.0f, -1.0f, 0.0f);

// The clip codes of the last receiver's vertices, kept from mesh to mesh.
std::vector<unsigned> g_clipCodes;

// The faces of a receiver mesh that take the shadow, and where the mesh lies.
struct ReceiverFaces {
    CTransform* transform = nullptr;
    CMesh* mesh = nullptr;
    std::vector<std::size_t> faces;
};

// A corner in the shadow texture's coordinates (s, t, r, q) and in the camera's clip space
// (x, y, z, w): both linear in the position, so a clipped edge interpolates them together.
struct ShadowCorner {
    float v[8];
};

// A half-space of the corners: the sum of coefficient times coordinate at least 0.
struct CornerPlane {
    float k[8];
};

CQuaternion Normalised(const CQuaternion& q)
{
    const float length = std::sqrt(Dot(q, q));
    return length > 0.0f ? CQuaternion(q.x / length, q.y / length, q.z / length, q.w / length) : CQuaternion();
}

void SetTarget(CTexture* texture)
{
    CRenderTargetDesc target;
    target.entries[0].texture = texture;
    CDisplay::SetRenderTarget(target);
}

// The faces of mesh that the shadow camera sees from their front and that lie at least
// partly in its view.
ReceiverFaces FindReceiverFaces(CCamera& shadow, CTransform& transform, CMesh& mesh)
{
    ReceiverFaces found{&transform, &mesh, {}};
    CRelativeTransform toCamera;
    ComputeRelativeTransform(toCamera, shadow.GetTransform(), transform, RelativeFull);
    if (shadow.ClassifyBox(toCamera, mesh.box) & CCamera::Outside)
        return found;
    if (g_clipCodes.size() < mesh.positions.size())
        g_clipCodes.resize(mesh.positions.size());
    unsigned common = AllBits;
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        C3DVector p;
        toCamera.rotation.TransformVector(p, mesh.positions[v]);
        g_clipCodes[v] = shadow.ClassifyPoint(p + toCamera.position);
        common &= g_clipCodes[v];
    }
    if (common != 0)
        return found;
    const C3DVector eye = WorldFrame(transform).FromWorld(WorldFrame(shadow.GetTransform()).position);
    const std::size_t faces = std::min(mesh.faceIndices.size() / 3, mesh.facePlanes.size());
    for (std::size_t f = 0; f < faces; ++f) {
        const std::uint16_t* corners = &mesh.faceIndices[3 * f];
        if (std::max({corners[0], corners[1], corners[2]}) >= mesh.positions.size())
            continue;
        if ((g_clipCodes[corners[0]] & g_clipCodes[corners[1]] & g_clipCodes[corners[2]]) != 0)
            continue;
        if (mesh.facePlanes[f].SignedValue(eye) < 0.0f)
            continue;
        found.faces.push_back(f);
    }
    return found;
}

std::vector<ReceiverFaces> FindReceivers(CCamera& shadow, CModelNodeTree& tree)
{
    std::vector<ReceiverFaces> receivers;
    for (CModelNode& node : tree.nodes) {
        if (!node.mesh)
            continue;
        ReceiverFaces found = FindReceiverFaces(shadow, node.transform, *node.mesh);
        if (!found.faces.empty())
            receivers.push_back(std::move(found));
    }
    return receivers;
}

// The faces in the vertex colour of the intensity.
void DrawReceivers(const std::vector<ReceiverFaces>& receivers, int intensity)
{
    const auto level = std::uint32_t(intensity);
    for (const ReceiverFaces& receiver : receivers) {
        CRenderState::SetTransform(CRenderState::MatrixModel, WorldMatrixOf(*receiver.transform));
        CRenderState::Color(CColor(level << 24 | level << 16 | level << 8 | level));
        CRenderState::Begin(RenderStateValues::TriangleList);
        for (std::size_t f : receiver.faces)
            for (int c = 0; c < 3; ++c)
                CRenderState::Vertex3(receiver.mesh->positions[receiver.mesh->faceIndices[3 * f + c]]);
        CRenderState::End();
    }
}

float Value(const CornerPlane& plane, const ShadowCorner& corner)
{
    float sum = 0.0f;
    for (int i = 0; i < 8; ++i)
        sum += plane.k[i] * corner.v[i];
    return sum;
}

// The polygon's part inside the plane.
std::vector<ShadowCorner> ClipPolygon(const std::vector<ShadowCorner>& polygon, const CornerPlane& plane)
{
    std::vector<ShadowCorner> inside;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const ShadowCorner& a = polygon[i];
        const ShadowCorner& b = polygon[(i + 1) % polygon.size()];
        const float da = Value(plane, a);
        const float db = Value(plane, b);
        if (da >= 0.0f)
            inside.push_back(a);
        if ((da >= 0.0f) == (db >= 0.0f))
            continue;
        const ShadowCorner& in = da >= 0.0f ? a : b;
        const ShadowCorner& out = da >= 0.0f ? b : a;
        const float dIn = da >= 0.0f ? da : db;
        const float dOut = da >= 0.0f ? db : da;
        const float t = dIn / (dIn - dOut);
        ShadowCorner cut;
        for (int k = 0; k < 8; ++k)
            cut.v[k] = in.v[k] + (out.v[k] - in.v[k]) * t;
        inside.push_back(cut);
    }
    return inside;
}

// The half-spaces where the projected texture coordinates s / q and t / q lie in 0..1 and
// the corner is not nearer than the camera's near plane: in front of the projector (q > 0),
// or behind it (q < 0), where the projection lands mirrored.
std::vector<CornerPlane> ProjectionPlanes(float side)
{
    enum { S, T, R, Q, X, Y, Z, W };
    std::vector<CornerPlane> planes(5);
    planes[0].k[S] = side;
    planes[1].k[Q] = side;
    planes[1].k[S] = -side;
    planes[2].k[T] = side;
    planes[3].k[Q] = side;
    planes[3].k[T] = -side;
    planes[4].k[Z] = 1.0f;
    return planes;
}

// Grows the pixel box (inclusive) by the screen points of the polygon's corners.
void AddToBox(const std::vector<ShadowCorner>& polygon, const CClipRect& viewport, float box[4])
{
    const float halfWidth = float(viewport.Width()) * 0.5f;
    const float halfHeight = float(viewport.Height()) * 0.5f;
    for (const ShadowCorner& corner : polygon) {
        const float w = corner.v[7];
        if (!(w > 0.0f))
            continue;
        const float x = float(viewport.left) + (corner.v[4] / w + 1.0f) * halfWidth;
        const float y = float(viewport.top) + (1.0f - corner.v[5] / w) * halfHeight;
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    }
}

// The rows where the receivers can take the shadow texture's picture: elsewhere its clamped
// coordinates read the map's cleared border and the blend leaves the screen as it was. False
// when there are none.
bool ShadowPixels(const std::vector<ReceiverFaces>& receivers, CCamera& camera, const CMatrix& toTexture,
                  CClipRect& pixels)
{
    const CMatrix view = WorldMatrixOf(camera.GetTransform()).GetInverse();
    const CMatrix projection = camera.GetProjectionMatrix();
    const CClipRect viewport = CRenderState::Viewport().Current().rect;
    const std::vector<CornerPlane> sides[2] = {ProjectionPlanes(1.0f), ProjectionPlanes(-1.0f)};
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    for (const ReceiverFaces& receiver : receivers) {
        const CMatrix toView = view * WorldMatrixOf(*receiver.transform);
        const CMatrix toShadow = toTexture * toView;
        const CMatrix toClip = projection * toView;
        for (std::size_t f : receiver.faces) {
            std::vector<ShadowCorner> face(3);
            for (int c = 0; c < 3; ++c) {
                const C3DVector& p = receiver.mesh->positions[receiver.mesh->faceIndices[3 * f + c]];
                const float position[4] = {p.x, p.y, p.z, 1.0f};
                toShadow.TransformVector4(face[c].v, position);
                toClip.TransformVector4(face[c].v + 4, position);
            }
            for (const std::vector<CornerPlane>& planes : sides) {
                std::vector<ShadowCorner> part = face;
                for (const CornerPlane& plane : planes)
                    if (!part.empty())
                        part = ClipPolygon(part, plane);
                AddToBox(part, viewport, box);
            }
        }
    }
    if (box[0] > box[2] || box[1] > box[3])
        return false;
    // Whole rows, a pixel of margin beyond the corners' own for the rasteriser's rounding. A
    // row's depths are worked out from its first pixel: a later first pixel would round the
    // receivers' depths apart from the equal ones of the depth layer, which they are tested
    // against.
    pixels = viewport;
    if (box[2] < float(viewport.left) || box[0] > float(viewport.right + 1))
        return false;
    pixels.top = std::max(viewport.top, LONG(std::floor(box[1])) - 1);
    pixels.bottom = std::min(viewport.bottom, LONG(std::ceil(box[3])) + 1);
    return pixels.top <= pixels.bottom;
}

// The item's silhouette seen from shadow, opaque white on transparent black, into the
// shadow texture.
void RenderShadowMap(CModelRenderer& renderer, CCamera& shadow, C3DModel& model, CDirect3D2DTexture& texture)
{
    CRenderState::Push(false);
    // The texture's own viewport: the screen's would cover only its corner.
    CRenderState::SetViewport(CClipRect{0, 0, ShadowTextureSide - 1, ShadowTextureSide - 1});
    SetTarget(&texture);
    CDisplay::Clear(ClearColour, CColor(0u), 1.0f, 0);
    CRenderState::SetDepthTest(DepthOff);
    CRenderState::SetDepthWrite(false);
    CRenderState::EnableColor(true);
    CRenderState::SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    CRenderState::SetTextureCombine(0, ArgCurrent, OpSelectArg1, ArgCurrent, ArgCurrent, OpSelectArg1, ArgCurrent);
    renderer.materialsOn = false;
    renderer.SetCamera(&shadow);
    DrawModelMeshes(renderer, model);
    renderer.materialsOn = true;
    SetTarget(nullptr);
    CRenderState::Pop();
}

// The shadow texture laid from shadow over the receivers' meshes as camera sees them,
// darkening by intensity (0 to 255) except where the shadow mask is opaque.
void ProjectShadow(CCamera& camera, CCamera& shadow, int intensity, const CSceneLighting& lighting,
                   CDirect3D2DTexture& texture, CModelNodeTree& receiverTree)
{
    CRenderState::Push(false);
    CRenderState::SetTexture(0, &texture);
    CRenderState::SetTexCoordGen(0, CameraSpacePosition);
    CRenderState::SetTransform(CRenderState::MatrixTexture, ProjectionToTexture(camera, shadow));
    CRenderState::SetTextureTransformFlags(0, ProjectedFourCoordinates);
    CRenderState::SetTextureWrap(0, WrapClamp, WrapClamp, WrapClamp);
    CRenderState::SetTextureCombine(0, ArgTexture, OpModulate, ArgCurrent, ArgTexture, OpModulate, ArgCurrent);
    CRenderState::EnableColor(false);
    CRenderState::EnableLighting(false);
    if (lighting.shadowMask) {
        // The mask lies over the screen: where it is opaque no shadow falls.
        CRenderState::SetTexture(1, lighting.shadowMask->surface.GetTexture());
        CRenderState::SetTextureWrap(1, WrapClamp, WrapClamp, WrapClamp);
        CRenderState::SetTexCoordGen(1, CameraSpacePosition);
        CRenderState::SetTransform(CRenderState::MatrixTexture + 1, ProjectionToTexture(camera, camera));
        CRenderState::SetTextureTransformFlags(1, ProjectedFourCoordinates);
        CRenderState::SetTextureCombine(1, ArgCurrent, OpSelectArg1, ArgCurrent, ArgInverseTexture, OpModulate,
                                        ArgCurrent);
    }
    CRenderState::EnableBlending(true);
    CRenderState::SetBlendFunc(BlendZero, BlendAdd, BlendInverseSourceAlpha);
    CRenderState::SetTransform(CRenderState::MatrixView, WorldMatrixOf(camera.GetTransform()).GetInverse());
    CRenderState::SetTransform(CRenderState::MatrixProjection, camera.GetProjectionMatrix());
    CRenderState::SetDepthWrite(false);
    const std::vector<ReceiverFaces> receivers = FindReceivers(shadow, receiverTree);
    // The receivers are large faces of the room, the shadow a small part of them: only the
    // rows it can fall on are drawn.
    CClipRect pixels;
    if (ShadowPixels(receivers, camera, ProjectionToTexture(camera, shadow), pixels)) {
        CRenderState::SetScissor(true, pixels);
        DrawReceivers(receivers, intensity);
    }
    CRenderState::Pop();
}

void DrawLightShadows(CModelRenderer& renderer, CLight& light, CCamera& camera, const CSceneLighting& lighting,
                      std::span<const CLitModel> items, CDirect3D2DTexture& texture, CModelNodeTree& receivers)
{
    CCamera shadow;
    shadow.SetProjection(ShadowFieldOfView, ShadowTextureSide, ShadowTextureSide, ShadowTextureSide, ShadowTextureSide);
    shadow.SetScreenCenter(ShadowTextureSide * 0.5f, ShadowTextureSide * 0.5f);
    shadow.SetClipRect(0, ShadowTextureSide - 1, ShadowTextureSide - 1, 0);
    shadow.SetNear(1.0f);
    shadow.SetFar(ShadowFar);
    const WorldFrame source(light.transform);
    shadow.GetTransform().SetPosition(CTransform::Root, source.position);
    for (const CLitModel& item : items) {
        if (!item.castsShadow)
            continue;
        const CBoundingSphere& sphere = item.sphere;
        shadow.GetTransform().SetRotation(CTransform::Root,
                                          Normalised(CQuaternion(sphere.centre - source.position, Up)));
        // Only the angle changes: the four sizes stay.
        shadow.SetProjection(ComputeViewAngle(shadow, sphere.centre, sphere.radius * ShadowMargin), -1, 0, 0, 0);
        shadow.SetNear(1.0f);
        RenderShadowMap(renderer, shadow, *item.model, texture);
        const int intensity = ShadowIntensity(light, source.FromWorld(item.position));
        // Nothing nearer to the light than the item's centre takes its shadow.
        shadow.SetNear((sphere.centre - source.position).Length());
        ProjectShadow(camera, shadow, intensity, lighting, texture, receivers);
    }
}

} // namespace

void DrawShadowPass(CModelRenderer& renderer, CCamera& camera, const CSceneLighting& lighting,
                    std::span<const CLitModel> items, CDirect3D2DTexture* shadowTexture, CModelNodeTree& receivers)
{
    if (!shadowTexture)
        return;
    for (CLight& light : lighting.shadowLights)
        DrawLightShadows(renderer, light, camera, lighting, items, *shadowTexture, receivers);
}
