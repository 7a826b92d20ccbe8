#pragma once

#include "geometry/CollisionTree.h"
#include "geometry/DbMesh.h"
#include "geometry/Material.h"
#include "geometry/ModelNode.h"
#include "world3d/DbNode.h"

#include <cstdint>
#include <map>
#include <string>

// Builds the entry's mesh from record and binds, per material name of the record in its
// order, the material of that name, or null when the map has none.
void BuildMaterialMesh(const CDbMesh& record, CMaterialMeshEntry& entry, std::map<std::string, CMaterial>& materials,
                       std::uint32_t mode);

// Appends to tree every hierarchy record below parentName, depth first, children in name
// order, each with the mesh its mesh name names in meshes (or null). A node hangs from the
// first node of the list named as its parent, or from the root. A walk never enters a name
// already on its path, so a loop of names ends.
void AddChildNodes(const std::map<std::string, CDbNode>& hierarchy, const std::string& parentName,
                   std::map<std::string, CMaterialMeshEntry>& meshes, CModelNodeTree& tree);
void AddChildNodes(const std::map<std::string, CDbNode>& hierarchy, const std::string& parentName,
                   std::map<std::string, CMeshEntry>& meshes, CModelNodeTree& tree);
