/*
 * Projects points given in a node's frame to the screen and compares each pixel with one reached
 * by a second route. Every case places a fresh camera and node. A child transform at the point
 * then lets the hierarchy carry it into the camera's frame, where the camera's own projection
 * gives the expected pixel.
 */
#include "geometry/ScreenProjection.h"

#include "foundation/Camera.h"
#include "foundation/MathExpect.h"
#include "foundation/Transform.h"

#include <gtest/gtest.h>

#include <numbers>

TEST(ScreenProjection, ProjectsThroughBothFrames)
{
    const float quarter = std::numbers::pi_v<float> / 2;
    struct Case {
        const char* what;
        C3DVector cameraPosition;
        CQuaternion cameraRotation;
        float cameraScale;
        C3DVector nodePosition;
        CQuaternion nodeRotation;
        float nodeScale;
        C3DVector point;
        bool found;
    };
    // For the scaled node, (1, 1, 5) doubles to (2, 2, 10), moves to (3, 2, 10) and lies at (3, 2,
    // 20) from the camera at z = -10. The last case ends only 0.5 ahead of the camera, so it
    // relies on the near distance a new camera starts with.
    const Case cases[] = {
        {"plain frames", {0, 0, -10}, {}, 1, {1, 0, 0}, {}, 1, {1, 1, 5}, true},
        {"scaled node", {0, 0, -10}, {}, 1, {1, 0, 0}, {}, 2, {1, 1, 5}, true},
        {"turned and scaled camera",
         {3, -2, -10},
         CQuaternion(C3DVector(0, 1, 0), 0.3f),
         2,
         {1, 0, 0},
         {},
         1,
         {1, 1, 5},
         true},
        {"turned node",
         {0, 0, -10},
         {},
         1,
         {0, 0, 5},
         CQuaternion(C3DVector(0, 1, 0), quarter),
         1.5f,
         {-2, 1, 0.5f},
         true},
        {"scales of 0 count as 1", {0, 0, -10}, {}, 0, {1, 0, 0}, {}, 0, {1, 1, 5}, true},
        {"behind the camera", {0, 0, -10}, {}, 1, {0, 0, 0}, {}, 1, {0, 0, -20}, false},
        {"nearer than the near distance", {0, 0, -10}, {}, 1, {0, 0, 0}, {}, 1, {0, 0, -9.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera camera;
        CTransform& view = camera.GetTransform();
        view.SetPosition(CTransform::Root, c.cameraPosition);
        view.SetRotation(CTransform::Root, c.cameraRotation);
        view.SetScale(CTransform::Root, c.cameraScale);
        CTransform node(CTransform::Root, c.nodePosition, c.nodeRotation, c.nodeScale);
        // The point as the hierarchy itself takes it into the camera's frame.
        CTransform probe(&node, c.point, {}, 1);
        const C3DVector inCamera = probe.GetPosition(&view);

        const CPointResult screen = ProjectPointToScreen(camera, node, c.point);
        EXPECT_EQ(screen.found, c.found);
        // A refused point must come back unchanged, still in the node's frame, so callers have to
        // look at found before using it as a pixel.
        ExpectNear(screen.point, c.found ? camera.Project(inCamera) : c.point, 1e-3f);
    }
}
