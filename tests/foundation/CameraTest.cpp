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
        {{0, 0, 1}, 0},    // on the near plane
        {{0, 0, 1000}, 0}, // on the far plane
        {{0, 0, 0.5f}, 16},
        {{0, 0, 1001}, 32},
        {{atScreenX(-0.5f), 0, z}, 0}, // inside the one-pixel margin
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
        {{0, 0, 50}, 1, 0},       {{0, 0, 0.5f}, 0.5f, 64}, // entirely nearer than the near plane
        {{0, 0, -20}, 3, 64},                               // behind the camera
        {{0, 0, 1.5f}, 0.7f, 16}, {{0, 0, 999.5f}, 1, 32},  {{0, 0, 1001}, 0.5f, 64},
        {{-40, 0, 50}, 5, 1}, // straddles the left plane
        {{-80, 0, 50}, 5, 64},    {{0, 30, 50}, 5, 8},      {{0, 0, 10}, 200, 16 | 1 | 2 | 4 | 8},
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

TEST(Camera, ClassifiesBoxesBySide)
{
    CCamera camera;
    SetUpScreen(camera);
    camera.SetFar(1000.0f);
    const float z = 50.0f;
    // Camera-space x of the left and right sides, y of the top and bottom, at depth z
    // (the volume keeps one pixel of margin).
    const float left = z * (0.0f - 320.0f - 1.0f) / camera.GetFocalX();
    const float right = z * (639.0f - 320.0f + 1.0f) / camera.GetFocalX();
    const float top = z * (0.0f - 240.0f - 1.0f) / camera.GetFocalY();
    const float bottom = z * (479.0f - 240.0f + 1.0f) / camera.GetFocalY();
    struct Case {
        const char* title;
        C3DVector centre;
        unsigned code;
    };
    constexpr unsigned AllSides = CCamera::OutLeft | CCamera::OutTop | CCamera::OutRight | CCamera::OutBottom;
    // Unit half-lengths: a box reaches about 1.4 across a side plane.
    const Case cases[] = {
        {"inside", {0, 0, z}, 0},
        {"crosses the left side", {left + 0.5f, 0, z}, CCamera::OutLeft},
        {"beyond the left side", {left - 3.0f, 0, z}, CCamera::Outside},
        {"well inside the left side", {left + 3.0f, 0, z}, 0},
        {"crosses the right side", {right - 0.5f, 0, z}, CCamera::OutRight},
        {"crosses the top", {0, top + 0.5f, z}, CCamera::OutTop},
        {"crosses the bottom", {0, bottom - 0.5f, z}, CCamera::OutBottom},
        {"crosses a corner", {right - 0.5f, bottom - 0.5f, z}, CCamera::OutRight | CCamera::OutBottom},
        // So close to the eye the volume is narrower than the box.
        {"crosses the near plane", {0, 0, 1.5f}, CCamera::OutNear | AllSides},
        {"centre nearer than the near plane", {0, 0, 0.5f}, CCamera::OutNear | AllSides},
        {"entirely nearer", {0, 0, -0.5f}, CCamera::Outside},
        {"crosses the far plane", {0, 0, 999.5f}, CCamera::OutFar},
        {"centre beyond the far plane", {0, 0, 1000.5f}, CCamera::OutFar},
        {"entirely beyond", {0, 0, 1001.5f}, CCamera::Outside},
    };
    COrientedBox box;
    box.radius = 1.8f;
    box.axes[0] = C3DVector(1, 0, 0);
    box.axes[1] = C3DVector(0, 1, 0);
    box.axes[2] = C3DVector(0, 0, 1);
    for (float& half : box.halfLengths)
        half = 1.0f;
    for (const Case& c : cases) {
        box.centre = c.centre;
        EXPECT_EQ(camera.ClassifyBox(CBoxToCamera(), box), c.code) << c.title;
        // The same box carried there by the relative transform instead.
        CBoxToCamera moved;
        moved.position = c.centre;
        box.centre = C3DVector();
        EXPECT_EQ(camera.ClassifyBox(moved, box), c.code) << c.title << ", moved";
    }

    // A long thin box near the left side crosses it lying along x, and stays inside once
    // the relative transform turns it along z.
    COrientedBox rod = box;
    rod.centre = C3DVector(left + 9.0f, 0, z);
    rod.halfLengths[0] = 10.0f;
    rod.halfLengths[1] = rod.halfLengths[2] = 0.1f;
    EXPECT_EQ(camera.ClassifyBox(CBoxToCamera(), rod), unsigned(CCamera::OutLeft));
    CBoxToCamera turned;
    turned.rotation = CMatrix3(C3DVector(0, 1, 0), std::numbers::pi_v<float> / 2);
    rod.centre = C3DVector(0, 0, -(left + 9.0f)); // turned to (left + 9, 0, 0)
    turned.position = C3DVector(0, 0, z);
    EXPECT_EQ(camera.ClassifyBox(turned, rod), 0u);
}

