#pragma once

#include "geometry/AABB.h"
#include "geometry/DbMesh.h"
#include "geometry/Mesh.h"

#include "foundation/Vector.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CCollisionTree;

// The owner's slot of one tree: empty when there is none.
using CollisionTreeSlot = std::unique_ptr<CCollisionTree>;

using CollisionQueryCallback = void (*)(std::uint32_t number);

// What a query of CCollisionTree found: the numbers of every leaf its region may touch,
// depth first, the first subtree before the second, each leaf in its stored order; or, with
// a callback, the same numbers handed to it instead. Each query empties the results first.
struct CCollisionQuery {
    const CollisionTreeSlot* tree = nullptr; // the slot queried last
    std::vector<std::uint32_t> results;
    CollisionQueryCallback callback = nullptr;
};

// A tree of axis-aligned boxes over the triangles of one mesh (or over an array of boxes):
// every inner node has two subtrees and the box of everything below it; a leaf holds the
// numbers of a few triangles. Triangle t is face t of the mesh record, and so of its CMesh.
// Numbers are 32-bit, so meshes of any face count number their faces as they are.
class CCollisionTree {
public:
    explicit CCollisionTree(const CAABB& box_) : box(box_) {}
    CCollisionTree(const CCollisionTree&) = delete;
    CCollisionTree& operator=(const CCollisionTree&) = delete;
    // The first subtree goes before the second.
    virtual ~CCollisionTree();

    bool IsLeaf() const { return first == nullptr; }

    // The segment a -> b against every node box grown by margin on every side.
    static void QueryBox(CCollisionQuery& query, const CollisionTreeSlot& slot, const C3DVector& a, const C3DVector& b,
                         float margin, CollisionQueryCallback callback = nullptr);
    static void QuerySegment(CCollisionQuery& query, const CollisionTreeSlot& slot, const C3DVector& a,
                             const C3DVector& b, CollisionQueryCallback callback = nullptr);
    // Boxes that touch the region count.
    static void QueryAlignedBox(CCollisionQuery& query, const CollisionTreeSlot& slot, const CAABB& region,
                                CollisionQueryCallback callback = nullptr);

    CAABB box;
    std::unique_ptr<CCollisionTree> first;
    std::unique_ptr<CCollisionTree> second;
};

class CCollisionTreeLeaf : public CCollisionTree {
public:
    CCollisionTreeLeaf(const CAABB& box_, std::vector<std::uint32_t> numbers_)
        : CCollisionTree(box_), numbers(std::move(numbers_))
    {
    }
    ~CCollisionTreeLeaf() override = default;

    std::vector<std::uint32_t> numbers; // in the order they were dealt to the leaf
};

// A mesh of a collision map with the tree built over the same record. The tree goes first.
struct CMeshEntry {
    CMesh mesh;
    CollisionTreeSlot tree;
};

// ---------------------------------------------------------------------------------------
// Builders
// ---------------------------------------------------------------------------------------

// Replaces what slot holds with a tree over the faces of record, with at most leafSize
// triangles a leaf (0 counts as 1); the root box holds every position, also unused ones. A
// record whose faces name positions it lacks gets no tree.
void BuildCollisionTree(const CDbMesh& record, CollisionTreeSlot& slot, std::uint32_t leafSize);
// A node of box over the listed triangles: a leaf when they fit, else split at the mean of
// their centroids along whichever of nine axes divides them most evenly.
std::unique_ptr<CCollisionTree> BuildCollisionSubtree(const CDbMesh& record, const CAABB& box,
                                                      const std::vector<std::uint32_t>& triangles,
                                                      std::uint32_t leafSize);

// The same over an array of boxes: the root box is their union, the zero box for none.
void BuildBoxTree(std::span<const CAABB> boxes, CollisionTreeSlot& slot, std::uint32_t leafSize);
std::unique_ptr<CCollisionTree> BuildBoxSubtree(std::span<const CAABB> boxes, const CAABB& box,
                                                const std::vector<std::uint32_t>& numbers, std::uint32_t leafSize);
// Recomputes the boxes of a box tree after boxes (the array it was built over) moved;
// whether any box changed. An empty slot changes nothing.
bool RefitBoxTree(std::span<const CAABB> boxes, CollisionTreeSlot& slot);
bool RefitBoxSubtree(std::span<const CAABB> boxes, CCollisionTree& node);
