// The fixed 3D view's passes over its 3D items: their reflections in the mirror and the
// shadows its shadow lights throw onto the picture.

#include "items/FixedView3DItem.h"

#include "items/Item3D.h"

#include "display/device/Direct3DDevice.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "foundation/Color.h"
#include "geometry/Mesh.h"
#include "geometry/RelativeTransform.h"
#include "world3d/WorldFrame.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace RenderStateValues;

// Draws the 3D items a second time, as reflections and as shadows. DrawMirror marks the mirror's
// pixels in the stencil, then draws the items there through a reflected copy of the camera.
// DrawShadows goes light by light and item by item: a camera at the light draws the item's
// silhouette into m_shadowTexture, and ProjectShadow darkens the picture with it. That texture is
// shared by all items, so a shadow must be projected before the next silhouette is drawn. Render
// state changes sit between Push and Pop, but the renderer's own fields must be put back by hand.
constexpr std::uint32_t StencilOn = 1;
constexpr std::uint32_t StencilAlways = 7;
constexpr std::uint32_t StencilEqual = 5;
constexpr std::uint32_t StencilKeep = 0;
constexpr std::uint32_t StencilReplace = 2;
constexpr std::uint32_t AllBits = 0xFFFFFFFFu;
constexpr std::uint32_t CullCounterClockwise = 1;
constexpr std::uint32_t ClearColour = 1;
constexpr std::uint32_t ArgInverseTexture = 6;
constexpr std::uint32_t BlendZero = 0;
constexpr std::uint32_t ProjectedFourCoordinates = 0x18;
constexpr std::uint32_t CameraSpacePosition = 5;
constexpr std::uint32_t TriangleList = 5;
constexpr int ShadowSize = 256;
// 60 degrees, a starting value only: DrawLightShadows fits the angle to each item before drawing.
constexpr float ShadowFieldOfView = 3.1415927f * 0.33333334f;
constexpr float ShadowFar = 1000000.0f;
// A sphere of radius 50 is framed as 55. The silhouette thus stays off the texture's border, whose
// texels clamping repeats outside the texture.
constexpr float ShadowMargin = 1.1f;
// Up is negative y, so y grows downwards in this world.
const C3DVector Up(0.0f, -1.0f, 0.0f);

// The clip codes of the last receiver's vertices, kept from mesh to mesh.
std::vector<unsigned> g_clipCodes;

// A zero quaternion gives the default one instead of a division by zero.
CQuaternion Normalised(const CQuaternion& q)
{
    const float length = std::sqrt(Dot(q, q));
    return length > 0.0f ? CQuaternion(q.x / length, q.y / length, q.z / length, q.w / length) : CQuaternion();
}

// RenderShadowMap passes null when it is done, so that later drawing no longer goes into the
// texture.
void SetTarget(CTexture* texture)
{
    CRenderTargetDesc target;
    target.entries[0].texture = texture;
    CDisplay::SetRenderTarget(target);
}