TEST(Camera, OrthographicBoxesAreTheirScaledSpheres)
{
    CCamera camera;
    SetUpScreen(camera);
    camera.SetMode(CCamera::ModeOrthographic);
    const float a = camera.GetFocalX();
    COrientedBox box;
    // Projects half a pixel left of the clip rectangle: a sphere of radius r crosses the
    // left side when r x A reaches that half pixel.
    box.centre = C3DVector(-320.5f / a, 0, 50);
    struct Case {
        float radius;
        float scale;
        unsigned code;
    };
    const Case cases[] = {
        {0.0f, 1.0f, CCamera::OutLeft}, // a radius of 0 counts as 1
        {0.5f, 1.0f, CCamera::Outside},     {0.5f, 2.0f, CCamera::OutLeft},
        {0.5f, 0.0f, CCamera::OutLeft}, // a product of 0 counts as 1
        {0.5f / a, 1.0f, CCamera::Outside},
    };
    for (const Case& c : cases) {
        box.radius = c.radius;
        CBoxToCamera toCamera;
        toCamera.scale = c.scale;
        EXPECT_EQ(camera.ClassifyBox(toCamera, box), c.code) << c.radius << " x " << c.scale;
    }
}

// Modes 4 and 8 project from an eye point onto the plane z = 0; the side planes pass
// through the eye and the edges of the clip rectangle on that plane.
TEST(Camera, EyePointModes)
{
    const C3DVector eye(0, 0, 100);
    struct Mode {
        unsigned mode;
        float keptFar;
        float far;
    };
    // Mode 4 measures the far plane from the eye; mode 8 keeps it.
    const Mode modes[] = {
        {CCamera::ModeEyePointFar, 50.0f, 50.0f},
        {CCamera::ModeEyePoint, 50.0f, 50.0f},
        {CCamera::ModeEyePointFar, 30.0f, 70.0f},
        {CCamera::ModeEyePoint, 30.0f, 30.0f},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(testing::Message() << "mode " << m.mode << ", far " << m.keptFar);
        CCamera camera;
        SetUpScreen(camera);
        camera.SetMode(m.mode);
        camera.SetEyePoint(eye);
        camera.SetFar(m.keptFar);
        EXPECT_EQ(camera.GetFar(), m.far);
        EXPECT_NEAR(camera.GetDepthScale(), m.far / (m.far - 1.0f), 1e-5f);
    }

    for (unsigned mode : {unsigned(CCamera::ModeEyePointFar), unsigned(CCamera::ModeEyePoint)}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        CCamera camera;
        SetUpScreen(camera);
        camera.SetMode(mode);
        camera.SetEyePoint(eye);
        camera.SetFar(50.0f);
        const float a = camera.GetFocalX();
        const float b = camera.GetFocalY();
        const float z = 20.0f;
        // A point at depth z is drawn larger by eye.z / (eye.z - z).
        const float grow = eye.z / (eye.z - z);
        auto atScreen = [&](float sx, float sy) {
            return C3DVector((sx - 320.0f) / a / grow, (sy - 240.0f) / b / grow, z);
        };
        ExpectNear(camera.Project(atScreen(100, 50)), C3DVector(100, 50, 1 / z), 1e-3f);

        // Points: the projected point against the clip rectangle, strictly, no margin.
        struct PointCase {
            C3DVector p;
            unsigned code;
        };
        const PointCase points[] = {
            {atScreen(0.5f, 240), 0},
            {atScreen(-0.5f, 240), CCamera::OutLeft},
            {atScreen(639.5f, 240), CCamera::OutRight},
            {atScreen(320, -0.5f), CCamera::OutTop},
            {atScreen(320, 479.5f), CCamera::OutBottom},
            {{0, 0, 0.5f}, CCamera::OutNear},
            {{0, 0, 51}, CCamera::OutFar},
        };
        for (const PointCase& c : points)
            EXPECT_EQ(camera.ClassifyPoint(c.p), c.code) << c.p.x << " " << c.p.y << " " << c.p.z;

        // Boxes: the side planes measured from the eye. The sides at depth z, in camera space.
        const float left = atScreen(0, 0).x;
        const float right = atScreen(639, 0).x;
        const float top = atScreen(0, 0).y;
        const float bottom = atScreen(0, 479).y;
        struct BoxCase {
            const char* title;
            C3DVector centre;
            unsigned code;
        };
        const BoxCase boxes[] = {
            {"inside", {0, 0, z}, 0},
            {"crosses the left side", {left + 0.05f, 0, z}, CCamera::OutLeft},
            {"beyond the left side", {left - 0.3f, 0, z}, CCamera::Outside},
            {"crosses the right side", {right - 0.05f, 0, z}, CCamera::OutRight},
            {"crosses the top", {0, top + 0.05f, z}, CCamera::OutTop},
            {"crosses the bottom", {0, bottom - 0.05f, z}, CCamera::OutBottom},
            {"crosses the near plane", {0, 0, 1.05f}, CCamera::OutNear},
            {"entirely nearer", {0, 0, 0.5f}, CCamera::Outside},
            {"crosses the far plane", {0, 0, 49.95f}, CCamera::OutFar},
            {"entirely beyond", {0, 0, 50.5f}, CCamera::Outside},
        };
        COrientedBox box;
        box.axes[0] = C3DVector(1, 0, 0);
        box.axes[1] = C3DVector(0, 1, 0);
        box.axes[2] = C3DVector(0, 0, 1);
        for (float& half : box.halfLengths)
            half = 0.1f;
        for (const BoxCase& c : boxes) {
            box.centre = c.centre;
            EXPECT_EQ(camera.ClassifyBox(CBoxToCamera(), box), c.code) << c.title;
        }
        // Spheres are not classified in these modes.
        EXPECT_EQ(camera.ClassifySphere(C3DVector(left - 10.0f, 0, z), 0.1f), 0u);
    }
}

