#include "foundation/Camera.h"

#include "foundation/DbCamera.h"
#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// The core's set-up for a 640 by 480 screen.
void SetUpScreen(CCamera& camera)
{
    camera.SetScreenCenter(320, 240);
    camera.SetClipRect(0, 479, 639, 0);
}

C3DVector ClipSpace(const CMatrix& m, const C3DVector& p)
{
    const float v[4] = {p.x, p.y, p.z, 1.0f};
    float out[4];
    m.TransformVector4(out, v);
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

} // namespace

TEST(Camera, DefaultsGiveTheFocalAndProjectionRectangle)
{
    CCamera camera;
    EXPECT_NEAR(camera.GetFocalX(), 409.58f, 0.01f);
    EXPECT_EQ(camera.GetFocalY(), camera.GetFocalX());
    EXPECT_NEAR(camera.GetProjectionRight(), 0.78129f, 1e-5f);
    EXPECT_NEAR(camera.GetProjectionLeft(), -0.78129f, 1e-5f);
    EXPECT_NEAR(camera.GetProjectionBottom(), 0.58596f, 1e-5f);
    EXPECT_NEAR(camera.GetProjectionTop(), -0.58596f, 1e-5f);
    EXPECT_EQ(camera.GetNear(), 1.0f);
    EXPECT_EQ(camera.GetFar(), 32000.0f);
    EXPECT_EQ(camera.GetMode(), 1u);
    EXPECT_EQ(camera.GetTransform().GetParent(), CTransform::Root);
    EXPECT_NEAR(camera.GetDepthScale(), 32000.0f / 31999.0f, 1e-6f);

    // Non-square pixels: a 4:3 image on a 16:9 screen stretches y.
    camera.SetProjection(camera.GetFieldOfView(), 1280, 720, 4, 3);
    EXPECT_NEAR(camera.GetFocalY() / camera.GetFocalX(), (16.0f / 9.0f) / (4.0f / 3.0f), 1e-6f);
    // Width -1 keeps the sizes.
    camera.SetProjection(1.0f, -1, 0, 0, 0);
    EXPECT_EQ(camera.GetWidth(), 1280);
    EXPECT_EQ(camera.GetHeight(), 720);
    EXPECT_NEAR(camera.GetFocalX(), 1280.0f / (2.0f * std::tan(0.5f)), 1e-3f);

    struct Case {
        float requested, stored;
    };
    for (const Case c : {Case{0.5f, 1.0f}, Case{2.0f, 2.0f}, Case{-3.0f, 1.0f}}) {
        camera.SetNear(c.requested);
        EXPECT_EQ(camera.GetNear(), c.stored);
    }
}

TEST(Camera, ProjectsAndUnprojects)
{
    CCamera camera;
    SetUpScreen(camera);
    ExpectNear(camera.Project(C3DVector(0, 0, 8)), C3DVector(320, 240, 0.125f));
    for (unsigned mode : {1u, 2u}) {
        camera.SetMode(mode);
        const C3DVector p(1.5f, -2.0f, 12.0f);
        ExpectNear(camera.Unproject(camera.Project(p)), p, 1e-4f);
    }
    camera.SetMode(3);
    EXPECT_EQ(camera.Project(C3DVector(1, 2, 3)), C3DVector());
    EXPECT_EQ(camera.Unproject(C3DVector(1, 2, 3)), C3DVector());

    // Through an eye point onto the plane z = 0: a point on that plane stays where it is.
    camera.SetMode(8);
    camera.SetEyePoint(C3DVector(0, 0, -10));
    const C3DVector s = camera.Project(C3DVector(0.5f, 0.25f, 0.0f));
    EXPECT_NEAR(s.x, 0.5f * camera.GetFocalX() + 320, 1e-3f);
    EXPECT_NEAR(s.y, 0.25f * camera.GetFocalY() + 240, 1e-3f);
}

TEST(Camera, ProjectionMatrixFollowsTheRectangle)
{
    CCamera camera;
    camera.SetFar(100.0f);
    const float h = camera.GetProjectionRight();
    const float v = camera.GetProjectionBottom();
    const CMatrix m = camera.GetProjectionMatrix();
    // y downwards in camera space is y downwards in clip space: bottom maps to -1.
    ExpectNear(ClipSpace(m, C3DVector(h, v, 1)), C3DVector(1, -1, 0));
    ExpectNear(ClipSpace(m, C3DVector(0, 0, 100)), C3DVector(0, 0, 1), 1e-5f);
    camera.SetMirror(true);
    ExpectNear(ClipSpace(camera.GetProjectionMatrix(), C3DVector(h, 0, 1)), C3DVector(-1, 0, 0));
}

TEST(Camera, ClassifiesPoints)
{
    CCamera camera;
    SetUpScreen(camera);
    camera.SetFar(1000.0f);
    const float a = camera.GetFocalX();
    const float z = 10.0f;
    // Camera-space x of a point projecting to screen x at depth z.
    auto atScreenX = [&](float x) { return (x - 320.0f) / a * z; };
    struct Case {
        C3DVector p;
        unsigned code;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0},                          // on the near plane
        {{0, 0, 1000}, 0},                       // on the far plane
        {{0, 0, 0.5f}, 16},
        {{0, 0, 1001}, 32},
        {{atScreenX(-0.5f), 0, z}, 0},           // inside the one-pixel margin
        {{atScreenX(-1.5f), 0, z}, 1},
        {{atScreenX(639.5f), 0, z}, 0},
        {{atScreenX(640.5f), 0, z}, 4},
        {{0, -z, z}, 2},
        {{0, z, z}, 8},
        {{atScreenX(-100), z, 0.5f}, 16 | 1 | 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
        EXPECT_EQ(camera.ClassifyPoint(c.p), c.code);
    }

    // Orthographic: the projected point against the clip rectangle, strictly.
    camera.SetMode(2);
    EXPECT_EQ(camera.ClassifyPoint(C3DVector(0, 0, 5)), 0u);
    EXPECT_EQ(camera.ClassifyPoint(C3DVector(-321.0f / camera.GetFocalX(), 0, 5)), 1u);
    EXPECT_EQ(camera.ClassifyPoint(C3DVector(0, 240.0f / camera.GetFocalY(), 5)), 8u);
}

