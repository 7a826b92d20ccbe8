/*
 * Loads a scene file into the world's shared texture, material and mesh maps and draws its nodes
 * through the active render context. BuildFromDb fills the maps in order of dependency, then
 * builds a render tree and a collision tree whose nodes point into them. Call SubmitLights before
 * rendering, because DrawPass strips the lighting bits while the context has no lights. The render
 * calls all end in RenderItem, which hands one node to DrawPass.
 */
#include "world3d/unreached/WorldScene.h"

#include "geometry/LightConversion.h"
#include "geometry/MeshBuilder.h"
#include "world3d/3DWorld.h"
#include "world3d/db/DbScene.h"
#include "world3d/model/MaterialFromDb.h"
#include "world3d/model/ModelFileStream.h"
#include "world3d/model/ModelNodes.h"
#include "world3d/unreached/WorldRenderContext.h"

#include "display/DisplayLink.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <type_traits>

namespace {

template <typename Entry>
void AddChildNodesOf(const std::map<std::string, CDbNode>& hierarchy, const std::string& parentName,
                     std::map<std::string, Entry>& meshes, CModelNodeTree& tree)
{
    // Gives out the address of a mesh inside the map. Map entries do not move when others are
    // added, so the nodes can keep it.
    const NodeMeshLookup meshOf = [&meshes](const std::string& meshName) -> CMesh* {
        const auto found = meshes.find(meshName);
        return found == meshes.end() ? nullptr : &found->second.mesh;
    };
    AddNodesBelow(hierarchy, parentName, meshOf, tree);
}

// Each top record of the hierarchy under the root, followed by its subtree.
template <typename Entry>
void BuildSceneTree(const std::map<std::string, CDbNode>& hierarchy, std::map<std::string, Entry>& meshes,
                    CModelNodeTree& tree)
{
    // Starts only from records without a parent, in name order. A record whose parent name matches
    // no record is not reached and gets no node.
    for (const auto& [name, record] : hierarchy) {
        if (!record.parentName.empty())
            continue;
        const auto mesh = meshes.find(record.meshName);
        AddModelNode(tree, &tree.root, record, mesh == meshes.end() ? nullptr : &mesh->second.mesh);
        AddChildNodes(hierarchy, name, meshes, tree);
    }
}

// Render nodes point at the mesh that heads its draw-mesh entry.
static_assert(std::is_standard_layout_v<CMaterialMeshEntry> && offsetof(CMaterialMeshEntry, mesh) == 0);

// This share of pi is 76 degrees, about 1.326 radians.
constexpr float DefaultFieldOfView = std::numbers::pi_v<float> * 0.42222223f;

} // namespace

void BuildMaterialMesh(const CDbMesh& record, CMaterialMeshEntry& entry, std::map<std::string, CMaterial>& materials,
                       std::uint32_t mode)
{
    BuildCollisionMesh(record, entry.mesh, mode);
    // CollectBatchMaterials reads entry b of this list for batch b, so an unknown name must still
    // take a slot, as null. Names are appended, so the entry has to arrive with an empty list.
    for (const std::string& name : record.materialNames) {
        const auto found = materials.find(name);
        entry.materials.push_back(found == materials.end() ? nullptr : &found->second);
    }
}

void AddChildNodes(const std::map<std::string, CDbNode>& hierarchy, const std::string& parentName,
                   std::map<std::string, CMaterialMeshEntry>& meshes, CModelNodeTree& tree)
{
    AddChildNodesOf(hierarchy, parentName, meshes, tree);
}

void AddChildNodes(const std::map<std::string, CDbNode>& hierarchy, const std::string& parentName,
                   std::map<std::string, CMeshEntry>& meshes, CModelNodeTree& tree)
{
    AddChildNodesOf(hierarchy, parentName, meshes, tree);
}

CCamera DefaultSceneCamera(unsigned width, unsigned height)
{
    CCamera camera;
    camera.SetScreenCenter(float(width) * 0.5f, float(height) * 0.5f);
    // For 640 by 480 the centre is 320, 240 and the clip limits are 639 and 479, the last pixel on
    // each axis.
    camera.SetClipRect(0, int(height) - 1, int(width) - 1, 0);
    camera.SetProjection(DefaultFieldOfView, int(width), int(height), int(width), int(height));
    camera.SetNear(CWorldScene::DefaultNear);
    camera.SetFar(CWorldScene::DefaultFar);
    camera.SetName("Default");
    return camera;
}

CLight WorkingSceneLight()
{
    CLight light;
    light.flags = CLight::Spot;
    light.ambient = {100.0f / 255.0f, 100.0f / 255.0f, 100.0f / 255.0f, 1.0f};
    light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.specular = {1.0f, 1.0f, 1.0f, 0.0f};
    light.a0 = 1.0f;
    light.a1 = 0.0f;
    light.a2 = 0.000001f;
    light.coneAngle = 1.0f;
    // Must stay the cosine of coneAngle, here about 0.5403, so change the two together.
    light.coneCosine = std::cos(1.0f);
    light.falloff = 4.0f;
    light.name = "Omni";
    return light;
}

