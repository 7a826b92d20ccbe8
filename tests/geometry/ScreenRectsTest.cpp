#include "geometry/ScreenRects.h"
#include "geometry/ViewTable.h"

#include "foundation/Camera.h"
#include "foundation/Quaternion.h"
#include "foundation/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr float Degree = std::numbers::pi_v<float> / 180.0f;

// A camera of a width by height screen, 76 degrees wide like the panorama's.
CCamera ScreenCamera(int width, int height, const CQuaternion& rotation = {})
{
    CCamera camera;
    camera.SetScreenCenter(float(width) * 0.5f, float(height) * 0.5f);
    camera.SetClipRect(0, height - 1, width - 1, 0);
    camera.SetProjection(76.0f * Degree, width, height, width, height);
    camera.GetTransform().SetRotation(CTransform::Root, rotation);
    return camera;
}

CScreenRect ClipOf(const CCamera& camera)
{
    return {camera.GetClipTop(), camera.GetClipBottom(), camera.GetClipRight(), camera.GetClipLeft()};
}

bool Inside(const CScreenRect& outer, const CScreenRect& inner)
{
    return inner.top >= outer.top && inner.bottom <= outer.bottom && inner.left >= outer.left &&
           inner.right <= outer.right;
}

// Turned by angle about the vertical axis: positive looks to the right (+x).
CQuaternion Yaw(float angle) { return CQuaternion(C3DVector(0, 1, 0), angle); }

} // namespace

//-- One screen seen from another

