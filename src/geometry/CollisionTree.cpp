/*
 * Builds a binary tree of bounding boxes over a mesh's triangles or a list of boxes, refits it
 * when the boxes move, and queries it. Both builders feed numbers and centres to one recursion,
 * which splits at the mean until a side is small enough for a leaf. Leaves store numbers, not
 * geometry, so a refit needs the boxes in the same order as at the build. A query descends
 * wherever a node's box passes its test and hands out whole leaves, so the numbers it yields are
 * candidates whose leaf box passed.
 */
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

// Splits numbers in place, each side keeping list order, at the mean of their centres along
// the axis whose sides differ least in size (the earlier axis on a tie); a projection of 0
// counts as above. When every axis leaves a side empty (all centres equal) the numbers are
// dealt alternately. Returns the size of the first side.
std::size_t SplitAtMean(std::span<std::uint32_t> numbers, std::span<const C3DVector> centres,
                        std::vector<std::uint32_t>& scratch)
{
    // The list must not be empty, since n is divided by; BuildSubtree only splits lists of two or
    // more.
    const std::size_t n = numbers.size();
    C3DVector mean;
    // Centres are looked up by number, not by place in the list, so they stay valid while the
    // numbers are reordered.
    for (std::uint32_t number : numbers)
        mean = mean + centres[number];
    mean *= 1.0f / float(n);

    long best = 2147483647;
    const C3DVector* axis = &SplitAxes[0];
    std::size_t bestBelow = 0;
    for (const C3DVector& candidate : SplitAxes) {
        std::size_t below = 0;
        for (std::uint32_t number : numbers)
            if (Dot(centres[number] - mean, candidate) < 0.0f)
                ++below;
        // Ten numbers split 4 and 6 score 2, an even split 0. A side left empty scores n, the
        // worst result, so such an axis wins only when none divides the numbers.
        const long score = std::labs(long(below) - long(n - below));
        if (score < best) {
            best = score;
            axis = &candidate;
            bestBelow = below;
        }
    }

    const bool byAxis = bestBelow != 0 && bestBelow != n;
    // Dealing five numbers alternately puts places 0, 2 and 4 first and 1 and 3 second, so 3 is
    // the first size. For two or more numbers neither side is empty, which lets the recursion end
    // even for equal centres.
    const std::size_t firstSize = byAxis ? bestBelow : (n + 1) / 2;
    scratch.resize(n);
    std::size_t first = 0;
    std::size_t second = firstSize;
    for (std::size_t i = 0; i < n; ++i) {
        // This must be the exact opposite of the counting test above: firstSize came from that
        // count, and a different answer for one number would make the two write positions run into
        // each other.
        const bool toSecond = byAxis ? !(Dot(centres[numbers[i]] - mean, *axis) < 0.0f) : (i % 2 == 1);
        scratch[toSecond ? second++ : first++] = numbers[i];
    }
    std::copy(scratch.begin(), scratch.begin() + std::ptrdiff_t(n), numbers.begin());
    return firstSize;
}

// The shared recursion of both builders: boxOf gives the tight box of a side's numbers.
template <typename BoxOf>
std::unique_ptr<CCollisionTree> BuildSubtree(std::span<std::uint32_t> numbers, std::span<const C3DVector> centres,
                                             const CAABB& box, std::uint32_t leafSize,
                                             std::vector<std::uint32_t>& scratch, const BoxOf& boxOf)
{
    // A leafSize of 0 acts as 1. An empty list ends here too, as a leaf without numbers.
    if (numbers.size() <= std::max<std::uint32_t>(leafSize, 1))
        return std::make_unique<CCollisionTreeLeaf>(box, std::vector<std::uint32_t>(numbers.begin(), numbers.end()));
    const std::size_t firstSize = SplitAtMean(numbers, centres, scratch);
    auto node = std::make_unique<CCollisionTree>(box);
    const std::span<std::uint32_t> first = numbers.first(firstSize);
    const std::span<std::uint32_t> second = numbers.subspan(firstSize);
    // The two spans do not overlap, and the split has already copied its result out of scratch, so
    // the recursion can reuse the one buffer. Each child gets a box computed from its numbers,
    // while the topmost box is taken as the caller gave it.
    node->first = BuildSubtree(first, centres, boxOf(first), leafSize, scratch, boxOf);
    node->second = BuildSubtree(second, centres, boxOf(second), leafSize, scratch, boxOf);
    return node;
}

