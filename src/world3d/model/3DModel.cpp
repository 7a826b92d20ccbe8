/*
 * Turns the records of one scene file into the objects a model is drawn with. Load runs the stages
 * in a fixed order: cameras and lights, textures, materials, draw meshes, key tracks, node trees
 * and last the bounds. The order matters because a later stage finds earlier results by name and
 * keeps pointers to them: materials to textures, draw meshes to materials, nodes to meshes. These
 * pointers stay good while the maps grow, since a std::map does not move its elements.
 */
#include "world3d/model/3DModel.h"

#include "geometry/LightConversion.h"
#include "geometry/MeshBuilder.h"
#include "world3d/WorldFrame.h"
#include "world3d/model/MaterialFromDb.h"
#include "world3d/model/ModelFileStream.h"
#include "world3d/model/ModelNodes.h"

#include <cmath>
#include <limits>

namespace {

// The build mode of a model's draw meshes: edge planes, surface data, vertex marks.
constexpr std::uint32_t DrawMeshMode = 0x13;

// The place in the name is free but mixed case is not matched: "set.db.bak" passes, "set.Db" does
// not.
bool LooksLikeDbFile(const std::string& name)
{
    return name.find(".db") != std::string::npos || name.find(".DB") != std::string::npos;
}

} // namespace

void C3DModel::LoadDb(const std::string& name, CDbScene& scene)
{
    scene.Clear();
    if (!LooksLikeDbFile(name))
        return;
    CModelFileStream stream(loader, name.c_str());
    // An open that gives null is passed over here, so the scene stays as Clear left it.
    if (stream.Get())
        LoadDbFile(*stream.Get(), scene);
}

void C3DModel::Load(const std::string& name, CLoader* fileLoader)
{
    // Stored before LoadDb runs, because LoadDb and BuildTextures both take the loader from the
    // member.
    loader = fileLoader;
    LoadDb(name, *this);
    // The base class is named because the model's own cameras, lights and materials hide the
    // record members of the same names.
    for (const auto& [cameraName, record] : CDbScene::cameras) {
        CCamera camera;
        ConvertDbCamera(record, camera);
        cameras.push_back(camera);
    }
    for (const auto& [lightName, record] : CDbScene::lights) {
        CLight light;
        ConvertDbLight(record, light);
        lights.push_back(light);
    }
    SetModelTextureFormats(textureFormats);
    BuildTextures();
    for (const auto& [materialName, record] : CDbScene::materials) {
        // A name already in the map keeps its first material, so draw meshes of an earlier load
        // that point to it see no change. Cameras and lights have no such check and are appended
        // again.
        const auto [it, added] = materials.try_emplace(materialName);
        if (added)
            BuildMaterialFromDb(it->second, record, textures);
    }
    BuildDrawMeshes();
    for (const auto& [animationName, record] : animations) {
        const auto [it, added] = keyTracks.try_emplace(animationName);
        if (added)
            CKeyTrack::Build(record, it->second, 0);
    }
    if (!hierarchy.empty())
        BuildTrees();
    else
        AddMeshNodes();
    // The boxes come from the visible tree but are measured in the frame of the active tree's
    // root, so both trees must be built first.
    ComputeNodeBounds(bounds, GetActiveNodes()->root, visibleTree);
}

void C3DModel::BuildTextures()
{
    for (const auto& [materialName, record] : CDbScene::materials) {
        if (record.textureFile.empty())
            continue;
        // Keyed by file name, so materials that name the same file share one texture, loaded from
        // the first such record.
        const auto [it, added] = textures.try_emplace(record.textureFile);
        if (added)
            LoadMaterialTexture(record, it->second, loader);
    }
}

void C3DModel::BuildDrawMeshes()
{
    for (const auto& [meshName, record] : meshes) {
        const auto [it, added] = drawMeshes.try_emplace(meshName);
        if (!added)
            continue;
        CMaterialMeshEntry& entry = it->second;
        BuildCollisionMesh(record, entry.mesh, DrawMeshMode);
        for (const std::string& materialName : record.materialNames) {
            const auto found = materials.find(materialName);
            // An unknown name still takes a slot, which keeps the list parallel to the record's
            // names: a, b, c with b unknown gives a, null, c.
            entry.materials.push_back(found == materials.end() ? nullptr : &found->second);
        }
    }
}

