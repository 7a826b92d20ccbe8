/*
 * Turns the flat map of hierarchy records into the nodes of a tree. A walk first indexes the
 * records by parent name, then goes down depth first and appends a node for each record that
 * passes the filter. Parents are found by name among the nodes already appended, so a parent has
 * to enter the list before its children. Nodes are handed pointers to transforms in that same
 * list, which therefore must not move its elements as it grows.
 */
#include "world3d/model/ModelNodes.h"

#include "foundation/Matrix3.h"
#include "world3d/animation/KeyTrack.h"

#include <set>

namespace {

class NodeTreeWalk {
public:
    // The map is read in key order and a multimap keeps equal keys in insertion order, which puts
    // siblings in name order. Only pointers to the records are kept, so hierarchy must outlive the
    // walk.
    NodeTreeWalk(const std::map<std::string, CDbNode>& hierarchy, NodeFilter filter, const NodeMeshLookup& meshOf,
                 CModelNodeTree& tree, std::map<std::string, CKeyTrack>* tracks, std::vector<CKeyTrack*>* trackList)
        : m_filter(filter), m_meshOf(meshOf), m_tree(tree), m_tracks(tracks), m_trackList(trackList)
    {
        // Each record under its parent's name, in name order.
        for (const auto& [name, record] : hierarchy)
            m_children.emplace(record.parentName, &record);
    }

    void Run()
    {
        // Only what hangs below an empty parent name is reached: a record whose parent is not in
        // the hierarchy gets no node.
        const auto [first, last] = m_children.equal_range(std::string());
        for (auto it = first; it != last; ++it)
            Visit(*it->second, &m_tree.root);
    }

    // The records below parentName, which counts as on the path.
    void RunBelow(const std::string& parentName)
    {
        // Stops a loop back to the start: if arm and hand name each other as parent, a walk below
        // arm adds hand and then refuses arm.
        m_path.insert(parentName);
        const auto [first, last] = m_children.equal_range(parentName);
        for (auto it = first; it != last; ++it)
            Visit(*it->second, ParentOf(*it->second));
    }

private:
    void Visit(const CDbNode& record, CTransform* parent)
    {
        if (!m_path.insert(record.name).second)
            return;
        // Added before the descent, so that ParentOf can find it for its children. A record that
        // fails the filter is still descended, as records below it may pass.
        if (m_filter(record))
            Add(record, parent);
        const auto [first, last] = m_children.equal_range(record.name);
        for (auto it = first; it != last; ++it)
            Visit(*it->second, ParentOf(*it->second));
        // Taken off again, so the set holds just the current branch and the same name may occur on
        // another one.
        m_path.erase(record.name);
    }

    void Add(const CDbNode& record, CTransform* parent)
    {
        // An empty lookup is tested first, since calling an empty std::function throws.
        AddModelNode(m_tree, parent, record, m_meshOf ? m_meshOf(record.meshName) : nullptr);
        if (!m_trackList)
            return;
        CKeyTrack* track = nullptr;
        if (m_tracks) {
            const auto found = m_tracks->find(record.name);
            track = found == m_tracks->end() ? nullptr : &found->second;
        }
        m_trackList->push_back(track);
    }

    // The first node of the list named as the record's parent, else the root.
    CTransform* ParentOf(const CDbNode& record)
    {
        if (record.parentName.empty())
            return &m_tree.root;
        // The scan covers nodes of earlier builds too: when a tree is filled twice, the second set
        // of children hangs from the first set of parents.
        for (CModelNode& node : m_tree.nodes)
            if (node.name == record.parentName)
                return &node.transform;
        return &m_tree.root;
    }

    NodeFilter m_filter;
    const NodeMeshLookup& m_meshOf;
    CModelNodeTree& m_tree;
    std::map<std::string, CKeyTrack>* m_tracks;
    std::vector<CKeyTrack*>* m_trackList;
    std::multimap<std::string, const CDbNode*> m_children;
    std::set<std::string> m_path;
};

} // namespace

bool IsSkeletonNode(const CDbNode& record)
{
    return record.kindWord == CDbNode::SkeletonKind || record.kindText == "skeleton";
}

bool IsNotSkeletonNode(const CDbNode& record) { return !IsSkeletonNode(record); }

bool AcceptAnyNode(const CDbNode& record)
{
    (void)record;
    return true;
}

CModelNode& AddModelNode(CModelNodeTree& tree, CTransform* parent, const CDbNode& record, CMesh* mesh)
{
    const CQuaternion rotation(CMatrix3(record.rotation));
    return tree.nodes.emplace_back(parent, record.position, rotation, record.scale, record.name, record.kindWord, mesh);
}

void BuildModelNodeTree(const std::map<std::string, CDbNode>& hierarchy, NodeFilter filter,
                        const NodeMeshLookup& meshOf, CModelNodeTree& tree, std::map<std::string, CKeyTrack>* tracks,
                        std::vector<CKeyTrack*>* trackList)
{
    NodeTreeWalk(hierarchy, filter, meshOf, tree, tracks, trackList).Run();
}

void AddNodesBelow(const std::map<std::string, CDbNode>& hierarchy, const std::string& parentName,
                   const NodeMeshLookup& meshOf, CModelNodeTree& tree)
{
    // No track list is passed, so on a tree that has one the list would fall behind the nodes.
    NodeTreeWalk(hierarchy, AcceptAnyNode, meshOf, tree, nullptr, nullptr).RunBelow(parentName);
}
