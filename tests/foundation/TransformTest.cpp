/*
 * Checks a tree of transforms in which each node keeps values relative to its parent and works out
 * its world values when asked. Getters and setters take a reference frame, and passing the root
 * gives world values. WorldOf records those values before a change to the tree, and
 * ExpectSameWorld compares them afterwards within small tolerances, since they are recomputed
 * through other parents. Exact comparisons are used where a stored local value should come back
 * unchanged.
 */
#include "foundation/Transform.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// Copied during static initialisation, so CTransform::Root must have its value by then;
// StaticNodesFindTheRoot checks that it is not null.
CTransform* const root = CTransform::Root;

// A quarter turn about z, which takes (1, 0, 0) to (0, 1, 0); the expected positions below rest on
// this.
const CQuaternion QuarterZ(C3DVector(0, 0, 1), Pi / 2);

struct WorldValues {
    C3DVector position;
    CQuaternion rotation;
    float scale;
};

// Returns copies, so the values stay as they were when the tree changes.
WorldValues WorldOf(CTransform& node) { return {node.GetPosition(root), node.GetRotation(root), node.GetScale(root)}; }

void ExpectSameWorld(CTransform& node, const WorldValues& expected)
{
    const WorldValues now = WorldOf(node);
    ExpectNear(now.position, expected.position, 1e-4f);
    ExpectSameRotation(now.rotation, expected.rotation, 1e-5f);
    EXPECT_NEAR(now.scale, expected.scale, 1e-5f);
}

} // namespace

TEST(Transform, StaticNodesFindTheRoot)
{
    static CTransform early;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(early.GetParent(), root);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_TRUE(root->IsWorldValid());
}

TEST(Transform, ComposesWorldValues)
{
    const CQuaternion q(C3DVector(1, 1, 0), 0.4f);
    CTransform top(root, C3DVector(1, 2, 3), q, 0.5f);
    ExpectSameWorld(top, {{1, 2, 3}, q, 0.5f});

    CTransform parent(root, C3DVector(0, 0, 5), QuarterZ, 2.0f);
    CTransform child(&parent, C3DVector(1, 0, 0), CQuaternion(), 1.5f);
    // The offset (1, 0, 0) is doubled by the parent's scale and turned to (0, 2, 0), then added to
    // (0, 0, 5). The scales multiply: 2 times 1.5 is 3.
    ExpectSameWorld(child, {{0, 2, 5}, QuarterZ, 3.0f});

    // Relative to the node itself, to the parent, and to another node.
    EXPECT_EQ(child.GetPosition(&child), C3DVector());
    EXPECT_EQ(child.GetRotation(&child), CQuaternion());
    EXPECT_EQ(child.GetScale(&child), 1.0f);
    EXPECT_EQ(child.GetPosition(&parent), C3DVector(1, 0, 0));
    // The world difference is turned back by the frame's rotation and divided by its scale 0.5,
    // hence the factor 2. The scale goes the same way: 3 over 0.5 is 6.
    ExpectNear(child.GetPosition(&top), InverseRotateVector(q, C3DVector(0, 2, 5) - C3DVector(1, 2, 3)) * 2.0f);
    EXPECT_NEAR(child.GetScale(&top), 6.0f, 1e-6f);
    ExpectNear(child.GetRotation(&top), q.Conjugate() * QuarterZ);
}

TEST(Transform, ChangesInvalidateOnlyBelow)
{
    CTransform parent(root, C3DVector(0, 0, 5), CQuaternion(), 1.0f);
    CTransform child(&parent, C3DVector(1, 0, 0), CQuaternion(), 1.0f);
    CTransform grandchild(&child, C3DVector(0, 1, 0), CQuaternion(), 1.0f);
    // Asking the lowest node for its world position also brings the nodes above it up to date, as
    // the next check shows for the parent.
    ExpectNear(grandchild.GetPosition(root), C3DVector(1, 1, 5));
    EXPECT_TRUE(parent.IsWorldValid());

    // A change clears the flag of the node and of those below it; the parent's own values do not
    // depend on it and stay valid.
    child.SetPosition(&parent, C3DVector(2, 0, 0));
    EXPECT_TRUE(parent.IsWorldValid());
    EXPECT_FALSE(child.IsWorldValid());
    EXPECT_FALSE(grandchild.IsWorldValid());
    ExpectNear(grandchild.GetPosition(root), C3DVector(2, 1, 5));

    // A position in the node's own frame counts from where the node is, so z goes from 5 to 6
    // rather than to 1.
    parent.SetPosition(&parent, C3DVector(0, 0, 1));
    ExpectNear(grandchild.GetPosition(root), C3DVector(2, 1, 6));
    // A local query leaves the flag alone.
    parent.Translate(root, C3DVector(1, 0, 0));
    // The direct parent as frame needs only the stored local value, so nothing is recomputed and
    // the flag stays cleared.
    EXPECT_EQ(grandchild.GetPosition(&child), C3DVector(0, 1, 0));
    EXPECT_FALSE(grandchild.IsWorldValid());
}

