/*
 * Turns node trees, a camera and a light list into render-state calls and draws. The public walks
 * set up the lights once, then pass each shown node's mesh to DrawNodeMesh, which sets the model
 * matrix and splits the mesh into batches. Each batch gets its own pushed state, filled by
 * ApplyMaterial and used by DrawBatch, which picks the path that fits how the mesh stores its
 * geometry. The camera and lights must be in place before a walk starts. Pushes and pops pair up,
 * so what a walk or a batch sets ends with it.
 */
#include "world3d/model/ModelRenderer.h"

#include "geometry/RelativeTransform.h"
#include "world3d/WorldFrame.h"
#include "world3d/render/RenderMatrices.h"

#include "display/device/Direct3DTexture.h"
#include "display/device/Direct3DVertexBuffer.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "display/surface/PixelFormat.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace {

using namespace RenderStateValues;

constexpr DWORD ImmediateVertices = 1024;
constexpr DWORD DynamicBuffer = 0x100;
constexpr float LightRange = 10000000.0f;

// MaterialMeshEntryOf casts a mesh pointer to its entry, which holds only while the mesh sits at
// offset 0 of a standard-layout type. Moving the member or adding a virtual function stops the
// build here.
static_assert(std::is_standard_layout_v<CMaterialMeshEntry> && offsetof(CMaterialMeshEntry, mesh) == 0);

CVector4 Vector(const CLight::Colour& c) { return {c[0], c[1], c[2], c[3]}; }

// The kinds add up, so a light flagged both Point and AttenuationModel gets LightPoint +
// LightAttenuated.
std::uint32_t LightKind(std::uint32_t flags)
{
    std::uint32_t kind = 0;
    if ((flags & CLight::Directional) != 0)
        kind = LightDirectional;
    if ((flags & CLight::Point) != 0)
        kind += LightPoint;
    if ((flags & CLight::Spot) != 0)
        kind += LightSpot;
    if ((flags & CLight::AttenuationModel) != 0)
        kind += LightAttenuated;
    return kind;
}

bool IsAsciiAlphanumeric(unsigned char c)
{
    // The ranges are spelled out, so the answer does not change with the C locale as that of
    // isalnum can.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Names beginning with an ASCII mark ("_", "#") belong to helpers, not to what the scene shows.
// A byte past ASCII is a letter of the code page ("Échelle"), as the level files write them.
bool IsHiddenName(const std::string& name)
{
    // A node without a name is shown; this test also keeps front() off an empty string.
    if (name.empty())
        return false;
    const auto first = static_cast<unsigned char>(name.front());
    return first < 0x80 && !IsAsciiAlphanumeric(first);
}

std::uint32_t ColourByte(float c)
{
    const float scaled = c * 255.0f;
    // Written as a negated comparison so that NaN, which compares false with everything, gives 0
    // just as negative values do.
    if (!(scaled > 0.0f))
        return 0;
    // The fraction is cut, not rounded: 0.5 gives 127.5 and so 127, while 2.0 gives 510 and is
    // capped at 255.
    return std::min(std::uint32_t(scaled), 255u);
}

// The matrices a skinned draw blends: no more than the renderer sets.
std::uint32_t BlendCount(std::size_t matrices)
{
    return std::uint32_t(std::min(matrices, CModelRenderer::MaxBlendMatrices));
}

// Lets bone numbers index the tree: element k points at the k-th node in tree order. The pointers
// refer to the tree's own nodes, so the list is for use within one draw. A null tree gives an
// empty list.
std::vector<CModelNode*> NodeList(CModelNodeTree* tree)
{
    std::vector<CModelNode*> nodes;
    if (tree == nullptr)
        return nodes;
    for (CModelNode& node : tree->nodes)
        nodes.push_back(&node);
    return nodes;
}

// One corner of a face in immediate mode: its texture coordinates and normal when the mesh has
// them, and with bones its vertex's node at full weight.
void EmitCorner(const CMesh& mesh, std::size_t c, bool bones)
{
    // Texture coordinates and normals are stored per face corner and indexed by c; positions and
    // bones are stored per vertex and indexed by this number. The caller has already checked that
    // it lies within positions.
    const std::uint16_t vertex = mesh.faceIndices[c];
    if (c < mesh.texCoords.size())
        CRenderState::TexCoord2(0, mesh.texCoords[c].u, mesh.texCoords[c].v);
    if (c < mesh.cornerNormalVectors.size())
        CRenderState::Normal3(mesh.cornerNormalVectors[c]);
    if (bones) {
        // A vertex past the end of the bone list falls back to bone 0. The second weight is
        // written as 0 so that only this one bone moves the vertex.
        const std::uint8_t bone = vertex < mesh.vertexBones.size() ? mesh.vertexBones[vertex] : 0;
        CRenderState::BlendWeight(0, 1.0f, bone);
        CRenderState::BlendWeight(1, 0.0f, 0);
    }
    CRenderState::Vertex3(mesh.positions[vertex]);
}

} // namespace

