/*
 * Builds small collision trees from flat triangles and from plain boxes, then compares leaves,
 * node boxes and query results with values worked out by hand. TrianglesAt turns a list of centres
 * into a record, so a triangle's place in that list is the face number expected in a leaf. Leaves
 * flattens a built tree, so one comparison covers both the splits and the order of the subtrees.
 * The query tests expect numbers in that same order, either in the query's results or passed
 * through Record into the shared Calls vector, which has to be cleared before a counted query.
 */
#include "geometry/CollisionTree.h"

#include "MeshRecords.h"

#include <gtest/gtest.h>

namespace {

// One small triangle per centre, in z = 0.
CDbMesh TrianglesAt(const std::vector<C3DVector>& centres)
{
    std::vector<C3DVector> positions;
    std::vector<Face> faces;
    for (const C3DVector& c : centres) {
        // Taken before this triangle's corners are appended, so the second triangle starts at 3
        // and uses 3, 4 and 5. Triangles share no corners, so moving one centre affects one face
        // only.
        const auto first = std::uint16_t(positions.size());
        // Corners about the centre whose mean is exactly c.
        positions.push_back(c + C3DVector(-0.25f, -0.25f, 0));
        // The offsets are exact in binary floating point and cancel: -0.25 + 0.5 - 0.25 = 0 in x.
        positions.push_back(c + C3DVector(0.5f, 0, 0));
        positions.push_back(c + C3DVector(-0.25f, 0.25f, 0));
        faces.push_back({first, std::uint16_t(first + 1), std::uint16_t(first + 2)});
    }
    return MakeRecord(positions, faces);
}

// The node has to be a leaf: the expectation records a failure but does not stop the cast after
// it. An ASSERT macro would not compile here, since it returns without a value.
const CCollisionTreeLeaf& Leaf(const CCollisionTree& node)
{
    EXPECT_TRUE(node.IsLeaf());
    return static_cast<const CCollisionTreeLeaf&>(node);
}

// Every leaf's numbers, depth first, first subtree first.
void CollectLeaves(const CCollisionTree& node, std::vector<std::vector<std::uint32_t>>& leaves)
{
    if (node.IsLeaf()) {
        leaves.push_back(Leaf(node).numbers);
        return;
    }
    // An inner node is taken to have both children. The order of the two calls is the order in
    // which the expected lists are written.
    CollectLeaves(*node.first, leaves);
    CollectLeaves(*node.second, leaves);
}

// The slot has to hold a tree, since it is dereferenced at once.
std::vector<std::vector<std::uint32_t>> Leaves(const CollisionTreeSlot& slot)
{
    std::vector<std::vector<std::uint32_t>> leaves;
    CollectLeaves(*slot, leaves);
    return leaves;
}

CAABB Box(const C3DVector& min, const C3DVector& max) { return CAABB(min, max); }

bool SameBox(const CAABB& a, const CAABB& b) { return a.min == b.min && a.max == b.max; }

// Record has no parameter for caller data, so what it receives is gathered here and outlives each
// query.
std::vector<std::uint32_t> Calls;
void Record(std::uint32_t number) { Calls.push_back(number); }

} // namespace

TEST(CollisionTree, SplitsFollowTheMeanOfTheCentroids)
{
    using LeafLists = std::vector<std::vector<std::uint32_t>>;
    struct Case {
        const char* what;
        std::vector<C3DVector> centres;
        LeafLists leaves;
    } cases[] = {
        {"one face", {{0, 0, 0}}, {{0}}},
        {"two faces apart in x, the smaller first", {{4, 0, 0}, {1, 0, 0}}, {{1}, {0}}},
        {"equal centroids dealt alternately", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {{0}, {2}, {1}}},
        // x = -1, 0, 1: the centroid on the mean counts as above (score 1); y ties every
        // axis at 3, and the earlier axis keeps the split.
        {"a centroid on the mean", {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0}, {1}, {2}}},
        // x splits 1 | 3 and y 2 | 2: the strictly smaller score wins.
        {"the most even axis", {{0, 0, 0}, {3, 1, 0}, {3, 0, 0}, {3, 1, 0}}, {{0}, {2}, {1}, {3}}},
    };
    // The alternate deal by hand: equal faces 0, 1, 2 go to the first, second and first half,
    // giving {0, 2} and {1}, and {0, 2} is then dealt into {0} and {2}. In the last row y puts 0
    // and 2 below its mean of 0.5; x then parts those two, while 1 and 3 coincide and are dealt
    // out.
    for (const Case& c : cases) {
        CollisionTreeSlot slot;
        BuildCollisionTree(TrianglesAt(c.centres), slot, 1);
        // Leaves would dereference a null slot, so the test ends here if the build gave none.
        ASSERT_NE(slot, nullptr) << c.what;
        EXPECT_EQ(Leaves(slot), c.leaves) << c.what;
    }
}