// The faces of mesh that the shadow camera sees from their front and that lie at least
// partly in its view, in the vertex colour of the intensity.
void DrawShadowReceiverMesh(CCamera& shadow, CTransform& transform, CMesh& mesh, int intensity)
{
    CRelativeTransform toCamera;
    ComputeRelativeTransform(toCamera, shadow.GetTransform(), transform, RelativeFull);
    // The box test rejects a mesh outside the view before its vertices are transformed one by one.
    if (shadow.ClassifyBox(toCamera, mesh.box) & CCamera::Outside)
        return;
    CRenderState::SetTransform(CRenderState::MatrixModel, WorldMatrixOf(transform));
    // The buffer only grows, so entries past this mesh's vertex count may be left from an earlier
    // mesh and must not be read.
    if (g_clipCodes.size() < mesh.positions.size())
        g_clipCodes.resize(mesh.positions.size());
    // A bit that survives the AND means that every vertex is outside the same side of the view.
    // Codes 1, 3 and 1 leave 1 and the mesh is dropped; 1 and 2 leave 0 and it goes on to the
    // faces. A mesh without vertices keeps all bits and is dropped too.
    unsigned common = AllBits;
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        C3DVector p;
        toCamera.rotation.TransformVector(p, mesh.positions[v]);
        g_clipCodes[v] = shadow.ClassifyPoint(p + toCamera.position);
        common &= g_clipCodes[v];
    }
    if (common != 0)
        return;
    // The light's position is brought into the mesh's own space once, so the face planes can be
    // tested as they are stored.
    const C3DVector eye = WorldFrame(transform).FromWorld(WorldFrame(shadow.GetTransform()).position);
    const auto level = std::uint32_t(intensity);
    // The intensity fills all four bytes: 128 gives 0x80808080. It must lie within 0 to 255, or it
    // would spill into the neighbouring bytes.
    CRenderState::Color(CColor(level << 24 | level << 16 | level << 8 | level));
    CRenderState::Begin(TriangleList);
    // A face needs three indices and a plane: 7 indices with 3 planes give 2 faces.
    const std::size_t faces = std::min(mesh.faceIndices.size() / 3, mesh.facePlanes.size());
    for (std::size_t f = 0; f < faces; ++f) {
        const std::uint16_t* corners = &mesh.faceIndices[3 * f];
        // Checked before the clip codes are read, since a larger index would reach stale entries
        // or run past the buffer.
        if (std::max({corners[0], corners[1], corners[2]}) >= mesh.positions.size())
            continue;
        if ((g_clipCodes[corners[0]] & g_clipCodes[corners[1]] & g_clipCodes[corners[2]]) != 0)
            continue;
        // Faces turned away from the light take no shadow; one seen exactly edge-on has the value
        // 0 and is kept.
        if (mesh.facePlanes[f].SignedValue(eye) < 0.0f)
            continue;
        for (int c = 0; c < 3; ++c)
            CRenderState::Vertex3(mesh.positions[corners[c]]);
    }
    CRenderState::End();
}

void DrawShadowReceivers(CCamera& shadow, CModelNodeTree& tree, int intensity)
{
    for (CModelNode& node : tree.nodes)
        if (node.mesh)
            DrawShadowReceiverMesh(shadow, node.transform, *node.mesh, intensity);
}

} // namespace

void CFixedView3DItem::DrawMirror(CCamera& camera, const std::vector<C3DItem*>& items)
{
    if (!m_mirrorNode || !m_mirrorNode->mesh)
        return;
    CRenderState::Push(false);
    CRenderState::SetStencilMode(StencilOn);
    CRenderState::SetStencilRef(1, AllBits, AllBits);
    CRenderState::SetStencilFunc(StencilAlways);
    CRenderState::SetStencilOps(StencilKeep, StencilKeep, StencilReplace);
    // The mirror leaves only its stencil mark. Written depth would hide the reflected items, which
    // appear to lie behind its surface.
    CRenderState::SetDepthWrite(false);
    CRenderState::SetColorMask(false, false, false, false);
    m_renderer.SetCamera(&camera);
    m_renderer.materialsOn = false;
    m_renderer.ResetDrawList();
    m_renderer.DrawNodeMesh(m_mirrorNode->transform, MaterialMeshEntryOf(m_mirrorNode->mesh), nullptr);
    // Flushed before the states below change, so that the mirror's mesh is drawn under the marking
    // states and not under those of the items.
    m_renderer.FlushDrawList();

    // A copy, so the caller's camera is not reflected.
    CCamera reflected(camera);
    CRenderState::SetStencilFunc(StencilEqual);
    CRenderState::SetDepthWrite(true);
    CRenderState::SetColorMask(true, true, true, true);
    const WorldFrame mirror(m_mirrorNode->transform);
    // The node's z axis is the mirror's normal. For a normal of (0, 0, 1) and a position at z =
    // 200 the plane's last term is -200, so a point at z = 250 has the value 50.
    const C3DVector n = RotateVector(mirror.rotation, C3DVector(0.0f, 0.0f, 1.0f));
    const CVector4 plane(n.x, n.y, n.z, -Dot(n, mirror.position));
    ReflectCameraTransform(plane, reflected.GetTransform());
    reflected.SetMirror(true);
    m_renderer.SetCamera(&reflected);
    m_renderer.materialsOn = true;

    CRenderState::Push(false);
    CRenderState::SetTransform(CRenderState::MatrixModel, WorldMatrixOf(reflected.GetTransform()));
    // A reflection reverses the winding of triangles, so the culled side has to match.
    CRenderState::SetCullMode(CullCounterClockwise);
    for (C3DItem* item : items) {
        if (!item->IsVisible())
            continue;
        const CBoundingSphere sphere = item->GetBoundingSphere();
        // Signed distance of the item from the mirror plane. With radius 30, -40 is wholly behind
        // and skipped, 10 crosses the plane and is clipped, and 50 is drawn whole with the clip
        // plane off.
        const float s = Dot(n, sphere.centre - mirror.position);
        if (s < -sphere.radius)
            continue;
        CRenderState::SetClipPlane(-sphere.radius < s && s < sphere.radius, plane);
        item->Draw(m_renderer, reflected);
    }
    CRenderState::Pop();
    CRenderState::Pop();
}