TEST(ScreenRects, OverlapOfTwoCameras)
{
    struct Case {
        const char* what;
        CQuaternion rotationOfB;
        bool visible;
    };
    const Case cases[] = {
        {"the same view", {}, true},
        {"turned a little", Yaw(20 * Degree), true},
        {"turned beside", Yaw(100 * Degree), false},
        {"the opposite view", Yaw(180 * Degree), false},
        {"looking up", CQuaternion(C3DVector(1, 0, 0), 89 * Degree), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera a = ScreenCamera(640, 480);
        CCamera b = ScreenCamera(1024, 768, c.rotationOfB);
        const CVisibleScreenRect overlap = ProjectedRectOverlap(a, b);
        EXPECT_EQ(overlap.visible, c.visible);
        if (!c.visible) {
            EXPECT_EQ(overlap, CVisibleScreenRect{});
            continue;
        }
        EXPECT_TRUE(Inside(ClipOf(a), overlap));
    }
}

TEST(ScreenRects, TheSameViewGivesTheWholeClipRectangle)
{
    CCamera a = ScreenCamera(640, 480);
    CCamera b = ScreenCamera(1024, 768);
    const CVisibleScreenRect overlap = ProjectedRectOverlap(a, b);
    EXPECT_TRUE(overlap.visible);
    EXPECT_EQ(static_cast<const CScreenRect&>(overlap), ClipOf(a));

    // On its own, the projection keeps its margin of a pixel (and a pixel of rounding).
    const CVisibleScreenRect onB = ProjectScreenRect(b, a, ClipOf(a));
    EXPECT_TRUE(onB.visible);
    EXPECT_NEAR(onB.left, -1, 1);
    EXPECT_NEAR(onB.top, -1, 1);
    EXPECT_NEAR(onB.right, 1024, 1);
    EXPECT_NEAR(onB.bottom, 768, 1);
}

TEST(ScreenRects, AScreenTurnedAsideShowsItsEdge)
{
    // B looks 20 degrees to the right: a's right part shows in b, its left part does not.
    CCamera a = ScreenCamera(640, 480);
    CCamera b = ScreenCamera(640, 480, Yaw(20 * Degree));
    const CVisibleScreenRect overlap = ProjectedRectOverlap(a, b);
    ASSERT_TRUE(overlap.visible);
    EXPECT_EQ(overlap.right, 639);
    EXPECT_EQ(overlap.top, 0);
    EXPECT_EQ(overlap.bottom, 479);
    // The screen's half width sits 38 degrees out, so b's left edge lies 18 degrees left of
    // a's centre.
    const float expected = 320.0f - a.GetFocalX() * std::tan(18.0f * Degree);
    EXPECT_NEAR(overlap.left, expected, 2.0f);
}

TEST(ScreenRects, CornersBehindTheTargetCrossItsNearPlane)
{
    // B looks 60 degrees to the left: a's right corners lie behind b, so the rectangle reaches
    // to the crossings of b's near plane, far beyond b's screen; a's left corners land 22
    // degrees right of b's centre.
    CCamera a = ScreenCamera(640, 480);
    CCamera b = ScreenCamera(640, 480, Yaw(-60 * Degree));
    const CVisibleScreenRect onB = ProjectScreenRect(b, a, ClipOf(a));
    ASSERT_TRUE(onB.visible);
    EXPECT_NEAR(onB.left, 320.0f + b.GetFocalX() * std::tan(22.0f * Degree), 2.0f);
    EXPECT_GT(onB.right, 100000);
    const CVisibleScreenRect overlap = ProjectedRectOverlap(a, b);
    ASSERT_TRUE(overlap.visible);
    EXPECT_EQ(overlap.left, 0);
    EXPECT_NEAR(overlap.right, 320.0f - a.GetFocalX() * std::tan(22.0f * Degree), 2.0f);
}

TEST(ScreenRects, NonFiniteCamerasSeeNothing)
{
    CCamera a = ScreenCamera(640, 480);
    CCamera b = ScreenCamera(640, 480);
    b.GetTransform().SetPosition(CTransform::Root, C3DVector(std::nanf(""), 0, 0));
    EXPECT_EQ(ProjectedRectOverlap(a, b), CVisibleScreenRect{});
    EXPECT_EQ(ProjectedRectOverlap(b, a), CVisibleScreenRect{});
    CCamera c = ScreenCamera(640, 480, CQuaternion(INFINITY, 0, 0, 1));
    EXPECT_FALSE(ProjectedRectOverlap(a, c).visible);
}

// Each cube face's part that the panorama camera sees holds every face pixel under a screen
// pixel, and no face the camera does not see is visible.
TEST(ScreenRects, PanoramaFacesHoldEveryFacePixelOnTheScreen)
{
    constexpr int Side = 512;
    CViewTable table(Side);
    struct Case {
        const char* what;
        CQuaternion rotation;
        std::array<bool, 6> seen;
    };
    const Case cases[] = {
        {"straight ahead", {}, {true, false, false, false, false, false}},
        {"towards a cube corner",
         CQuaternion(C3DVector(1, -1, 1), C3DVector(0, -1, 0)),
         {true, false, true, false, false, true}},
        {"up", CQuaternion(C3DVector(0, -1, 0), C3DVector(0, 0, -1)), {false, false, true, false, false, false}},
        {"rolled towards the back and down", CQuaternion(C3DVector(0.3f, 0.8f, -0.5f), 2.5f), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera camera = ScreenCamera(320, 240, c.rotation);
        camera.GetTransform().SetPosition(CTransform::Root, C3DVector(3, -2, 5));
        table.GetCamera().GetTransform().SetPosition(CTransform::Root, C3DVector(3, -2, 5));
        std::array<CVisibleScreenRect, 6> views;
        for (int k = 0; k < 6; ++k)
            views[std::size_t(k)] = ProjectedRectOverlap(table.Select(k), camera);

        std::array<bool, 6> reached{};
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                CFacePoint at;
                ScreenPointToRay(table, at, camera, CScreenPoint{x, y});
                ASSERT_GE(at.face, 0);
                const CVisibleScreenRect& view = views[std::size_t(at.face)];
                reached[std::size_t(at.face)] = true;
                ASSERT_TRUE(view.visible) << at.face;
                ASSERT_TRUE(at.x >= view.left && at.x <= view.right && at.y >= view.top && at.y <= view.bottom)
                    << "face " << at.face << " pixel " << at.x << "," << at.y;
            }
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            const CVisibleScreenRect& view = views[std::size_t(k)];
            if (c.seen[std::size_t(k)]) {
                EXPECT_TRUE(reached[std::size_t(k)]);
            }
            if (!reached[std::size_t(k)] && !c.seen[std::size_t(k)] && view.visible)
                ADD_FAILURE() << "a face no screen pixel shows is visible";
            if (view.visible) {
                EXPECT_TRUE(Inside({0, Side - 1, Side - 1, 0}, view));
            }
        }
    }
}

//-- Boxes

namespace {

COrientedBox CubeBox(const C3DVector& centre, float half)
{
    return COrientedBox(centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, half, half, half);
}

} // namespace

TEST(ScreenRects, BoxInsideTheViewGivesItsCornersWithAMargin)
{
    CCamera camera = ScreenCamera(640, 480);
    CTransform node;
    const CScreenBounds bounds = GetOrientedBoxScreenBounds(camera, node, CubeBox({10, -20, 100}, 5));
    ASSERT_TRUE(bounds.visible);
    const float f = camera.GetFocalX(), g = camera.GetFocalY();
    // The extremes of x / z and y / z come from the nearer or the farther corners.
    EXPECT_EQ(bounds.left, std::int32_t(f * (5 * (1.0f / 105)) + 320) - 1);
    EXPECT_EQ(bounds.right, std::int32_t(f * (15 * (1.0f / 95)) + 320) + 1);
    EXPECT_EQ(bounds.top, std::int32_t(g * (-25 * (1.0f / 95)) + 240) - 1);
    EXPECT_EQ(bounds.bottom, std::int32_t(g * (-15 * (1.0f / 105)) + 240) + 1);
    EXPECT_FLOAT_EQ(bounds.inverseDepth, 1.0f / 95);
    EXPECT_EQ(static_cast<const CVisibleScreenRect&>(bounds),
              GetOrientedBoxScreenRect(camera, node, CubeBox({10, -20, 100}, 5)));
}

