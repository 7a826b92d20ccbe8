// Model node trees, and lights kept by value in growing arrays: the transform hierarchy
// stays whole as nodes go and copies are made.

#include "geometry/Light.h"
#include "geometry/ModelNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Walks the sibling chain from the first child. The pointers are borrowed and go stale when a
// child is destroyed.
std::vector<const CTransform*> Children(const CTransform& parent)
{
    std::vector<const CTransform*> children;
    for (const CTransform* c = parent.GetFirstChild(); c; c = c->GetNextSibling())
        children.push_back(c);
    return children;
}

bool HasChild(const CTransform& parent, const CTransform* child)
{
    const std::vector<const CTransform*> children = Children(parent);
    return std::find(children.begin(), children.end(), child) != children.end();
}

} // namespace

TEST(ModelNode, DestroyingANodeHandsItsChildrenToItsParent)
{
    CModelNodeTree tree;
    tree.root.SetPosition(CTransform::Root, {10, 0, 0});
    CModelNode& arm = tree.nodes.emplace_back(&tree.root, C3DVector(1, 0, 0), CQuaternion(), 1.0f, "arm", 0, nullptr);
    // The hand hangs from the arm, so its place in the world adds up along the chain: (10, 0, 0) +
    // (1, 0, 0) + (0, 2, 0) = (11, 2, 0).
    CModelNode& hand =
        tree.nodes.emplace_back(&arm.transform, C3DVector(0, 2, 0), CQuaternion(), 1.0f, "hand", 0, nullptr);
    EXPECT_EQ(hand.reserved, 0u);
    EXPECT_EQ(hand.transform.GetPosition(CTransform::Root), C3DVector(11, 2, 0));
    // Removes the arm, the first node made. The reference to the hand stays in use afterwards, so
    // the container must not move the remaining nodes.
    tree.nodes.pop_front();
    EXPECT_EQ(hand.transform.GetParent(), &tree.root);
    EXPECT_TRUE(HasChild(tree.root, &hand.transform));
    // The hand keeps where it was in the world.
    EXPECT_EQ(hand.transform.GetPosition(CTransform::Root), C3DVector(11, 2, 0));
}

TEST(Light, AGrowingArrayOfLightsKeepsOneTransformPerLightUnderTheParent)
{
    // Declared before the lights, so it outlives the transforms linked to it.
    CTransform parent;
    std::vector<CLight> lights;
    const auto made = [&parent](int i) {
        CLight light;
        // The parent is set before the position, which is given relative to that parent.
        light.transform.SetParent(&parent, false);
        light.transform.SetPosition(&parent, {float(i), 0, 0});
        light.name = "L" + std::to_string(i);
        return light;
    };
    for (int i = 0; i < 17; ++i) {
        // Reallocations copy the earlier lights and destroy the old ones.
        lights.push_back(made(i));
        // The temporary light has been destroyed by now. If its transform or that of a reallocated
        // light were still linked, there would be more children than lights.
        ASSERT_EQ(Children(parent).size(), lights.size());
    }
    // Checked again after all the growth, since a copy must carry over the name, the parent and
    // the local position, and be linked under its own address.
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lights[std::size_t(i)].name, "L" + std::to_string(i));
        EXPECT_EQ(lights[std::size_t(i)].transform.GetParent(), &parent);
        EXPECT_TRUE(HasChild(parent, &lights[std::size_t(i)].transform));
        EXPECT_EQ(lights[std::size_t(i)].transform.GetPosition(&parent), C3DVector(float(i), 0, 0));
    }
    // Destroying a light must unlink its transform, or the parent would keep a pointer to freed
    // memory.
    lights.clear();
    EXPECT_TRUE(Children(parent).empty());
}
