#include "geometry/CollisionTree.h"

#include "geometry/BoxTests.h"
#include "geometry/Bounds.h"
#include "geometry/MeshBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

// The split directions, tried in this order; only the sign of a projection counts.
const C3DVector SplitAxes[9] = {{1, 0, 0}, {0, 1, 0},  {0, 0, 1}, {1, 1, 0}, {1, -1, 0},
                                {1, 0, 1}, {1, 0, -1}, {0, 1, 1}, {0, 1, -1}};

constexpr float OneThird = 0.33333334f;

// The two halves of a node's list, as positions in that list.
struct Split {
    std::vector<std::size_t> sides[2];
};

// Splits at the mean of the centres along the axis whose sides differ least in size (the
// earlier axis on a tie); a projection of 0 counts as above. When every axis leaves a side
// empty (all centres equal) the items are dealt alternately.
Split SplitAtMean(const std::vector<C3DVector>& centres)
{
    const std::size_t n = centres.size();
    C3DVector mean;
    for (const C3DVector& c : centres)
        mean = mean + c;
    mean *= 1.0f / float(n);

    long best = 2147483647;
    const C3DVector* axis = &SplitAxes[0];
    std::size_t bestBelow = 0;
    for (const C3DVector& candidate : SplitAxes) {
        std::size_t below = 0;
        for (const C3DVector& c : centres)
            if (Dot(c - mean, candidate) < 0.0f)
                ++below;
        const long score = std::labs(long(below) - long(n - below));
        if (score < best) {
            best = score;
            axis = &candidate;
            bestBelow = below;
        }
    }

    Split split;
    const bool byAxis = bestBelow != 0 && bestBelow != n;
    for (std::size_t i = 0; i < n; ++i) {
        const bool second = byAxis ? !(Dot(centres[i] - mean, *axis) < 0.0f) : (i % 2 == 1);
        split.sides[second ? 1 : 0].push_back(i);
    }
    return split;
}

const C3DVector& Corner(const CDbMesh& record, std::uint32_t triangle, int k)
{
    return record.positions[record.faceIndices[3 * std::size_t(triangle) + std::size_t(k)]];
}

CAABB Union(const CAABB& a, const CAABB& b)
{
    return CAABB(C3DVector(std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)),
                 C3DVector(std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)));
}

// The union of the listed boxes; the zero box for none.
CAABB UnionOf(std::span<const CAABB> boxes, const std::vector<std::uint32_t>& numbers)
{
    if (numbers.empty())
        return CAABB();
    CAABB box = boxes[numbers[0]];
    for (std::uint32_t number : numbers)
        box = Union(box, boxes[number]);
    return box;
}

bool SameBox(const CAABB& a, const CAABB& b) { return a.min == b.min && a.max == b.max; }

std::vector<std::uint32_t> Numbers(std::size_t count)
{
    std::vector<std::uint32_t> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 0u);
    return numbers;
}

template <typename Test>
void Visit(CCollisionQuery& query, const CCollisionTree& node, const Test& test)
{
    if (!test(node.box))
        return;
    if (!node.IsLeaf()) {
        Visit(query, *node.first, test);
        Visit(query, *node.second, test);
        return;
    }
    const auto& numbers = static_cast<const CCollisionTreeLeaf&>(node).numbers;
    if (query.callback != nullptr) {
        for (std::uint32_t number : numbers)
            query.callback(number);
        return;
    }
    query.results.insert(query.results.end(), numbers.begin(), numbers.end());
}

template <typename Test>
void RunQuery(CCollisionQuery& query, const CollisionTreeSlot& slot, CollisionQueryCallback callback, const Test& test)
{
    query.tree = &slot;
    query.callback = callback;
    query.results.clear();
    if (slot)
        Visit(query, *slot, test);
}

} // namespace

CCollisionTree::~CCollisionTree()
{
    first.reset();
    second.reset();
}

// ---------------------------------------------------------------------------------------
// Builders
// ---------------------------------------------------------------------------------------

void BuildCollisionTree(const CDbMesh& record, CollisionTreeSlot& slot, std::uint32_t leafSize)
{
    slot.reset();
    if (!FindDbMeshFault(record, 0).empty())
        return;
    slot = BuildCollisionSubtree(record, GetPointSetBounds(record.positions), Numbers(record.faceCount), leafSize);
}