CMaterialMeshEntry* MaterialMeshEntryOf(CMesh* mesh) { return reinterpret_cast<CMaterialMeshEntry*>(mesh); }

void CModelRenderer::CreateVertexBuffer()
{
    const VertexFormat format{0x2211, 2, 0, 0};
    m_vertexBuffer.Reset(CDisplay::CreateVertexBuffer(ImmediateVertices, format, DynamicBuffer));
}

void CModelRenderer::ReleaseVertexBuffer() { m_vertexBuffer.Reset(); }

// A null camera is kept too: DrawNodes then skips its culling, and the view and projection set
// earlier stay in force.
void CModelRenderer::SetCamera(CCamera* camera)
{
    m_camera = camera;
    if (camera == nullptr)
        return;
    // The camera's world matrix takes camera space to world space; the view needs the opposite
    // direction, hence the inverse.
    CRenderState::SetTransform(CRenderState::MatrixView, WorldFrameMatrix(camera->GetTransform()).GetInverse());
    CRenderState::SetTransform(CRenderState::MatrixProjection, camera->GetProjectionMatrix());
}

// Only the pointer is stored, so the light must stay alive until it is removed or the list is
// cleared. A light added twice takes two slots.
void CModelRenderer::AddLight(CLight* light) { m_lights.push_back(light); }

void CModelRenderer::ClearLights() { m_lights.clear(); }

void CModelRenderer::RemoveLight(CLight* light)
{
    const auto found = std::find(m_lights.begin(), m_lights.end(), light);
    if (found != m_lights.end())
        m_lights.erase(found);
}

// Copies the light list into the device slots in the order of adding: with ten lights, the first
// eight are set and the last two have no effect. An empty list turns lighting off as a whole.
void CModelRenderer::SetupLights()
{
    if (m_lights.empty()) {
        CRenderState::EnableLighting(false);
        return;
    }
    const std::size_t count = std::min(m_lights.size(), MaxLights);
    for (std::size_t i = 0; i < count; ++i) {
        CLight& light = *m_lights[i];
        const int slot = int(i);
        CRenderState::EnableLight(slot, true);
        CRenderState::SetLight(slot, LightKind(light.flags), Vector(light.ambient), Vector(light.diffuse),
                               Vector(light.specular), light.a0, light.a1, light.a2, LightRange, 0.0f, 0.0f, 0.0f);
        const WorldFrame world(light.transform);
        CRenderState::SetLightPosition(slot, world.position);
        // A light shines along its own +z axis, which the world rotation turns into a world
        // direction.
        CRenderState::SetLightDirection(slot, RotateVector(world.rotation, C3DVector(0.0f, 0.0f, 1.0f)));
    }
    // Slots left over from an earlier, longer list would go on shining; with three lights, slots 3
    // to 7 are switched off.
    for (std::size_t j = count; j < MaxLights; ++j)
        CRenderState::EnableLight(int(j), false);
    CRenderState::EnableLighting(true);
}

