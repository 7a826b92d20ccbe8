/*
 * Builds collision meshes on demand and casts segments against them. BuildMeshes works on the
 * records that Load has read and must run before RayCast, which sees only the nodes of
 * collisionTree. For each node with a mesh, the cast moves the segment into the node's space, lets
 * the mesh's tree pick candidate faces and tests those triangles one by one. m_collisionEntries
 * leads from a node's mesh pointer back to the entry that holds the tree.
 */
#include "world3d/model/3DModel.h"

#include "geometry/GeometryResults.h"
#include "geometry/MeshBuilder.h"
#include "geometry/TriangleTests.h"
#include "world3d/WorldFrame.h"
#include "world3d/model/ModelNodes.h"

#include <limits>

namespace {

// The build mode of collision meshes: edge planes and the face arrays.
constexpr std::uint32_t CollisionMeshMode = 3;
constexpr std::uint32_t CollisionLeafSize = 1;

} // namespace

void C3DModel::BuildMeshes(std::set<std::string> selection)
{
    for (const auto& [meshName, record] : meshes) {
        if (!selection.empty() && selection.count(meshName) == 0)
            continue;
        const auto [it, added] = collisionMeshes.try_emplace(meshName);
        if (!added)
            continue;
        CMeshEntry& entry = it->second;
        BuildCollisionMesh(record, entry.mesh, CollisionMeshMode);
        // A record the builder refused leaves an empty mesh, which no tree may point into.
        if (FindDbMeshFault(record).empty())
            BuildCollisionTree(record, entry.tree, CollisionLeafSize);
        // Recorded for a refused mesh too, because RayCast looks it up with at(), which throws on
        // a missing key.
        m_collisionEntries[&entry.mesh] = &entry;
    }
    const NodeMeshLookup collisionMesh = [this](const std::string& meshName) -> CMesh* {
        const auto found = collisionMeshes.find(meshName);
        return found == collisionMeshes.end() ? nullptr : &found->second.mesh;
    };
    // Records without a collision mesh still get a node, with a null mesh, so that the nodes below
    // them keep their parent's transform.
    BuildModelNodeTree(hierarchy, AcceptAnyNode, collisionMesh, collisionTree);
}

CRayCastResult& C3DModel::RayCast(CRayCastResult& out, const C3DVector& p0, const C3DVector& p1, float margin)
{
    out = CRayCastResult();
    // Hits compare by their segment parameter, which every mesh space shares.
    float best = std::numeric_limits<float>::max();
    C3DVector bestPoint;
    CCollisionQuery query;
    for (CModelNode& node : collisionTree.nodes) {
        if (!node.mesh)
            continue;
        CMeshEntry* entry = m_collisionEntries.at(node.mesh);
        if (!entry->tree)
            continue;
        const WorldFrame space(node.transform);
        const C3DVector q0 = space.FromWorld(p0);
        const C3DVector q1 = space.FromWorld(p1);
        const C3DVector direction = q1 - q0;
        const float lengthSquared = direction.LengthSquared();
        // The margin only widens the choice of candidates; the triangle test below does not use
        // it.
        CCollisionTree::QueryBox(query, entry->tree, q0, q1, margin);
        const CMesh& mesh = entry->mesh;
        for (const std::uint32_t t : query.results) {
            const C3DVector& v0 = mesh.positions[mesh.faceIndices[3 * t]];
            const C3DVector& v1 = mesh.positions[mesh.faceIndices[3 * t + 1]];
            const C3DVector& v2 = mesh.positions[mesh.faceIndices[3 * t + 2]];
            const CPointHit hit = IntersectRayTriangle(q0, q1, v0, v1, v2, AcceptFront);
            if ((hit.flags & HIT_FRONT) == 0)
                continue;
            // The fraction of the segment at the hit. In a node of scale 2, a world segment of 10
            // is 5 long; a hit 2 along it gives 2 * 5 / 25 = 0.4, the same as 4 of 10 in the
            // world.
            const float along = Dot(hit.point - q0, direction) / lengthSquared;
            // Written as a negation so that a NaN, as 0 / 0 from a segment of no length, is
            // skipped too; on a tie the earlier hit stays.
            if (!(along < best))
                continue;
            best = along;
            bestPoint = hit.point;
            out.node = &node;
            out.mesh = entry;
        }
    }
    // bestPoint is in the space of the node that was hit, so that node's transform takes it back
    // to the world.
    if (out.node)
        out.point = WorldFrame(out.node->transform).ToWorld(bestPoint);
    return out;
}
