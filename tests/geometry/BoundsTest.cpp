#include "geometry/Bounds.h"

#include "foundation/Camera.h"
#include "foundation/MathExpect.h"
#include "foundation/Quaternion.h"
#include "foundation/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

const float Eighth = std::numbers::pi_v<float> / 4;
const float Largest = 3.4028235e+38f;

void ExpectBox(const CAABB& got, const C3DVector& min, const C3DVector& max, float tolerance = 1e-5f)
{
    ExpectNear(got.min, min, tolerance);
    ExpectNear(got.max, max, tolerance);
}

// Where the transform tree itself puts a point of node's frame, seen from frame.
C3DVector Through(CTransform& node, const C3DVector& point, CTransform* frame)
{
    CTransform probe(&node, point, {}, 1);
    return probe.GetPosition(frame);
}

} // namespace

TEST(Bounds, PointSets)
{
    struct Case {
        const char* what;
        std::vector<C3DVector> points;
        C3DVector min, max;
    };
    const Case cases[] = {
        {"no point", {}, {Largest, Largest, Largest}, {-Largest, -Largest, -Largest}},
        {"one point", {{1, -2, 3}}, {1, -2, 3}, {1, -2, 3}},
        {"several", {{1, -2, 3}, {-4, 5, 0}, {2, 2, 2}}, {-4, -2, 0}, {2, 5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CAABB bounds = GetPointSetBounds(c.points);
        EXPECT_EQ(bounds.min, c.min);
        EXPECT_EQ(bounds.max, c.max);
    }
}

TEST(Bounds, AxisAlignedBoxesAreReboundedThroughTheirCorners)
{
    const float root2 = std::sqrt(2.0f);
    CTransform node(CTransform::Root, {10, 0, 0}, CQuaternion(C3DVector(0, 0, 1), Eighth), 2);
    const CAABB box({-1, -1, 0}, {1, 1, 1});

    // A quarter of a right angle grows the box: its corners reach 2 sqrt 2 on x and y.
    const CAABB world = LocalToWorldAABB(node, box);
    ExpectBox(world, {10 - 2 * root2, -2 * root2, 0}, {10 + 2 * root2, 2 * root2, 2});
    // Back again it grows once more rather than returning the box.
    ExpectBox(WorldToLocalAABB(node, world), {-2, -2, 0}, {2, 2, 1});

    // Between two nodes: the bounds of the corners as the transform tree places them.
    CTransform parent(CTransform::Root, {0, 5, 0}, CQuaternion(C3DVector(1, 0, 0), 0.3f), 0.5f);
    CTransform other(&parent, {1, 2, 3}, CQuaternion(C3DVector(0, 1, 0), -0.7f), 3);
    std::vector<C3DVector> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Through(node, {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : 0.0f}, &other));
    const CAABB expected = GetPointSetBounds(corners);
    ExpectBox(TransformAABB(other, node, box), expected.min, expected.max, 1e-4f);
}

TEST(Bounds, OrientedBoxesKeepTheirShape)
{
    CTransform node(CTransform::Root, {10, 0, 0}, CQuaternion(C3DVector(0, 0, 1), Eighth), 2);
    const COrientedBox box({1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 0, 3);

    const COrientedBox world = LocalToWorldOrientedBox(node, box);
    ExpectNear(world.centre, Through(node, box.centre, CTransform::Root));
    ExpectNear(world.axes[0], {std::sqrt(0.5f), std::sqrt(0.5f), 0});
    ExpectNear(world.axes[1], {-std::sqrt(0.5f), std::sqrt(0.5f), 0});
    ExpectNear(world.axes[2], {0, 0, 1});
    // A zero half extent counts as 1 before the scale.
    EXPECT_FLOAT_EQ(world.halfLengths[0], 2);
    EXPECT_FLOAT_EQ(world.halfLengths[1], 2);
    EXPECT_FLOAT_EQ(world.halfLengths[2], 6);
    EXPECT_FLOAT_EQ(world.radius, std::sqrt(4.0f + 4.0f + 36.0f));

    // Back to the node's frame: the box again, but for the zero half extent, now 1.
    const COrientedBox local = WorldToLocalOrientedBox(node, world);
    ExpectNear(local.centre, box.centre);
    for (int k = 0; k < 3; ++k)
        ExpectNear(local.axes[k], box.axes[k]);
    EXPECT_FLOAT_EQ(local.halfLengths[0], 1);
    EXPECT_FLOAT_EQ(local.halfLengths[1], 1);
    EXPECT_FLOAT_EQ(local.halfLengths[2], 3);
    // A zero half extent in the world is 1 times the inverse scale in the node.
    EXPECT_FLOAT_EQ(WorldToLocalOrientedBox(node, box).halfLengths[1], 0.5f);

    // Between nodes: the scale ratio, the centre where the tree puts it.
    CTransform other(CTransform::Root, {0, 5, 0}, CQuaternion(C3DVector(1, 0, 0), 0.3f), 0.5f);
    const COrientedBox moved = TransformOrientedBox(other, node, box);
    ExpectNear(moved.centre, Through(node, box.centre, &other), 1e-4f);
    EXPECT_FLOAT_EQ(moved.halfLengths[0], 4);
    EXPECT_FLOAT_EQ(moved.halfLengths[1], 4);
    EXPECT_FLOAT_EQ(moved.halfLengths[2], 12);
    // Each axis ends where the tree puts the centre plus that axis.
    for (int k = 0; k < 3; ++k)
        ExpectNear(moved.centre + moved.axes[k] * 4.0f, Through(node, box.centre + box.axes[k], &other), 1e-4f);
}

TEST(Bounds, PlaneLists)
{
    // The slab 0 <= x <= 4 (the second plane's normal is not of unit length).
    const std::vector<CPlane> slab = {{{1, 0, 0}, 0}, {{-2, 0, 0}, -8}};
    struct Case {
        const char* what;
        C3DVector c;
        float r;
        bool point, inside, touching;
    };
    const Case cases[] = {
        {"well inside", {2, 0, 0}, 1, true, true, true},
        {"the point on the first plane", {0, 0, 0}, 1, true, false, true},
        {"the sphere at exactly r inside", {1, 0, 0}, 1, true, true, true},
        {"the sphere across a plane", {0.5f, 0, 0}, 1, true, false, true},
        {"outside, within r", {-0.5f, 0, 0}, 1, false, false, true},
        {"outside the first plane by exactly r", {-1, 0, 0}, 1, false, false, true},
        {"outside, beyond r", {-1.5f, 0, 0}, 1, false, false, false},
        {"outside the second plane", {5, 0, 0}, 1, false, false, false},
        {"zero radius", {2, 0, 0}, 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsPointInsidePlanes(c.c, slab), c.point);
        EXPECT_EQ(IsSphereInsidePlanes(c.c, c.r, slab), c.inside);
        EXPECT_EQ(IsSphereTouchingPlanes(c.c, c.r, slab), c.touching);
    }

    // An empty list holds everything.
    EXPECT_TRUE(IsPointInsidePlanes({1e30f, 0, 0}, {}));
    EXPECT_TRUE(IsSphereInsidePlanes({1e30f, 0, 0}, 5, {}));
    EXPECT_TRUE(IsSphereTouchingPlanes({1e30f, 0, 0}, 5, {}));
}

TEST(Bounds, SphereConeCosines)
{
    struct Case {
        const char* what;
        C3DVector eye, c;
        float r;
        CFloatResult expected;
    };
    const Case cases[] = {
        {"seen from twice its radius", {0, 0, 0}, {0, 0, 2}, 1, {std::sqrt(3.0f) / 2, true}},
        {"a point", {1, 1, 1}, {1, 4, 5}, 0, {1, true}},
        {"the eye on the surface", {0, 0, 1}, {0, 0, 2}, 1, {0, false}},
        {"the eye inside", {0, 0, 1.5f}, {0, 0, 2}, 1, {0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CFloatResult got = GetSphereConeCosine(c.eye, c.c, c.r);
        EXPECT_EQ(got.found, c.expected.found);
        EXPECT_FLOAT_EQ(got.value, c.expected.value);
    }

    // From a camera: the centre through both frames, the radius by the scale ratio.
    CCamera camera;
    CTransform& view = camera.GetTransform();
    view.SetPosition(CTransform::Root, {0, 0, -10});
    view.SetRotation(CTransform::Root, CQuaternion(C3DVector(0, 1, 0), 0.4f));
    view.SetScale(CTransform::Root, 2);
    CTransform node(CTransform::Root, {0, 0, 2}, CQuaternion(C3DVector(1, 0, 0), 1.0f), 4);
    // 12 world units away, radius 4 x 1.5 = 6: seen from the camera, 6 away with radius 3.
    const CFloatResult got = GetCameraSphereConeCosine(camera, node, {0, 0, 0}, 1.5f);
    EXPECT_TRUE(got.found);
    EXPECT_NEAR(got.value, std::sqrt(27.0f) / 6, 1e-6f);
    // A radius of 0 counts as 1.
    EXPECT_NEAR(GetCameraSphereConeCosine(camera, node, {0, 0, 0}, 0).value, std::sqrt(32.0f) / 6, 1e-6f);
    // The camera inside the sphere.
    EXPECT_FALSE(GetCameraSphereConeCosine(camera, node, {0, 0, 0}, 3.5f).found);
}
