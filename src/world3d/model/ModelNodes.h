#pragma once

#include "geometry/ModelNode.h"
#include "world3d/db/DbNode.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CKeyTrack;
class CMesh;

// Which hierarchy records enter a tree.
using NodeFilter = bool (*)(const CDbNode& record);

// Kind word 1, or the kind text exactly "skeleton".
bool IsSkeletonNode(const CDbNode& record);
bool IsNotSkeletonNode(const CDbNode& record);
bool AcceptAnyNode(const CDbNode& record);

// The owner's mesh of a record's mesh name, or null.
using NodeMeshLookup = std::function<CMesh*(const std::string& meshName)>;

// Appends to the tree a node made from record under parent: its local values (the rotation
// taken through a rotation matrix and back), name, kind word and mesh.
CModelNode& AddModelNode(CModelNodeTree& tree, CTransform* parent, const CDbNode& record, CMesh* mesh);

// Appends the nodes of the records that pass filter to the tree: the top records (empty
// parent name) in name order, each followed by its subtree, children in name order. A node
// hangs from the first node of the list named as its record's parent, or from the root when
// the parent did not pass. A walk never enters a name already on its path, so a loop of
// names or an empty-named record ends. With tracks, every node added also appends the key
// track of its name (or null) to trackList, which so stays parallel to the node list.
void BuildModelNodeTree(const std::map<std::string, CDbNode>& hierarchy, NodeFilter filter,
                        const NodeMeshLookup& meshOf, CModelNodeTree& tree,
                        std::map<std::string, CKeyTrack>* tracks = nullptr,
                        std::vector<CKeyTrack*>* trackList = nullptr);

// Appends every record below parentName, depth first in name order, as BuildModelNodeTree
// walks a subtree; parentName itself counts as on the path.
void AddNodesBelow(const std::map<std::string, CDbNode>& hierarchy, const std::string& parentName,
                   const NodeMeshLookup& meshOf, CModelNodeTree& tree);