void CFixedView3DItem::DrawShadows(CCamera& camera, const std::vector<C3DItem*>& items)
{
    for (CLight& light : m_shadowLights)
        DrawLightShadows(light, camera, items);
}

void CFixedView3DItem::DrawLightShadows(CLight& light, CCamera& camera, const std::vector<C3DItem*>& items)
{
    CCamera shadow;
    shadow.SetProjection(ShadowFieldOfView, ShadowSize, ShadowSize, ShadowSize, ShadowSize);
    shadow.SetScreenCenter(ShadowSize * 0.5f, ShadowSize * 0.5f);
    shadow.SetClipRect(0, ShadowSize - 1, ShadowSize - 1, 0);
    shadow.SetNear(1.0f);
    shadow.SetFar(ShadowFar);
    const WorldFrame source(light.transform);
    // The camera stays at the light for all its items; the loop changes only its rotation, angle
    // and near distance.
    shadow.GetTransform().SetPosition(CTransform::Root, source.position);
    for (C3DItem* item : items) {
        if (!item->IsVisible() || (item->GetShadowFlags() & C3DItem::CastsShadow) == 0)
            continue;
        const CBoundingSphere sphere = item->GetBoundingSphere();
        // Aims at the centre of the item's bounding sphere, so that the angle set next can frame
        // the item tightly.
        shadow.GetTransform().SetRotation(CTransform::Root,
                                          Normalised(CQuaternion(sphere.centre - source.position, Up)));
        // Only the angle changes: the four sizes stay.
        shadow.SetProjection(ComputeViewAngle(shadow, sphere.centre, sphere.radius * ShadowMargin), -1, 0, 0, 0);
        // Set again for each item, because the previous turn moved the near distance out to its
        // own item's centre, which could cut this one away.
        shadow.SetNear(1.0f);
        RenderShadowMap(shadow, *item);
        const int intensity = ShadowIntensity(light, source.FromWorld(item->GetPosition3D()));
        // Nothing nearer to the light than the item's centre takes its shadow.
        shadow.SetNear((sphere.centre - source.position).Length());
        ProjectShadow(camera, shadow, intensity);
    }
}