TEST(Transform, SettersByReferenceFrame)
{
    CTransform frame(root, C3DVector(3, 0, 0), CQuaternion(C3DVector(0, 1, 0), 0.7f), 0.5f);
    CTransform parent(root, C3DVector(0, 0, 5), QuarterZ, 2.0f);
    CTransform node(&parent, C3DVector(1, 0, 0), CQuaternion(), 1.0f);

    node.SetPosition(root, C3DVector(4, 5, 6));
    ExpectNear(node.GetPosition(root), C3DVector(4, 5, 6), 1e-5f);
    node.SetPosition(&frame, C3DVector(1, 2, 3));
    ExpectNear(node.GetPosition(&frame), C3DVector(1, 2, 3), 1e-5f);
    // The frame is neither parent nor root, so the value must be converted through the world into
    // the parent's frame before it is stored. Reading it back through the same frame tests both
    // directions.
    node.SetRotation(&frame, QuarterZ);
    ExpectSameRotation(node.GetRotation(&frame), QuarterZ);
    node.SetRotation(root, QuarterZ);
    ExpectSameRotation(node.GetRotation(root), QuarterZ);
    node.SetScale(&frame, 3.0f);
    EXPECT_NEAR(node.GetScale(&frame), 3.0f, 1e-6f);
    node.MultiplyScale(&frame, 2.0f);
    EXPECT_NEAR(node.GetScale(&frame), 6.0f, 1e-5f);
    // Seen from itself a node's scale is 1, so this call changes nothing and the scale stays 6.
    node.MultiplyScale(&node, 5.0f);
    EXPECT_NEAR(node.GetScale(&frame), 6.0f, 1e-5f);

    // Translation in the node's own frame: rotated 90 degrees about z with world scale 2.
    CTransform turned(root, C3DVector(1, 1, 1), QuarterZ, 2.0f);
    // One unit along the node's x axis becomes 2 by its scale and points along world y, so y goes
    // from 1 to 3.
    turned.Translate(&turned, C3DVector(1, 0, 0));
    ExpectNear(turned.GetPosition(root), C3DVector(1, 3, 1));
    const C3DVector before = node.GetPosition(&frame);
    node.Translate(&frame, C3DVector(0, 0, 1));
    ExpectNear(node.GetPosition(&frame), before + C3DVector(0, 0, 1), 1e-4f);

    // Rotations compose on the side of the frame they are given in.
    const CQuaternion r(C3DVector(1, 0, 0), 0.3f);
    CTransform spun(&parent, C3DVector(), QuarterZ, 1.0f);
    // In the parent's frame the new rotation multiplies from the left, in the node's own frame
    // from the right. The two products differ, so a swapped order fails.
    spun.Rotate(&parent, r);
    ExpectNear(spun.GetRotation(&parent), r * QuarterZ);
    spun.SetRotation(&parent, QuarterZ);
    spun.Rotate(&spun, r);
    ExpectNear(spun.GetRotation(&parent), QuarterZ * r);
    const CQuaternion seen = spun.GetRotation(&frame);
    spun.Rotate(&frame, r);
    ExpectSameRotation(spun.GetRotation(&frame), r * seen);
}

TEST(Transform, ScaleZeroBecomesOne)
{
    CTransform parent(root, C3DVector(), CQuaternion(), 2.0f);
    CTransform node(&parent, C3DVector(), CQuaternion(), 1.0f);
    // A zero asked for in the root's frame is stored as local scale 1.
    node.SetScale(root, 0.0f);
    EXPECT_EQ(node.GetScale(&parent), 1.0f);
    // Relative to the parent a zero is stored as given, but the world scale made from it, 2 times
    // 0, reads as 1.
    node.SetScale(&parent, 0.0f);
    EXPECT_EQ(node.GetScale(&parent), 0.0f);
    EXPECT_EQ(node.GetScale(root), 1.0f);
    // The product 0 times 0 is replaced by 1, unlike the zero set directly above.
    node.MultiplyScale(&parent, 0.0f);
    EXPECT_EQ(node.GetScale(&parent), 1.0f);
    // Under the root, the root is the parent: the local scale is what it reads.
    CTransform top(root, C3DVector(), CQuaternion(), 0.0f);
    EXPECT_EQ(top.GetScale(root), 0.0f);
    CTransform below(&top, C3DVector(), CQuaternion(), 3.0f);
    // The zero of the parent counts as 1 for nodes below it, so the result is 3 and not 0.
    EXPECT_EQ(below.GetScale(root), 3.0f);
}