std::unique_ptr<CCollisionTree> BuildCollisionSubtree(const CDbMesh& record, const CAABB& box,
                                                      const std::vector<std::uint32_t>& triangles,
                                                      std::uint32_t leafSize)
{
    if (triangles.size() <= std::max<std::uint32_t>(leafSize, 1))
        return std::make_unique<CCollisionTreeLeaf>(box, triangles);
    std::vector<C3DVector> centroids;
    centroids.reserve(triangles.size());
    for (std::uint32_t t : triangles) {
        C3DVector sum;
        for (int k = 0; k < 3; ++k)
            sum = sum + Corner(record, t, k);
        centroids.push_back(sum * OneThird);
    }
    const Split split = SplitAtMean(centroids);
    auto node = std::make_unique<CCollisionTree>(box);
    std::unique_ptr<CCollisionTree>* children[2] = {&node->first, &node->second};
    for (int side = 0; side < 2; ++side) {
        std::vector<std::uint32_t> list;
        std::vector<C3DVector> points;
        list.reserve(split.sides[side].size());
        points.reserve(3 * split.sides[side].size());
        for (std::size_t i : split.sides[side]) {
            list.push_back(triangles[i]);
            for (int k = 0; k < 3; ++k)
                points.push_back(Corner(record, triangles[i], k));
        }
        *children[side] = BuildCollisionSubtree(record, GetPointSetBounds(points), list, leafSize);
    }
    return node;
}

void BuildBoxTree(std::span<const CAABB> boxes, CollisionTreeSlot& slot, std::uint32_t leafSize)
{
    slot.reset();
    const std::vector<std::uint32_t> numbers = Numbers(boxes.size());
    slot = BuildBoxSubtree(boxes, UnionOf(boxes, numbers), numbers, leafSize);
}

std::unique_ptr<CCollisionTree> BuildBoxSubtree(std::span<const CAABB> boxes, const CAABB& box,
                                                const std::vector<std::uint32_t>& numbers, std::uint32_t leafSize)
{
    if (numbers.size() <= std::max<std::uint32_t>(leafSize, 1))
        return std::make_unique<CCollisionTreeLeaf>(box, numbers);
    std::vector<C3DVector> centres;
    centres.reserve(numbers.size());
    for (std::uint32_t number : numbers)
        centres.push_back((boxes[number].min + boxes[number].max) * (1.0f / 2.0f));
    const Split split = SplitAtMean(centres);
    auto node = std::make_unique<CCollisionTree>(box);
    std::unique_ptr<CCollisionTree>* children[2] = {&node->first, &node->second};
    for (int side = 0; side < 2; ++side) {
        std::vector<std::uint32_t> list;
        list.reserve(split.sides[side].size());
        for (std::size_t i : split.sides[side])
            list.push_back(numbers[i]);
        *children[side] = BuildBoxSubtree(boxes, UnionOf(boxes, list), list, leafSize);
    }
    return node;
}

bool RefitBoxTree(std::span<const CAABB> boxes, CollisionTreeSlot& slot)
{
    return slot && RefitBoxSubtree(boxes, *slot);
}

bool RefitBoxSubtree(std::span<const CAABB> boxes, CCollisionTree& node)
{
    if (!node.IsLeaf()) {
        // Both sides always run, so every changed leaf is refitted.
        const bool firstChanged = RefitBoxSubtree(boxes, *node.first);
        const bool secondChanged = RefitBoxSubtree(boxes, *node.second);
        if (!firstChanged && !secondChanged)
            return false;
        node.box = Union(node.first->box, node.second->box);
        return true;
    }
    const CAABB box = UnionOf(boxes, static_cast<const CCollisionTreeLeaf&>(node).numbers);
    if (SameBox(box, node.box))
        return false;
    node.box = box;
    return true;
}

// ---------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------

void CCollisionTree::QueryBox(CCollisionQuery& query, const CollisionTreeSlot& slot, const C3DVector& a,
                              const C3DVector& b, float margin, CollisionQueryCallback callback)
{
    const C3DVector grow(margin, margin, margin);
    RunQuery(query, slot, callback,
             [&](const CAABB& box) { return TestSegmentAABB(a, b, CAABB(box.min - grow, box.max + grow)); });
}

void CCollisionTree::QuerySegment(CCollisionQuery& query, const CollisionTreeSlot& slot, const C3DVector& a,
                                  const C3DVector& b, CollisionQueryCallback callback)
{
    RunQuery(query, slot, callback, [&](const CAABB& box) { return TestSegmentAABB(a, b, box); });
}

void CCollisionTree::QueryAlignedBox(CCollisionQuery& query, const CollisionTreeSlot& slot, const CAABB& region,
                                     CollisionQueryCallback callback)
{
    RunQuery(query, slot, callback, [&](const CAABB& box) {
        return box.max.x >= region.min.x && box.min.x <= region.max.x && box.max.y >= region.min.y &&
               box.min.y <= region.max.y && box.max.z >= region.min.z && box.min.z <= region.max.z;
    });
}