// The push comes before SetupLights, so the lights end with the walk as well. Nodes without a mesh
// and hidden names drop out before the costlier box test.
void CModelRenderer::DrawNodes(CModelNodeTree& root, bool hideNames)
{
    CRenderState::Push(false);
    SetupLights();
    for (CModelNode& node : root.nodes) {
        if (node.mesh == nullptr)
            continue;
        if (hideNames && IsHiddenName(node.name))
            continue;
        if (m_camera != nullptr) {
            CRelativeTransform toCamera;
            // The mesh's box is given in the node's space, so the test needs the node's placement
            // relative to the camera, not to the world.
            ComputeRelativeTransform(toCamera, m_camera->GetTransform(), node.transform, RelativeFull);
            if ((m_camera->ClassifyBox(toCamera, node.mesh->box) & CCamera::Outside) != 0)
                continue;
        }
        DrawNodeMesh(node.transform, MaterialMeshEntryOf(node.mesh), nullptr);
    }
    CRenderState::Pop();
}

void CModelRenderer::DrawSkinnedNodes(CModelNodeTree* skeleton, CModelNodeTree& root)
{
    CRenderState::Push(false);
    SetupLights();
    for (CModelNode& node : root.nodes) {
        if (node.mesh == nullptr || IsHiddenName(node.name))
            continue;
        CMaterialMeshEntry* entry = MaterialMeshEntryOf(node.mesh);
        // An unbound mesh still receives the skeleton, because its parts may name bones of their
        // own, which DrawParts then blends.
        if ((node.mesh->flags & MeshFlag::Bound) != 0)
            DrawSkinnedNodeMesh(node.transform, skeleton, entry);
        else
            DrawNodeMesh(node.transform, entry, skeleton);
    }
    CRenderState::Pop();
}

// Loads the blend matrices for a mesh that is stored whole. A mesh split into parts has a bone set
// for each part, so DrawParts loads those instead.
void CModelRenderer::DrawSkinnedNodeMesh(CTransform& transform, CModelNodeTree* skeleton, CMaterialMeshEntry* entry)
{
    CMesh& mesh = entry->mesh;
    if (mesh.parts.empty()) {
        CRenderState::SetVertexBlendCount(BlendCount(mesh.boneMatrices.size()));
        const std::vector<CModelNode*> nodes = NodeList(skeleton);
        // Bone k belongs to the k-th skeleton node, so the shortest of the lists sets the limit:
        // 60 nodes and 50 bone matrices load 50. They are set outside the per-batch push and so
        // serve all batches of the mesh.
        const std::size_t count = std::min({nodes.size(), mesh.boneMatrices.size(), MaxBlendMatrices});
        for (std::size_t k = 0; k < count; ++k)
            CRenderState::SetTransform(CRenderState::MatrixBone + int(k),
                                       WorldFrameMatrix(nodes[k]->transform) * mesh.boneMatrices[k]);
    }
    DrawNodeMesh(transform, entry, skeleton);
}

void CModelRenderer::DrawNodeMesh(CTransform& transform, CMaterialMeshEntry* entry, CModelNodeTree* skeleton)
{
    if (entry == nullptr)
        return;
    CRenderState::SetTransform(CRenderState::MatrixModel, WorldFrameMatrix(transform));
    const CMesh& mesh = entry->mesh;
    // The smaller of the two counts wins, so a batchCount larger than the stored list cannot read
    // past it.
    const std::uint32_t batches = std::min<std::uint32_t>(mesh.batchCount, std::uint32_t(mesh.batchFaceCounts.size()));
    std::uint32_t first = 0;
    for (std::uint32_t b = 0; b < batches; ++b) {
        // A batch without a material is still drawn, with the states already in force.
        CMaterial* material = b < entry->materials.size() ? entry->materials[b] : nullptr;
        const std::uint32_t n = mesh.batchFaceCounts[b];
        CRenderState::Push(false);
        ApplyMaterial(material);
        DrawBatch(*entry, b, n, first, skeleton);
        CRenderState::Pop();
        // Faces of all batches lie in one run, so each batch starts where the last ended: counts
        // 10, 4 and 6 start at faces 0, 10 and 14. The sum must advance even for a batch that
        // draws nothing.
        first += n;
    }
}