TEST(Camera, CopiesAreWholeAndIndependent)
{
    CCamera source;
    SetUpScreen(source);
    source.SetProjection(1.1f, 800, 600, 16, 9);
    source.SetNear(2.0f);
    source.SetMode(CCamera::ModeEyePointFar);
    source.SetEyePoint(C3DVector(1, 2, 300));
    source.SetFar(100.0f);
    source.SetName("Reflet");
    source.GetTransform().SetPosition(CTransform::Root, C3DVector(4, 5, 6));

    auto expectSame = [](CCamera& copy, CCamera& from) {
        EXPECT_EQ(copy.GetFocalX(), from.GetFocalX());
        EXPECT_EQ(copy.GetFocalY(), from.GetFocalY());
        EXPECT_EQ(copy.GetScreenCenterX(), from.GetScreenCenterX());
        EXPECT_EQ(copy.GetNear(), from.GetNear());
        EXPECT_EQ(copy.GetFar(), from.GetFar());
        EXPECT_EQ(copy.GetDepthScale(), from.GetDepthScale());
        EXPECT_EQ(copy.GetFieldOfView(), from.GetFieldOfView());
        EXPECT_EQ(copy.GetHeight(), from.GetHeight());
        EXPECT_EQ(copy.GetMode(), from.GetMode());
        EXPECT_EQ(copy.GetClipRight(), from.GetClipRight());
        EXPECT_EQ(copy.GetEyePoint(), from.GetEyePoint());
        EXPECT_EQ(copy.GetName(), from.GetName());
        EXPECT_EQ(copy.GetProjectionBottom(), from.GetProjectionBottom());
        EXPECT_EQ(copy.GetTransform().GetParent(), from.GetTransform().GetParent());
        ExpectNear(copy.GetTransform().GetPosition(CTransform::Root),
                   from.GetTransform().GetPosition(CTransform::Root));
        const C3DVector p(-3, 1, 40);
        EXPECT_EQ(copy.Project(p), from.Project(p));
        EXPECT_EQ(copy.ClassifyPoint(p), from.ClassifyPoint(p));
    };

    CCamera copy(source);
    expectSame(copy, source);
    EXPECT_NE(&copy.GetTransform(), &source.GetTransform());

    // The kept far distance came along: a new eye point measures the far plane from it.
    copy.SetEyePoint(C3DVector(0, 0, 250));
    EXPECT_EQ(copy.GetFar(), 150.0f);

    // The fixed views mirror their copy; the source stays as it was.
    CCamera mirrored;
    mirrored = source;
    expectSame(mirrored, source);
    mirrored.SetMirror(true);
    mirrored.GetTransform().SetPosition(CTransform::Root, C3DVector(0, 0, 0));
    EXPECT_FALSE(source.IsMirrored());
    ExpectNear(source.GetTransform().GetPosition(CTransform::Root), C3DVector(4, 5, 6));
    const CMatrix a = source.GetProjectionMatrix();
    const CMatrix b = mirrored.GetProjectionMatrix();
    const C3DVector p(source.GetProjectionRight(), 0, source.GetNear());
    EXPECT_NEAR(ClipSpace(a, p).x, -ClipSpace(b, p).x, 1e-5f);
}
