#include "geometry/Mesh.h"
#include "geometry/ModelNode.h"

#include "foundation/DebugLog.h"
#include "foundation/Matrix3.h"

#include <vector>

namespace {

// Vertex bone numbers and blend indices are bytes.
constexpr std::uint32_t HighestVertexNode = 255;

// The skeleton's nodes by number: their order in the tree's list.
std::vector<CModelNode*> NumberNodes(CModelNodeTree& skeleton)
{
    std::vector<CModelNode*> nodes;
    nodes.reserve(skeleton.nodes.size());
    for (CModelNode& node : skeleton.nodes)
        nodes.push_back(&node);
    return nodes;
}

// The number of the first node of that name, or -1.
std::int64_t FirstNodeNamed(const std::vector<CModelNode*>& nodes, const std::string& name)
{
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i]->name == name)
            return std::int64_t(i);
    return -1;
}

// The number of the last node of that name, or -1.
std::int64_t LastNodeNamed(const std::vector<CModelNode*>& nodes, const std::string& name)
{
    std::int64_t found = -1;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i]->name == name)
            found = std::int64_t(i);
    return found;
}

// The inverse of the node's world matrix, then the mesh's matrix.
CMatrix BoneMatrix(CModelNode& node, const CMatrix& meshMatrix)
{
    CTransform& t = node.transform;
    t.UpdateWorld();
    const CMatrix world(CMatrix3(t.GetRotation(CTransform::Root)), t.GetPosition(CTransform::Root),
                        t.GetScale(CTransform::Root));
    return world.GetInverse() * meshMatrix;
}

// Turns found node numbers into what a vertex can name: a missing bone, and a node past
// the byte range, bind to node 0; the latter is told once for the mesh.
class VertexNodes {
public:
    explicit VertexNodes(const std::string& meshName) : m_meshName(meshName) {}

    std::uint32_t operator()(std::int64_t number)
    {
        if (number < 0)
            return 0;
        if (number > std::int64_t(HighestVertexNode)) {
            if (!m_told)
                DebugLog("BindMeshToSkeleton, mesh %s: skeleton node %lld is beyond %u, its vertices bind to node 0",
                         m_meshName.c_str(), static_cast<long long>(number), HighestVertexNode);
            m_told = true;
            return 0;
        }
        return std::uint32_t(number);
    }

private:
    const std::string& m_meshName;
    bool m_told = false;
};

} // namespace

void UpdateMeshFromNode(CMesh* mesh, CModelNode* node, CModelNodeTree* skeleton)
{
    (void)node;
    if (mesh)
        mesh->BindMeshToSkeleton(skeleton);
}

void CMesh::BindMeshToSkeleton(CModelNodeTree* skeleton)
{
    if (!skeleton || skeleton->nodes.empty())
        return;
    // A second binding would find the skin data gone and rebuild the buffers without it.
    if ((flags & MeshFlag::Bound) != 0 && (vertexBuffer || !parts.empty()))
        return;
    const std::vector<CModelNode*> nodes = NumberNodes(*skeleton);

    if (!parts.empty()) {
        for (std::vector<MeshPart>& list : parts) {
            for (MeshPart& part : list) {
                if (part.boneNames.empty())
                    continue;
                flags |= MeshFlag::Bound;
                part.boneRemap.assign(part.boneNames.size(), 0);
                part.boneMatrices.assign(part.boneNames.size(), CMatrix());
                for (std::size_t k = 0; k < part.boneNames.size(); ++k) {
                    const std::int64_t found = FirstNodeNamed(nodes, part.boneNames[k]);
                    if (found < 0)
                        continue;
                    part.boneRemap[k] = std::uint32_t(found);
                    part.boneMatrices[k] = BoneMatrix(*nodes[std::size_t(found)], matrix);
                }
            }
        }
        BuildMeshBuffers();
        return;
    }

    VertexNodes vertexNode(name);
    if (!skinBoneNames.empty()) {
        // A weighted skin takes the last node of a name.
        skinBoneRemap.assign(skinBoneNames.size(), 0);
        for (std::size_t k = 0; k < skinBoneNames.size(); ++k)
            skinBoneRemap[k] = vertexNode(LastNodeNamed(nodes, skinBoneNames[k]));
    } else if (!vertexBones.empty() && !boneNames.empty()) {
        // A single-bone skin takes the first.
        flags |= MeshFlag::SkeletonBones;
        std::vector<std::uint8_t> table(boneNames.size(), 0);
        for (std::size_t k = 0; k < boneNames.size(); ++k)
            table[k] = std::uint8_t(vertexNode(FirstNodeNamed(nodes, boneNames[k])));
        for (std::uint8_t& bone : vertexBones)
            bone = bone < table.size() ? table[bone] : 0;
    } else {
        BuildMeshBuffers();
        return;
    }

    boneMatrices.assign(nodes.size(), CMatrix());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        boneMatrices[i] = BoneMatrix(*nodes[i], matrix);
    matrix = CMatrix();
    boneNames.clear();
    flags |= MeshFlag::Bound;
    BuildMeshBuffers();
}
