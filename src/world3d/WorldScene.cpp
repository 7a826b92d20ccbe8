/*
 * Binds materials to a collision mesh built from a record, and links hierarchy records to meshes
 * found by name. Both work with pointers into the caller's maps, so those entries must stay in
 * place while the results are in use.
 */
#include "world3d/WorldScene.h"

#include "geometry/MeshBuilder.h"
#include "world3d/ModelNodes.h"

namespace {

template <typename Entry>
void AddChildNodesOf(const std::map<std::string, CDbNode>& hierarchy, const std::string& parentName,
                     std::map<std::string, Entry>& meshes, CModelNodeTree& tree)
{
    // A missing name gives null through find; operator[] would insert an empty entry into the
    // caller's map instead.
    const NodeMeshLookup meshOf = [&meshes](const std::string& meshName) -> CMesh* {
        const auto found = meshes.find(meshName);
        return found == meshes.end() ? nullptr : &found->second.mesh;
    };
    AddNodesBelow(hierarchy, parentName, meshOf, tree);
}

} // namespace

void BuildMaterialMesh(const CDbMesh& record, CMaterialMeshEntry& entry, std::map<std::string, CMaterial>& materials,
                       std::uint32_t mode)
{
    BuildCollisionMesh(record, entry.mesh, mode);
    // An unknown name still pushes a null, so with entry.materials empty at the start, position i
    // answers to material name i.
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