const C3DVector& Corner(const CDbMesh& record, std::uint32_t triangle, int k)
{
    // Three indices per triangle: corner 2 of triangle 4 is at 14. The index is widened before
    // multiplying so that large triangle numbers do not wrap at 32 bits.
    return record.positions[record.faceIndices[3 * std::size_t(triangle) + std::size_t(k)]];
}

CAABB Union(const CAABB& a, const CAABB& b)
{
    return CAABB(C3DVector(std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)),
                 C3DVector(std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)));
}

// The union of the listed boxes; the zero box for none.
CAABB UnionOf(std::span<const CAABB> boxes, std::span<const std::uint32_t> numbers)
{
    if (numbers.empty())
        return CAABB();
    // Starts from a listed box because starting from the zero box would pull the origin into the
    // union.
    CAABB box = boxes[numbers[0]];
    for (std::uint32_t number : numbers)
        box = Union(box, boxes[number]);
    return box;
}

// Exact comparison without a tolerance, so the smallest movement counts as a change in a refit.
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
    // A rejected box cuts off its whole subtree, which is correct only while each box encloses
    // what lies below it.
    if (!test(node.box))
        return;
    if (!node.IsLeaf()) {
        // First before second, so numbers arrive in the leaves' order from first to second.
        Visit(query, *node.first, test);
        Visit(query, *node.second, test);
        return;
    }
    // The cast relies on IsLeaf being true only for nodes created as CCollisionTreeLeaf.
    const auto& numbers = static_cast<const CCollisionTreeLeaf&>(node).numbers;
    // With a callback the numbers go only there, and query.results stays empty.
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
    // The query keeps the slot's address, so the slot must stay in place for as long as query.tree
    // is used.
    query.tree = &slot;
    query.callback = callback;
    // Cleared before the slot is looked at, so a query on an empty slot leaves no earlier results
    // behind.
    query.results.clear();
    if (slot)
        Visit(query, *slot, test);
}

} // namespace

CCollisionTree::~CCollisionTree()
{
    // Fixes the release order, first side before second, independently of the order in which the
    // members are declared.
    first.reset();
    second.reset();
}

// ---------------------------------------------------------------------------------------
// Builders
// ---------------------------------------------------------------------------------------

namespace {

// Each face's centroid: its corners summed in order from zero, times a third.
std::vector<C3DVector> FaceCentroids(const CDbMesh& record)
{
    std::vector<C3DVector> centroids(record.faceCount);
    for (std::uint32_t t = 0; t < record.faceCount; ++t) {
        C3DVector sum;
        for (int k = 0; k < 3; ++k)
            sum = sum + Corner(record, t, k);
        centroids[t] = sum * OneThird;
    }
    return centroids;
}

std::unique_ptr<CCollisionTree> BuildFaceSubtree(const CDbMesh& record, std::span<const C3DVector> centroids,
                                                 const CAABB& box, std::vector<std::uint32_t> triangles,
                                                 std::uint32_t leafSize)
{
    std::vector<std::uint32_t> scratch;
    std::vector<C3DVector> points;
    // The box of a side holds the corners of its faces, in list order.
    const auto boxOf = [&](std::span<const std::uint32_t> side) {
        // The buffer is reused from side to side, so it has to be emptied before collecting the
        // next corners.
        points.clear();
        for (std::uint32_t t : side)
            for (int k = 0; k < 3; ++k)
                points.push_back(Corner(record, t, k));
        return GetPointSetBounds(points);
    };
    // The triangle list was taken by value because the splits reorder it in place.
    return BuildSubtree(triangles, centroids, box, leafSize, scratch, boxOf);
}

std::vector<C3DVector> BoxCentres(std::span<const CAABB> boxes)
{
    std::vector<C3DVector> centres;
    centres.reserve(boxes.size());
    for (const CAABB& box : boxes)
        centres.push_back((box.min + box.max) * (1.0f / 2.0f));
    return centres;
}

} // namespace