void C3DModel::BuildTrees()
{
    const NodeMeshLookup drawMesh = [this](const std::string& meshName) -> CMesh* {
        const auto found = drawMeshes.find(meshName);
        return found == drawMeshes.end() ? nullptr : &found->second.mesh;
    };
    BuildModelNodeTree(hierarchy, IsNotSkeletonNode, drawMesh, visibleTree, &keyTracks, &visibleTracks);
    // With "skin" at "1" the skeleton tree takes the visible records too, so these get a node in
    // both trees.
    const NodeFilter skeletonFilter = environment["skin"] == "1" ? AcceptAnyNode : IsSkeletonNode;
    BuildModelNodeTree(hierarchy, skeletonFilter, drawMesh, skeletonTree, &keyTracks, &skeletonTracks);
    for (CModelNode& node : visibleTree.nodes)
        if (node.mesh)
            UpdateMeshFromNode(node.mesh, &node, &skeletonTree);
    // First in name order, not the longest: tracks "run" of 40 and "walk" of 60 give 40.
    length = keyTracks.empty() ? 0.0f : float(keyTracks.begin()->second.length);
}

void C3DModel::AddMeshNodes()
{
    for (auto& [meshName, entry] : drawMeshes)
        visibleTree.nodes.emplace_back(CTransform::Root, C3DVector(), CQuaternion(), 1.0f, meshName, 0u, &entry.mesh);
}

CModelNodeTree* C3DModel::GetActiveNodes() { return skeletonTree.nodes.empty() ? &visibleTree : &skeletonTree; }

CModelNode* FindModelNode(C3DModel& model, const std::string& name)
{
    for (CModelNode& node : model.GetActiveNodes()->nodes)
        if (node.name == name)
            return &node;
    return nullptr;
}

void ComputeNodeBounds(COrientedBox& out, CTransform& reference, CModelNodeTree& root)
{
    out = COrientedBox();
    if (root.nodes.empty())
        return;
    constexpr float Largest = std::numeric_limits<float>::max();
    C3DVector low(Largest, Largest, Largest);
    C3DVector high(-Largest, -Largest, -Largest);
    for (CModelNode& node : root.nodes) {
        if (!node.mesh)
            continue;
        const WorldFrame frame(reference);
        const WorldFrame world(node.transform);
        const COrientedBox& box = node.mesh->box;
        const C3DVector centre = frame.FromWorld(world.ToWorld(box.centre));
        // Carries lengths from the node's space to the reference's: a node scale of 2 in a
        // reference scale of 4 gives 0.5. A node scale of 0 counts as 1.
        float k = (world.scale == 0.0f ? 1.0f : world.scale) / frame.scale;
        if (k == 0.0f)
            k = 1.0f;
        C3DVector half[3];
        for (int i = 0; i < 3; ++i)
            half[i] = InverseRotateVector(frame.rotation,
                                          RotateVector(world.rotation, box.axes[i] * (box.halfLengths[i] * k)));
        float C3DVector::*const coordinates[3] = {&C3DVector::x, &C3DVector::y, &C3DVector::z};
        for (const auto coordinate : coordinates) {
            // The reach of a turned box along one axis is the sum of its half axes' absolute
            // parts. A square of half length 1 turned by 45 degrees reaches 0.707 + 0.707 = 1.414,
            // so around a centre at 3 it spans 1.586 to 4.414.
            const float r =
                std::fabs(half[0].*coordinate) + std::fabs(half[1].*coordinate) + std::fabs(half[2].*coordinate);
            const float c = centre.*coordinate;
            low.*coordinate = std::min({low.*coordinate, c + r, c - r});
            high.*coordinate = std::max({high.*coordinate, c + r, c - r});
        }
    }
    const C3DVector extents = (high - low) * 0.5f;
    out = COrientedBox((low + high) * 0.5f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, extents.x, extents.y, extents.z);
}