void CFixedView3DItem::RenderShadowMap(CCamera& shadow, C3DItem& item)
{
    if (!m_shadowTexture)
        return;
    CRenderState::Push(false);
    // The texture's own viewport: the screen's would cover only its corner.
    CRenderState::SetViewport(CClipRect{0, 0, ShadowSize - 1, ShadowSize - 1});
    SetTarget(m_shadowTexture);
    // Cleared to zero, alpha included: outside the silhouette the projected alpha is then 0 and
    // the picture stays as it is.
    CDisplay::Clear(ClearColour, CColor(0u), 1.0f, 0);
    CRenderState::SetDepthTest(DepthOff);
    CRenderState::SetDepthWrite(false);
    CRenderState::EnableColor(true);
    CRenderState::SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    // Both combines pass the current colour through, so the item comes out in plain white, without
    // its textures.
    CRenderState::SetTextureCombine(0, ArgCurrent, OpSelectArg1, ArgCurrent, ArgCurrent, OpSelectArg1, ArgCurrent);
    m_renderer.materialsOn = false;
    m_renderer.SetCamera(&shadow);
    item.AddToDrawList(m_renderer);
    // A field of the renderer, which the Pop below does not restore.
    m_renderer.materialsOn = true;
    SetTarget(nullptr);
    CRenderState::Pop();
}

void CFixedView3DItem::ProjectShadow(CCamera& camera, CCamera& shadow, int intensity)
{
    if (!m_shadowTexture)
        return;
    CRenderState::Push(false);
    CRenderState::SetTexture(0, m_shadowTexture);
    CRenderState::SetTexCoordGen(0, CameraSpacePosition);
    // Coordinates are generated in the viewing camera's space, so the matrix must lead from there
    // into the shadow camera's picture.
    CRenderState::SetTransform(CRenderState::MatrixTexture, ProjectionToTexture(camera, shadow));
    CRenderState::SetTextureTransformFlags(0, ProjectedFourCoordinates);
    CRenderState::SetTextureWrap(0, WrapClamp, WrapClamp, WrapClamp);
    // The silhouette is multiplied by the receiver's colour: white with intensity 128 gives an
    // alpha of about 0.5, empty texels give 0.
    CRenderState::SetTextureCombine(0, ArgTexture, OpModulate, ArgCurrent, ArgTexture, OpModulate, ArgCurrent);
    CRenderState::EnableColor(false);
    CRenderState::EnableLighting(false);
    if (m_hasShadowMask) {
        // The mask lies over the screen: where it is opaque no shadow falls.
        CRenderState::SetTexture(1, m_shadowMask.surface.GetTexture());
        CRenderState::SetTextureWrap(1, WrapClamp, WrapClamp, WrapClamp);
        CRenderState::SetTexCoordGen(1, CameraSpacePosition);
        // The viewing camera is projected onto itself, which lays the mask over the picture pixel
        // for pixel.
        CRenderState::SetTransform(CRenderState::MatrixTexture + 1, ProjectionToTexture(camera, camera));
        CRenderState::SetTextureTransformFlags(1, ProjectedFourCoordinates);
        // The colour passes through and the alpha is multiplied by the inverse of the mask; that
        // is enough, since the blend below takes its factor from alpha.
        CRenderState::SetTextureCombine(1, ArgCurrent, OpSelectArg1, ArgCurrent, ArgInverseTexture, OpModulate,
                                        ArgCurrent);
    }
    CRenderState::EnableBlending(true);
    // The source colour counts for nothing and the picture is scaled by 1 - alpha: at intensity
    // 128 a value of 200 drops to about 100.
    CRenderState::SetBlendFunc(BlendZero, BlendAdd, BlendInverseSourceAlpha);
    CRenderState::SetTransform(CRenderState::MatrixView, WorldMatrixOf(camera.GetTransform()).GetInverse());
    CRenderState::SetTransform(CRenderState::MatrixProjection, camera.GetProjectionMatrix());
    CRenderState::SetDepthWrite(false);
    // The receivers come from the collision tree. They are chosen by the shadow camera but drawn
    // with the viewing camera's matrices set above.
    DrawShadowReceivers(shadow, m_model->collisionTree, intensity);
    CRenderState::Pop();
}