// Sets the untextured state first and lets later steps override it, so the order decides the
// result. In particular, the last SetBlendFunc wins. The caller pushes beforehand, as nothing here
// is undone.
void CModelRenderer::ApplyMaterial(const CMaterial* m)
{
    if (m == nullptr || !materialsOn)
        return;
    // Off unless a case below turns it on again: a constant-colour material, or one with neither
    // texture nor lights.
    CRenderState::EnableColor(false);
    CRenderState::SetColor(m->diffuse);
    CRenderState::Color(
        CColor(ColourByte(m->diffuse.x), ColourByte(m->diffuse.y), ColourByte(m->diffuse.z), ColourByte(m->diffuse.w)));
    CRenderState::SetMaterial(m->ambient, m->diffuse, m->specular, m->emissive, m->power);
    // Selecting the second argument passes the current colour through and ignores the texture, as
    // suits a material without one. A textured material replaces this with a modulate below.
    CRenderState::SetTextureCombine(0, ArgTexture, OpSelectArg2, ArgCurrent, ArgTexture, OpSelectArg2, ArgCurrent);
    if ((m->flags & CMaterial::ConstantColour) != 0)
        CRenderState::EnableColor(true);
    if ((m->flags & CMaterial::TwoSided) != 0)
        CRenderState::SetCullMode(CullNone);
    if (m->texture == nullptr && m_lights.empty())
        CRenderState::EnableColor(true);
    // With a diffuse alpha of 0.25 the result is a quarter of the new colour plus three quarters
    // of what is already there.
    if (m->diffuse.w < 1.0f) {
        CRenderState::EnableBlending(true);
        CRenderState::SetBlendFunc(BlendSourceAlpha, BlendAdd, BlendInverseSourceAlpha);
    }
    // Replaces the alpha blend chosen just above. Additive is tested first, so it wins when a
    // material carries both flags.
    if ((m->flags & CMaterial::Additive) != 0) {
        CRenderState::EnableBlending(true);
        CRenderState::SetBlendFunc(BlendOne, BlendAdd, BlendOne);
    } else if ((m->flags & CMaterial::Subtractive) != 0) {
        CRenderState::EnableBlending(true);
        CRenderState::SetBlendFunc(BlendOne, BlendSubtract, BlendOne);
    }
    if ((m->flags & CMaterial::AlphaTest) != 0) {
        CRenderState::EnableAlphaTest(true);
        CRenderState::SetAlphaFunc(AlphaGreaterEqual, 0.5f);
    }
    if (m->texture == nullptr)
        return;
    // A texture with alpha takes over the blend function, even from an additive or subtractive
    // material, unless NoTextureAlphaBlend is set.
    if (GetPixelFormat(m->texture->surface.format).Has(PffAlpha) && (m->flags & CMaterial::NoTextureAlphaBlend) == 0) {
        // Without an alpha test, even fully transparent texels would write depth and hide what is
        // drawn behind them later. With the test, texels below 0.5 are dropped, so depth writing
        // can stay on.
        if ((m->flags & CMaterial::AlphaTest) == 0)
            CRenderState::SetDepthWrite(false);
        CRenderState::EnableBlending(true);
        CRenderState::SetBlendFunc(BlendSourceAlpha, BlendAdd, BlendInverseSourceAlpha);
    }
    CRenderState::SetTextureCombine(0, ArgTexture, OpModulate, ArgCurrent, ArgTexture, OpModulate, ArgCurrent);
    CRenderState::SetTexture(0, m->texture->surface.GetTexture());
    CRenderState::SetMaterial(m->ambient, m->diffuse, m->specular, m->emissive, m->power);
}

