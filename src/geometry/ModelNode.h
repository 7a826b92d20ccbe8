#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Transform.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <list>
#include <string>

class CMesh;

// One node of a model's tree: where it sits and the mesh it shows (borrowed from its
// owner's mesh map, null for none). The tree's shape lives in the transforms alone: each
// node's parent is its parent node's transform, or the tree root's. Destroying a node hands
// its children to its own parent, so the nodes left keep a valid chain.
struct CModelNode {
    // The kind word of a skeleton node.
    static constexpr std::uint32_t SkeletonKind = 1;

    CModelNode(CTransform* parent, const C3DVector& position, const CQuaternion& rotation, float scale,
               std::string name_, std::uint32_t kind_, CMesh* mesh_)
        : transform(parent, position, rotation, scale), name(std::move(name_)), kind(kind_), mesh(mesh_)
    {
    }
    CModelNode(const CModelNode&) = delete;
    CModelNode& operator=(const CModelNode&) = delete;

    CTransform transform;
    std::string name;
    std::uint32_t reserved = 0; // read by nothing
    std::uint32_t kind = 0;     // 0 for a node made without hierarchy
    CMesh* mesh = nullptr;
};

// A tree of model nodes: the root transform and every node in creation order (depth first,
// a node after its parent). The list goes before the root, so every node still has its
// parent while it hands its children on.
struct CModelNodeTree {
    CModelNodeTree() = default;
    CModelNodeTree(const CModelNodeTree&) = delete;
    CModelNodeTree& operator=(const CModelNodeTree&) = delete;

    CTransform root;
    std::list<CModelNode> nodes;
    std::uint32_t word = 0; // read by nothing
};

// Binds mesh to the skeleton tree (CMesh::BindMeshToSkeleton); node, the node that shows the
// mesh, is not read.
void UpdateMeshFromNode(CMesh* mesh, CModelNode* node, CModelNodeTree* skeleton);