TEST(ScreenRects, BoxCases)
{
    struct Case {
        const char* what;
        C3DVector cameraAt;
        CQuaternion cameraRotation;
        C3DVector nodeAt;
        float nodeScale;
        COrientedBox box;
        bool visible;
        // The box's centre in pixels when visible.
        float centreX, centreY;
    };
    const Case cases[] = {
        {"entirely behind", {}, {}, {}, 1, CubeBox({0, 0, -100}, 5), false, 0, 0},
        {"beside the screen", {}, {}, {}, 1, CubeBox({1000, 0, 100}, 5), false, 0, 0},
        {"a scaled node", {}, {}, {0, 0, 50}, 2, CubeBox({0, 0, 0}, 1), true, 320, 240},
        {"a node moved and a camera turned",
         {0, 0, 10},
         CQuaternion(C3DVector(1, 0, 0), C3DVector(0, -1, 0)),
         {100, 0, 10},
         1,
         CubeBox({0, 0, 0}, 4),
         true,
         320,
         240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera camera = ScreenCamera(640, 480, c.cameraRotation);
        camera.GetTransform().SetPosition(CTransform::Root, c.cameraAt);
        CTransform node;
        node.SetPosition(CTransform::Root, c.nodeAt);
        node.SetScale(CTransform::Root, c.nodeScale);
        const CScreenBounds bounds = GetOrientedBoxScreenBounds(camera, node, c.box);
        EXPECT_EQ(bounds.visible, c.visible);
        if (!c.visible) {
            EXPECT_EQ(bounds, CScreenBounds{});
            continue;
        }
        EXPECT_NEAR((bounds.left + bounds.right) * 0.5f, c.centreX, 1.0f);
        EXPECT_NEAR((bounds.top + bounds.bottom) * 0.5f, c.centreY, 1.0f);
    }

    // The scaled node's box of half 1 is the plain box of half 2.
    CCamera camera = ScreenCamera(640, 480);
    CTransform scaled, plain;
    scaled.SetPosition(CTransform::Root, {0, 0, 50});
    scaled.SetScale(CTransform::Root, 2);
    EXPECT_EQ(GetOrientedBoxScreenBounds(camera, scaled, CubeBox({0, 0, 0}, 1)),
              GetOrientedBoxScreenBounds(camera, plain, CubeBox({0, 0, 50}, 2)));
}

TEST(ScreenRects, BoxAcrossTheNearPlaneReachesItsCrossings)
{
    CCamera camera = ScreenCamera(640, 480);
    camera.SetNear(2.0f);
    CTransform node;
    // Corners at z = -3 and z = 7, x and y at +-5: the edges along z cross the near plane at
    // x/z = +-5/2, well outside the far corners' +-5/7.
    const CScreenBounds bounds = GetOrientedBoxScreenBounds(camera, node, CubeBox({0, 0, 2}, 5));
    ASSERT_TRUE(bounds.visible);
    EXPECT_FLOAT_EQ(bounds.inverseDepth, 0.5f);
    const float f = camera.GetFocalX();
    EXPECT_NEAR(bounds.right, std::int32_t(f * 2.5f + 320) + 1, 1);
    EXPECT_NEAR(bounds.left, std::int32_t(320 - f * 2.5f) - 1, 1);

    // Wholly nearer than the near plane: nothing.
    EXPECT_FALSE(GetOrientedBoxScreenBounds(camera, node, CubeBox({0, 0, 0.5f}, 0.5f)).visible);
}

TEST(ScreenRects, NearCrossingWidensTheRectangle)
{
    CCamera camera = ScreenCamera(640, 480);
    CFloatScreenRect rect{300, 340, 200, 280};
    // From z = 0 to z = 2 the segment meets the near plane (1) half way, at (5, -1).
    ExtendRectByNearCrossing(camera, rect, {0, 0, 0}, {10, -2, 2});
    EXPECT_FLOAT_EQ(rect.left, 300);
    EXPECT_FLOAT_EQ(rect.right, camera.Project({5, -1, 1}).x);
    EXPECT_FLOAT_EQ(rect.top, camera.Project({5, -1, 1}).y);
    EXPECT_FLOAT_EQ(rect.bottom, 280);
}

TEST(ScreenRects, NonFiniteBoxesAreNotVisible)
{
    CCamera camera = ScreenCamera(640, 480);
    CTransform node;
    EXPECT_EQ(GetOrientedBoxScreenBounds(camera, node, CubeBox({std::nanf(""), 0, 50}, 1)), CScreenBounds{});
    node.SetScale(CTransform::Root, INFINITY);
    EXPECT_FALSE(GetOrientedBoxScreenBounds(camera, node, CubeBox({0, 0, 50}, 1)).visible);
}