TEST(Camera, ClassifiesSpheresAndBoxes)
{
    CCamera camera;
    SetUpScreen(camera);
    camera.SetFar(1000.0f);
    struct Case {
        C3DVector centre;
        float radius;
        unsigned code;
    };
    const Case spheres[] = {
        {{0, 0, 50}, 1, 0},
        {{0, 0, 0.5f}, 0.5f, 64},     // entirely nearer than the near plane
        {{0, 0, -20}, 3, 64},         // behind the camera
        {{0, 0, 1.5f}, 0.7f, 16},
        {{0, 0, 999.5f}, 1, 32},
        {{0, 0, 1001}, 0.5f, 64},
        {{-40, 0, 50}, 5, 1},         // straddles the left plane
        {{-80, 0, 50}, 5, 64},
        {{0, 30, 50}, 5, 8},
        {{0, 0, 10}, 200, 16 | 1 | 2 | 4 | 8},
    };
    for (const Case& c : spheres) {
        SCOPED_TRACE(testing::Message() << c.centre.x << " " << c.centre.y << " " << c.centre.z);
        EXPECT_EQ(camera.ClassifySphere(c.centre, c.radius), c.code);

        // A cube whose half-lengths equal the radius classifies alike when axis-aligned
        // and the sphere lies well inside or outside.
        COrientedBox box;
        box.centre = c.centre;
        box.radius = c.radius;
        box.axes[0] = C3DVector(1, 0, 0);
        box.axes[1] = C3DVector(0, 1, 0);
        box.axes[2] = C3DVector(0, 0, 1);
        for (float& half : box.halfLengths)
            half = c.radius * 0.5f;
        const unsigned boxCode = camera.ClassifyBox(CBoxToCamera(), box);
        if (c.code == 0 || c.code == 64) {
            EXPECT_EQ(boxCode, c.code);
        }
    }

    camera.SetMode(2);
    EXPECT_EQ(camera.ClassifySphere(C3DVector(0, 0, 50), 0.1f), 0u);
    const float a = camera.GetFocalX();
    EXPECT_EQ(camera.ClassifySphere(C3DVector(-330.0f / a, 0, 50), 20.0f / a), 1u);
    EXPECT_EQ(camera.ClassifySphere(C3DVector(-330.0f / a, 0, 50), 5.0f / a), 64u);
    camera.SetMode(4);
    EXPECT_EQ(camera.ClassifySphere(C3DVector(0, 0, 50), 1.0f), 0u);
}

TEST(Camera, ClassifiesBoxesOfNodes)
{
    CCamera camera;
    SetUpScreen(camera);
    camera.SetFar(1000.0f);
    CTransform& eye = camera.GetTransform();
    eye.SetPosition(CTransform::Root, C3DVector(0, 0, -100));

    COrientedBox box;
    box.radius = 1.8f;
    box.axes[0] = C3DVector(1, 0, 0);
    box.axes[1] = C3DVector(0, 1, 0);
    box.axes[2] = C3DVector(0, 0, 1);
    for (float& half : box.halfLengths)
        half = 1.0f;

    CTransform node(CTransform::Root, C3DVector(0, 0, 0), CQuaternion(), 1.0f);
    EXPECT_EQ(camera.ClassifyNodeBox(node, box), 0u);
    node.SetScale(CTransform::Root, 200.0f);
    EXPECT_EQ(camera.ClassifyNodeBox(node, box), 16u | 1u | 2u | 4u | 8u);
    node.SetScale(CTransform::Root, 1.0f);
    node.SetPosition(CTransform::Root, C3DVector(0, 0, -200));
    EXPECT_EQ(camera.ClassifyNodeBox(node, box), 64u);
    // Turn the camera round: the box is now ahead of it.
    eye.SetRotation(CTransform::Root, CQuaternion(C3DVector(0, 1, 0), std::numbers::pi_v<float>));
    EXPECT_EQ(camera.ClassifyNodeBox(node, box), 0u);
}

TEST(Camera, ConvertsSceneRecords)
{
    CCamera camera;
    camera.SetProjection(1.0f, 800, 600, 4, 3);
    CDbCamera record;
    record.name = "Camera01";
    record.rotation = CQuaternion(C3DVector(0, 1, 0), 0.5f);
    record.position = C3DVector(1, 2, 3);
    record.fieldOfView = 0.9f;
    record.nearDistance = 0.25f;
    record.farDistance = 500.0f;
    ConvertDbCamera(record, camera);
    EXPECT_EQ(camera.GetName(), "Camera01");
    EXPECT_EQ(camera.GetFieldOfView(), 0.9f);
    EXPECT_EQ(camera.GetWidth(), 800);
    EXPECT_EQ(camera.GetNear(), 1.0f);
    EXPECT_EQ(camera.GetFar(), 500.0f);
    ExpectNear(camera.GetTransform().GetPosition(CTransform::Root), C3DVector(1, 2, 3));
    ExpectNear(camera.GetTransform().GetRotation(CTransform::Root), record.rotation);
}