void BuildCollisionTree(const CDbMesh& record, CollisionTreeSlot& slot, std::uint32_t leafSize)
{
    // The old tree goes before the record is checked, so a faulty record leaves the slot empty.
    slot.reset();
    if (!FindDbMeshFault(record).empty())
        return;
    // The root box covers all positions, including those no face uses, so it can be larger than
    // its two children together.
    slot = BuildFaceSubtree(record, FaceCentroids(record), GetPointSetBounds(record.positions),
                            Numbers(record.faceCount), leafSize);
}

std::unique_ptr<CCollisionTree> BuildCollisionSubtree(const CDbMesh& record, const CAABB& box,
                                                      const std::vector<std::uint32_t>& triangles,
                                                      std::uint32_t leafSize)
{
    // Unlike BuildCollisionTree, this does not check the record: its indices and the given
    // triangle numbers must already be valid. Centroids are made for the whole mesh because those
    // numbers index it directly.
    return BuildFaceSubtree(record, FaceCentroids(record), box, triangles, leafSize);
}

void BuildBoxTree(std::span<const CAABB> boxes, CollisionTreeSlot& slot, std::uint32_t leafSize)
{
    slot.reset();
    const std::vector<std::uint32_t> numbers = Numbers(boxes.size());
    // For no boxes the slot still receives a tree: one leaf with the zero box and no numbers.
    slot = BuildBoxSubtree(boxes, UnionOf(boxes, numbers), numbers, leafSize);
}

std::unique_ptr<CCollisionTree> BuildBoxSubtree(std::span<const CAABB> boxes, const CAABB& box,
                                                const std::vector<std::uint32_t>& numbers, std::uint32_t leafSize)
{
    // A working copy, since splitting reorders the numbers and the caller's list is const.
    std::vector<std::uint32_t> list = numbers;
    std::vector<std::uint32_t> scratch;
    const auto boxOf = [boxes](std::span<const std::uint32_t> side) { return UnionOf(boxes, side); };
    // The temporary centres last until the end of this statement, which covers the whole
    // recursion.
    return BuildSubtree(std::span<std::uint32_t>(list), BoxCentres(boxes), box, leafSize, scratch, boxOf);
}

bool RefitBoxTree(std::span<const CAABB> boxes, CollisionTreeSlot& slot)
{
    // False for an empty slot as well as for a tree in which nothing changed.
    return slot && RefitBoxSubtree(boxes, *slot);
}

bool RefitBoxSubtree(std::span<const CAABB> boxes, CCollisionTree& node)
{
    if (!node.IsLeaf()) {
        // Both sides always run, so every changed leaf is refitted.
        const bool firstChanged = RefitBoxSubtree(boxes, *node.first);
        const bool secondChanged = RefitBoxSubtree(boxes, *node.second);
        // With neither side changed the stored box is kept, even if the caller supplied a larger
        // one at the build.
        if (!firstChanged && !secondChanged)
            return false;
        // The children were refitted first, so their boxes are current. The split itself is kept,
        // and boxes that drift apart only make the nodes larger.
        node.box = Union(node.first->box, node.second->box);
        return true;
    }
    // The stored numbers index the new list, which must therefore still have an entry for each of
    // them.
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
    // The node boxes are grown instead of the segment: with a margin of 0.5 a box from 0 to 2 is
    // tested as -0.5 to 2.5. Corners stay square, as if a cube of that half size were moved from a
    // to b.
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
        // The boxes must overlap on all three axes, and touching counts: 0 to 2 against 2 to 3
        // passes because 2 >= 2.
        return box.max.x >= region.min.x && box.min.x <= region.max.x && box.max.y >= region.min.y &&
               box.min.y <= region.max.y && box.max.z >= region.min.z && box.min.z <= region.max.z;
    });
}