TEST(Transform, ReparentingKeepsWorldValuesOnRequest)
{
    CTransform a(root, C3DVector(1, -2, 3), CQuaternion(C3DVector(1, 2, 3), 0.9f), 2.0f);
    CTransform b(root, C3DVector(-4, 0, 1), CQuaternion(C3DVector(0, 1, -1), 2.1f), 0.25f);
    CTransform node(&a, C3DVector(0.5f, 1, 0), CQuaternion(C3DVector(1, 0, 0), 0.4f), 3.0f);
    CTransform leaf(&node, C3DVector(1, 1, 1), CQuaternion(), 1.0f);

    const WorldValues before = WorldOf(node);
    const WorldValues leafBefore = WorldOf(leaf);
    // With true the local values are recomputed for the new parent. The leaf's own local values
    // need no change, because its parent's world values stay the same.
    node.SetParent(&b, true);
    EXPECT_EQ(node.GetParent(), &b);
    ExpectSameWorld(node, before);
    ExpectSameWorld(leaf, leafBefore);

    // Without keepWorld the local values stay.
    const C3DVector local = node.GetPosition(&b);
    node.SetParent(&a, false);
    EXPECT_EQ(node.GetPosition(&a), local);

    const WorldValues leafUnderA = WorldOf(leaf);
    // Detach takes out this node alone: it goes under the root while its child passes to the old
    // parent. SetParent above kept the child with the node.
    node.Detach(true);
    EXPECT_EQ(node.GetParent(), root);
    EXPECT_EQ(leaf.GetParent(), &a);
    ExpectSameWorld(leaf, leafUnderA);
}

TEST(Transform, RefusesCycles)
{
    CTransform top;
    CTransform middle(&top, C3DVector(1, 0, 0), CQuaternion(), 1.0f);
    CTransform bottom(&middle, C3DVector(0, 1, 0), CQuaternion(), 1.0f);
    EXPECT_TRUE(top.IsAncestorOf(&bottom, false));
    EXPECT_FALSE(bottom.IsAncestorOf(&top, false));

    // Tries a child, a deeper descendant and the node itself. Each call must leave the parent as
    // it was, since a loop would have no way up to the root.
    for (CTransform* below : {&middle, &bottom, &top}) {
        top.SetParent(below, true);
        EXPECT_EQ(top.GetParent(), root);
    }
    ExpectNear(bottom.GetPosition(root), C3DVector(1, 1, 0));

    // Assigning a child to its parent would make the parent its own sibling's child.
    top = middle;
    EXPECT_EQ(top.GetParent(), root);
    EXPECT_EQ(middle.GetParent(), &top);
}

TEST(Transform, DestructionHandsChildrenToTheParent)
{
    CTransform parent(root, C3DVector(0, 0, 5), QuarterZ, 2.0f);
    // Held by pointer so that it can be destroyed while its parent and its children still exist.
    auto middle =
        std::make_unique<CTransform>(&parent, C3DVector(1, 2, 3), CQuaternion(C3DVector(1, 0, 0), 1.0f), 0.5f);
    CTransform child(middle.get(), C3DVector(1, 0, 0), CQuaternion(C3DVector(0, 1, 0), 0.5f), 3.0f);
    CTransform grandchild(&child, C3DVector(0, 0, 2), CQuaternion(), 1.0f);
    const WorldValues childWorld = WorldOf(child);
    const WorldValues grandchildWorld = WorldOf(grandchild);
    // The child's local values must absorb those of the destroyed node to keep its place in the
    // world. The grandchild stays under the child.
    middle.reset();
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(grandchild.GetParent(), &child);
    ExpectSameWorld(child, childWorld);
    ExpectSameWorld(grandchild, grandchildWorld);
}

TEST(Transform, AssignmentMakesASibling)
{
    CTransform parent(root, C3DVector(0, 0, 5), QuarterZ, 2.0f);
    CTransform b(&parent, C3DVector(1, 0, 0), CQuaternion(C3DVector(1, 0, 0), 0.3f), 1.5f);
    CTransform a(root, C3DVector(9, 9, 9), CQuaternion(), 1.0f);
    CTransform aChild(&a, C3DVector(1, 0, 0), CQuaternion(), 1.0f);

    // The assigned node takes over the parent and the local values of the source but keeps its own
    // children, which move with it.
    a = b;
    EXPECT_EQ(a.GetParent(), &parent);
    EXPECT_EQ(aChild.GetParent(), &a);
    ExpectSameWorld(a, WorldOf(b));

    CTransform copy(b);
    EXPECT_EQ(copy.GetParent(), &parent);
    ExpectSameWorld(copy, WorldOf(b));

    // The root has no parent to share, so the node goes directly under it with zero position, no
    // rotation and scale 1.
    a = *root;
    EXPECT_EQ(a.GetParent(), root);
    ExpectSameWorld(a, {{}, {}, 1.0f});
}

TEST(Transform, TheRootIgnoresChanges)
{
    CTransform other(root, C3DVector(1, 0, 0), CQuaternion(), 1.0f);
    // Each kind of change is tried on the root, assignment included, and must leave it without a
    // parent and with its starting values, because every world value is measured from it.
    root->SetPosition(root, C3DVector(1, 2, 3));
    root->Rotate(root, QuarterZ);
    root->SetScale(root, 4.0f);
    root->SetParent(&other, false);
    *root = other;
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(root->GetPosition(root), C3DVector());
    EXPECT_EQ(root->GetScale(root), 1.0f);
    ExpectNear(root->GetPosition(&other), C3DVector(-1, 0, 0));
}