TEST(CollisionTree, BoxesAreTheRootOverEveryPositionAndTightBelow)
{
    CDbMesh record = TrianglesAt({{0, 0, 0}, {4, 0, 0}});
    record.positions.push_back({0, 0, 9}); // used by no face
    // Raised together with the vector, so that the record's count and its positions agree.
    ++record.vertexCount;
    CollisionTreeSlot slot;
    BuildCollisionTree(record, slot, 1);
    EXPECT_TRUE(SameBox(slot->box, Box({-0.25f, -0.25f, 0}, {4.5f, 0.25f, 9})));
    // The child covers its own face's corners only, so it stays at z = 0 while the unused position
    // lifts the root to 9.
    EXPECT_TRUE(SameBox(slot->first->box, Box({-0.25f, -0.25f, 0}, {0.5f, 0.25f, 0})));

    // No faces: one leaf without numbers over the positions.
    CDbMesh none = MakeRecord({{1, 2, 3}, {4, 5, 6}}, {});
    BuildCollisionTree(none, slot, 1);
    EXPECT_TRUE(Leaf(*slot).numbers.empty());
    EXPECT_TRUE(SameBox(slot->box, Box({1, 2, 3}, {4, 5, 6})));
}

TEST(CollisionTree, LeafSizeZeroCountsAsOneAndLargerLeavesHoldMore)
{
    const CDbMesh record = TrianglesAt({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    CollisionTreeSlot slot;
    BuildCollisionTree(record, slot, 0);
    EXPECT_EQ(Leaves(slot).size(), 4u);
    BuildCollisionTree(record, slot, 2);
    // The mean x is 1.5, which puts faces 0 and 1 below and 2 and 3 above. Both halves already fit
    // the leaf size of 2 and are not split again.
    EXPECT_EQ(Leaves(slot), (std::vector<std::vector<std::uint32_t>>{{0, 1}, {2, 3}}));
    BuildCollisionTree(record, slot, 4);
    EXPECT_TRUE(slot->IsLeaf());
}

TEST(CollisionTree, ARecordWhoseFacesNameMissingPositionsGetsNoTree)
{
    CDbMesh record = TrianglesAt({{0, 0, 0}, {1, 0, 0}});
    CollisionTreeSlot slot;
    // A good build comes first, so that the null afterwards shows a failed build emptying a slot
    // that held a tree.
    BuildCollisionTree(record, slot, 1);
    ASSERT_NE(slot, nullptr);
    // Two triangles own positions 0 to 5, so 6 is the first index past the end.
    record.faceIndices[5] = 6;
    BuildCollisionTree(record, slot, 1);
    EXPECT_EQ(slot, nullptr);
}

TEST(CollisionTree, FaceNumbersPass16Bits)
{
    CDbMesh record = TrianglesAt({{0, 0, 0}});
    // All faces reuse the same three positions, so the indices stay small while the face numbers
    // run past 65535. The counts and arrays have to agree: 3 x 70000 = 210000 corners.
    record.faceCount = 70000;
    record.cornerCount = 210000;
    record.faceMaterials.assign(70000, 0);
    record.faceIndices.clear();
    for (int i = 0; i < 70000; ++i)
        record.faceIndices.insert(record.faceIndices.end(), {0, 1, 2});
    CollisionTreeSlot slot;
    // A leaf size equal to the face count keeps every face in the root.
    BuildCollisionTree(record, slot, 70000);
    ASSERT_TRUE(slot->IsLeaf());
    EXPECT_EQ(Leaf(*slot).numbers.back(), 69999u);
}

TEST(BoxTree, BuildsOverBoxesAndRefitsWhatMoved)
{
    std::vector<CAABB> boxes = {Box({0, 0, 0}, {1, 1, 1}), Box({5, 0, 0}, {6, 1, 1}), Box({0, 5, 0}, {1, 6, 1})};
    CollisionTreeSlot slot;
    BuildBoxTree(boxes, slot, 1);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(SameBox(slot->box, Box({0, 0, 0}, {6, 6, 1})));
    EXPECT_EQ(Leaves(slot).size(), 3u);

    // The result tells whether a box changed: false for untouched input, true once box 1 grows to
    // z = 8, and false again when the same boxes come a second time.
    EXPECT_FALSE(RefitBoxTree(boxes, slot));
    EXPECT_TRUE(SameBox(slot->box, Box({0, 0, 0}, {6, 6, 1})));
    boxes[1].max.z = 8;
    EXPECT_TRUE(RefitBoxTree(boxes, slot));
    EXPECT_EQ(slot->box.max.z, 8.0f);
    EXPECT_FALSE(RefitBoxTree(boxes, slot));

    // No boxes: a leaf of the zero box; an empty slot refits nothing.
    BuildBoxTree({}, slot, 1);
    EXPECT_TRUE(SameBox(slot->box, CAABB()));
    CollisionTreeSlot empty;
    EXPECT_FALSE(RefitBoxTree(boxes, empty));
}

// ---------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------

TEST(CollisionQuery, ASegmentCollectsTheLeavesItMayTouchInTreeOrder)
{
    CollisionTreeSlot slot;
    BuildCollisionTree(TrianglesAt({{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}), slot, 1);
    struct Case {
        const char* what;
        C3DVector a, b;
        float margin;
        std::vector<std::uint32_t> results;
    } cases[] = {
        {"through one face", {4, 0, -1}, {4, 0, 1}, 0, {1}},
        {"along every face", {-1, 0, 0}, {9, 0, 0}, 0, {0, 1, 2}},
        {"past the root", {0, 5, -1}, {0, 5, 1}, 0, {}},
        {"just outside a leaf", {0.50005f, 0, -1}, {0.50005f, 0, 1}, 0, {}},
        {"just outside a leaf, within the margin", {0.50005f, 0, -1}, {0.50005f, 0, 1}, 0.0001f, {0}},
    };
    for (const Case& c : cases) {
        CCollisionQuery query;
        // A stale number is planted, so a query that merely appended would fail, even in the rows
        // that expect nothing.
        query.results = {77};
        // QueryBox takes a segment and a margin. Leaf 0 ends at x = 0.5, so a segment at 0.50005
        // misses it by 0.00005 and is found once the margin is 0.0001.
        CCollisionTree::QueryBox(query, slot, c.a, c.b, c.margin);
        EXPECT_EQ(query.results, c.results) << c.what;
        EXPECT_EQ(query.tree, &slot);
        // QuerySegment takes no margin, so its results are comparable only in the rows where the
        // margin is 0.
        if (c.margin != 0)
            continue;
        CCollisionQuery segment;
        CCollisionTree::QuerySegment(segment, slot, c.a, c.b);
        EXPECT_EQ(segment.results, c.results) << c.what;
    }
}

TEST(CollisionQuery, AnAlignedBoxThatTouchesANodeEntersIt)
{
    CollisionTreeSlot slot;
    BuildCollisionTree(TrianglesAt({{0, 0, 0}, {4, 0, 0}}), slot, 1);
    CCollisionQuery query;
    CCollisionTree::QueryAlignedBox(query, slot, Box({0.5f, -1, -1}, {1, 1, 1}));
    EXPECT_EQ(query.results, std::vector<std::uint32_t>{0});
    // This box lies in the gap between the leaves, which end at 0.5 and start at 3.75. It overlaps
    // the root but neither child, and the number from the previous query has to be gone.
    CCollisionTree::QueryAlignedBox(query, slot, Box({0.6f, -1, -1}, {3.7f, 1, 1}));
    EXPECT_TRUE(query.results.empty());
    CCollisionTree::QueryAlignedBox(query, slot, Box({-9, -9, -9}, {9, 9, 9}));
    EXPECT_EQ(query.results, (std::vector<std::uint32_t>{0, 1}));
}

TEST(CollisionQuery, ACallbackReceivesTheNumbersInsteadOfTheResults)
{
    CollisionTreeSlot slot;
    // The centres are out of order so that tree order differs from face order: the mean x of 4
    // puts face 1 first, then the mean of 6 parts face 2 from face 0, giving 1, 2, 0.
    BuildCollisionTree(TrianglesAt({{8, 0, 0}, {0, 0, 0}, {4, 0, 0}}), slot, 1);
    CCollisionQuery listed;
    CCollisionTree::QuerySegment(listed, slot, {-1, 0, 0}, {9, 0, 0});
    CCollisionQuery called;
    called.results = {5};
    Calls.clear();
    CCollisionTree::QuerySegment(called, slot, {-1, 0, 0}, {9, 0, 0}, &Record);
    EXPECT_TRUE(called.results.empty());
    EXPECT_EQ(called.callback, &Record);
    EXPECT_EQ(Calls, listed.results);
    EXPECT_EQ(Calls.size(), 3u);

    // An empty slot: nothing found, nothing called, stale results gone.
    CollisionTreeSlot empty;
    Calls.clear();
    listed.results = {1, 2};
    CCollisionTree::QueryBox(listed, empty, {0, 0, 0}, {1, 1, 1}, 0);
    CCollisionTree::QueryBox(called, empty, {0, 0, 0}, {1, 1, 1}, 0, &Record);
    EXPECT_TRUE(listed.results.empty());
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(listed.tree, &empty);
}