CWorldScene::CWorldScene(std::string fileName, C3DWorld* owner) : world(owner), name(std::move(fileName)) {}

bool CWorldScene::BuildFromDb()
{
    CModelFileStream stream(nullptr, name.c_str());
    if (!stream.Get())
        return false;
    CDbScene scene;
    scene.LoadDbScene(*stream.Get());

    // Textures come before materials and materials before meshes, because each step is given the
    // map filled by the one before. Existing entries are left alone, so the first material to name
    // a texture file is the one it is loaded from.
    C3DWorld::TextureMap& textures = world->GetTextures();
    for (const auto& [materialName, record] : scene.materials) {
        if (record.textureFile.empty())
            continue;
        const auto [texture, added] = textures.try_emplace(record.textureFile);
        if (added)
            world->LoadMaterialTexture(record, texture->second);
    }
    C3DWorld::MaterialMap& materials = world->GetMaterials();
    for (const auto& [materialName, record] : scene.materials) {
        const auto [material, added] = materials.try_emplace(materialName);
        if (added)
            BuildMaterialFromDb(material->second, record, textures);
    }
    C3DWorld::RenderMeshMap& renderMeshes = world->GetRenderMeshes();
    for (const auto& [meshName, record] : scene.meshes) {
        const auto [entry, added] = renderMeshes.try_emplace(meshName);
        if (added)
            BuildMaterialMesh(record, entry->second, materials, 2);
    }
    world->BuildCollisionMeshes(scene, world->GetCollisionMeshes());
    BuildSceneTree(scene.hierarchy, renderMeshes, renderTree);
    BuildSceneTree(scene.hierarchy, world->GetCollisionMeshes(), collisionTree);
    stream.Close();

    const CDisplayLink& core = CDisplayLink::Get();
    // Heads the list and becomes the scene's camera even when the file has its own, which follow
    // it. The same object is converted over for each record, so a field that ConvertDbCamera
    // leaves alone keeps its previous value.
    CCamera working = DefaultSceneCamera(core.GetScreenWidth() & 0xffff, core.GetScreenHeight() & 0xffff);
    cameras.push_back(working);
    for (const auto& [cameraName, record] : scene.cameras) {
        ConvertDbCamera(record, working);
        cameras.push_back(working);
    }
    camera = cameras.front();

    CLight light = WorkingSceneLight();
    for (const auto& [lightName, record] : scene.lights) {
        ConvertDbLight(record, light);
        lights.push_back(light);
    }
    return true;
}

void CWorldScene::SubmitLights()
{
    CWorldRenderContext& context = world->GetActiveContext();
    // Iterates by reference so that the context gets addresses of the vector's own elements;
    // growing lights would invalidate them.
    for (CLight& light : lights)
        context.AddLight(&light);
}

void CWorldScene::RenderItems(std::uint32_t deformed)
{
    for (CModelNode& node : renderTree.nodes)
        RenderItem(node, deformed);
}

// Pass only nodes of the render tree: a collision node's mesh sits in another entry type, for
// which the cast below does not hold.
void CWorldScene::RenderItem(CModelNode& node, std::uint32_t deformed)
{
    if (!node.mesh)
        return;
    // A render node's mesh is the head of its draw-mesh entry.
    const auto& entry = *reinterpret_cast<const CMaterialMeshEntry*>(node.mesh);
    // PassKey keeps only bits 20 to 31 of this key, so a flag below bit 20 added here would be
    // lost.
    const std::uint32_t key = RenderKey | (deformed ? std::uint32_t(DrawKeyDeformed) : 0u);
    world->GetActiveContext().DrawPass(camera, node.transform, entry, key);
}

CModelNode* CWorldScene::FindMeshNode(const std::string& nodeName)
{
    for (CModelNode& node : renderTree.nodes)
        if (node.mesh && node.name == nodeName)
            return &node;
    return nullptr;
}

CModelNode* CWorldScene::FindTransformNode(const std::string& nodeName)
{
    for (CModelNode& node : renderTree.nodes)
        if (!node.mesh && node.name == nodeName)
            return &node;
    return nullptr;
}

void CWorldScene::RenderNodeByName(const std::string& nodeName, std::uint32_t deformed)
{
    if (CModelNode* node = FindMeshNode(nodeName))
        RenderItem(*node, deformed);
}

// Goes by the collision node's mesh name, not its own name. Two collision nodes with the same mesh
// draw the same render node twice, and a name without a match draws nothing.
void CWorldScene::RenderLinkedNodes(std::uint32_t deformed)
{
    for (const CModelNode& node : collisionTree.nodes)
        if (node.mesh)
            RenderNodeByName(node.mesh->name, deformed);
}