// Tries the storage forms in a fixed order: parts, then a shared vertex buffer with one index
// buffer per batch, then plain arrays. Only the last needs firstFace.
void CModelRenderer::DrawBatch(CMaterialMeshEntry& entry, std::uint32_t batch, std::uint32_t faceCount,
                               std::uint32_t firstFace, CModelNodeTree* skeleton)
{
    CMesh& mesh = entry.mesh;
    if (!mesh.parts.empty()) {
        DrawParts(mesh, batch, skeleton);
        return;
    }
    if (mesh.vertexBuffer) {
        // A batch lacking its index buffer draws nothing; it does not fall back to immediate mode.
        if (batch >= mesh.indexBuffers.size() || !mesh.indexBuffers[batch])
            return;
        CRenderState::SetStreamSource(0, mesh.vertexBuffer.Get());
        CRenderState::SetIndices(mesh.indexBuffers[batch].Get(), 0);
        CRenderState::SetPrimitive(RenderStateValues::TriangleList, 3 * faceCount);
        CRenderState::Draw();
        return;
    }
    DrawImmediate(mesh, faceCount, firstFace);
}

// Each part has its own vertex buffer and its own small bone numbering. With boneRemap {7, 2},
// slot 0 takes the matrix of skeleton node 7 and slot 1 that of node 2.
void CModelRenderer::DrawParts(CMesh& mesh, std::uint32_t batch, CModelNodeTree* skeleton)
{
    if (batch >= mesh.parts.size())
        return;
    const std::vector<CModelNode*> nodes = NodeList(skeleton);
    for (MeshPart& part : mesh.parts[batch]) {
        if (!part.vertexBuffer)
            continue;
        CRenderState::SetStreamSource(0, part.vertexBuffer.Get());
        if (!part.boneNames.empty() && skeleton != nullptr) {
            CRenderState::SetVertexBlendCount(BlendCount(part.boneRemap.size()));
            const std::size_t count = std::min({part.boneRemap.size(), part.boneMatrices.size(), MaxBlendMatrices});
            for (std::size_t j = 0; j < count; ++j) {
                // A bone number beyond the skeleton leaves its slot as it was, and the other slots
                // keep their numbers.
                if (part.boneRemap[j] >= nodes.size())
                    continue;
                CRenderState::SetTransform(CRenderState::MatrixBone + int(j),
                                           WorldFrameMatrix(nodes[part.boneRemap[j]]->transform) *
                                               part.boneMatrices[j]);
            }
        } else {
            // Clears the blend count an earlier part of the batch may have set, so this part is
            // moved by the model matrix alone.
            CRenderState::SetVertexBlendCount(0);
        }
        for (MeshTriangleList& list : part.triangleLists) {
            if (!list.indexBuffer)
                continue;
            CRenderState::SetIndices(list.indexBuffer.Get(), 0);
            CRenderState::SetPrimitive(list.primitiveType, list.indexBuffer->GetIndexCount());
            CRenderState::Draw();
        }
    }
}

void CModelRenderer::DrawImmediate(CMesh& mesh, std::uint32_t faceCount, std::uint32_t firstFace)
{
    // Limits the batch to the whole faces stored: first face 10, count 5 and 36 indices give an
    // end of 12, so faces 10 and 11 are drawn.
    const std::size_t end = std::min<std::size_t>(std::size_t(firstFace) + faceCount, mesh.faceIndices.size() / 3);
    const bool bones = !mesh.vertexBones.empty();
    // Only vertices with bones go through the held buffer. It is deselected after End, so that
    // later immediate draws do not use it.
    if (bones)
        CRenderState::SelectImmediateBuffer(m_vertexBuffer.Get());
    CRenderState::Begin(RenderStateValues::TriangleList);
    for (std::size_t f = firstFace; f < end; ++f) {
        // A face naming a position the mesh lacks is left out whole, so the rest keep their corners.
        const std::uint16_t* corners = &mesh.faceIndices[3 * f];
        if (std::max({corners[0], corners[1], corners[2]}) >= mesh.positions.size())
            continue;
        for (std::size_t c = 3 * f; c < 3 * f + 3; ++c)
            EmitCorner(mesh, c, bones);
    }
    CRenderState::End();
    if (bones)
        CRenderState::SelectImmediateBuffer(nullptr);
}
