// The model renderer end to end: a model packed by dbpack, loaded with its textures, drawn
// through the software device as a fixed view and a 3D item draw it, and read back.

#include "world3d/model/3DModel.h"
#include "world3d/model/ModelRenderer.h"

#include "ModelFixtures.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "support/BackBufferPixel.h"
#include "support/DisplayModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Camera space is world space (x right, y down, z forwards); at z = 10 a unit is 3.2 pixels
// from the target's centre (32, 24). Three quads facing the camera: a textured one, an
// additive one with an emissive colour, and an alpha-tested one whose right half is
// transparent; a hidden node over the bottom band and a node far to the right.
constexpr const char* PanelsScene = R"(
mesh Tex
vertex -9 -5 10
vertex -3 -5 10
vertex -3 5 10
vertex -9 5 10
face 0 2 1 Textured 0 0 -1 0 0 -1 0 0 -1
uv 0 0 1 1 1 0
face 0 3 2 Textured 0 0 -1 0 0 -1 0 0 -1
uv 0 0 0 1 1 1
mesh Add
vertex -2 -5 8
vertex 2 -5 8
vertex 2 5 8
vertex -2 5 8
face 0 2 1 Glow 0 0 -1 0 0 -1 0 0 -1
face 0 3 2 Glow 0 0 -1 0 0 -1 0 0 -1
mesh Holes
vertex 3 -5 10
vertex 9 -5 10
vertex 9 5 10
vertex 3 5 10
face 0 2 1 Cutout 0 0 -1 0 0 -1 0 0 -1
uv 0 0 1 1 1 0
face 0 3 2 Cutout 0 0 -1 0 0 -1 0 0 -1
uv 0 0 0 1 1 1
mesh Band
vertex -9 4.5 10
vertex 9 4.5 10
vertex 9 6 10
vertex -9 6 10
face 0 2 1 Textured 0 0 -1 0 0 -1 0 0 -1
face 0 3 2 Textured 0 0 -1 0 0 -1 0 0 -1
material Textured 0 FFFFFFFF 0 0 0 0 0 panel.tga
material Glow 0 FF000000 FF406080 0 0 0 2 ""
material Cutout 0 FFFFFFFF 0 0 0 0 1 holes.tga
node Tex "" Tex "" 0 0 0 0 0 0 0 1 1
node Add "" Add "" 0 0 0 0 0 0 0 1 1
node Holes "" Holes "" 0 0 0 0 0 0 0 1 1
node _hidden "" Band "" 0 0 1 0 0 0 0 1 1
node Away "" Tex "" 0 100 0 0 0 0 0 1 1
)";

// An arm along x at z = 10: the upper half bound to Shoulder, the forearm to Elbow at the
// origin, which its key track turns by a quarter turn about z (x towards y) at frame 10.
constexpr const char* ArmScene = R"(
mesh Arm
vertex -8 -1 10
vertex 0 -1 10
vertex 0 1 10
vertex -8 1 10
vertex 0 -1 10
vertex 8 -1 10
vertex 8 1 10
vertex 0 1 10
face 0 2 1 Skin 0 0 -1 0 0 -1 0 0 -1
face 0 3 2 Skin 0 0 -1 0 0 -1 0 0 -1
face 4 6 5 Skin 0 0 -1 0 0 -1 0 0 -1
face 4 7 6 Skin 0 0 -1 0 0 -1 0 0 -1
bones Shoulder Elbow
skin Shoulder Elbow
weight 0 0 1
weight 1 0 1
weight 2 0 1
weight 3 0 1
weight 4 1 1
weight 5 1 1
weight 6 1 1
weight 7 1 1
material Skin 0 FFFFFFFF 0 0 0 0 0 ""
node Arm "" Arm "" 0 0 0 0 0 0 0 1 1
node Shoulder "" "" skeleton 0 0 0 10 0 0 0 1 1
node Elbow Shoulder "" skeleton 0 0 0 0 0 0 0 1 1
anim Elbow 30
rot 0 0 0 0 1
rot 10 0 0 0.7071068 0.7071068
)";

constexpr DWORD Background = 0x202020;

// A 90-degree camera at the origin whose screen is the 64 by 48 target.
CCamera TargetCamera()
{
    CCamera camera;
    camera.SetProjection(1.5707964f, 64, 48, 4, 3);
    camera.SetScreenCenter(32.0f, 24.0f);
    camera.SetClipRect(0, 47, 63, 0);
    camera.SetNear(1.0f);
    camera.SetFar(1000.0f);
    return camera;
}

// A white directional light turned 60 degrees about y: a face towards the camera gets the
// Lambert term cos 60 = 0.5.
CLight SideLight()
{
    CLight light;
    light.flags = CLight::Directional;
    light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.transform.SetRotation(CTransform::Root, CQuaternion(0.0f, 0.5f, 0.0f, 0.8660254f));
    return light;
}

std::vector<C3DVector> g_drawnAt; // the world translation of each draw

void RecordAndDraw()
{
    const CMatrix& world = CRenderState::GetTransform(CRenderState::MatrixModel);
    g_drawnAt.emplace_back(world.m[12], world.m[13], world.m[14]);
    CDisplay::Draw();
}

bool Near(DWORD pixel, DWORD rgb, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((pixel >> shift) & 0xFF);
        const int b = int((rgb >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

class ModelRendererPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeDisplayOnce();
        CRenderState::ResetAll();
        CRenderState::SetViewport(CClipRect{0, 0, 63, 47});
        CRenderState::SetDrawHandler(RecordAndDraw);
        g_drawnAt.clear();
    }
    void TearDown() override
    {
        CRenderState::ResetAll();
        CRenderState::SetViewport(CClipRect{0, 0, 63, 47});
        CRenderState::SetDrawHandler(CDisplay::Draw);
    }

    void BeginFrame()
    {
        CDisplay::BeginScene();
        CDisplay::Clear(3, CColor(0xFF000000 | Background), 1.0f, 0);
        CRenderState::Push(false);
        CRenderState::SetCullMode(0);
    }
    void EndFrame()
    {
        CRenderState::Pop();
        CDisplay::EndScene();
    }

    RecordingLoader loader;
    CModelRenderer renderer;
};

} // namespace

TEST_F(ModelRendererPixels, AFixedViewFrameShowsLitTexturedAdditiveAndCutOutQuadsAndHidesTheRest)
{
    CTgaPicture holes;
    holes.width = 4;
    holes.height = 1;
    holes.pixelDepth = 32;
    holes.pixels = {0xFFFFFFFF, 0xFFFFFFFF, 0x00FFFFFF, 0x00FFFFFF};
    loader.files["panels.db"] = SceneFile(PanelsScene);
    loader.files["panel.tga"] = TgaFile(2, 2, 24, 0xFF80C040);
    loader.files["holes.tga"] = Bytes(WriteTgaFile(holes));
    C3DModel model;
    model.Load("panels.db", &loader);
    ASSERT_EQ(model.visibleTree.nodes.size(), 5u);

    CCamera camera = TargetCamera();
    CLight light = SideLight();
    renderer.CreateVertexBuffer();
    BeginFrame();
    renderer.SetCamera(&camera);
    renderer.AddLight(&light);
    renderer.DrawNodes(model.visibleTree, true);
    renderer.ClearLights();
    EndFrame();

    struct Case {
        const char* what;
        int x, y;
        DWORD rgb;
    } cases[] = {
        {"texel 80C040 at half light", 12, 24, 0x406020}, {"emissive added to the background", 32, 24, 0x6080A0},
        {"opaque half of the cut-out", 46, 24, 0x808080}, {"transparent half of the cut-out", 56, 24, Background},
        {"the hidden band", 32, 44, Background},          {"nothing right of the quads", 63, 24, Background},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(BackBufferPixel(c.x, c.y), c.rgb, 3))
            << c.what << ": " << std::hex << BackBufferPixel(c.x, c.y) << " for " << c.rgb;
    for (const C3DVector& at : g_drawnAt) {
        EXPECT_NE(at.y, 1.0f) << "the hidden node drew";
        EXPECT_NE(at.x, 100.0f) << "the node outside the view drew";
    }
    EXPECT_FALSE(g_drawnAt.empty());
}

TEST_F(ModelRendererPixels, ASkinnedArmCoversItsBentForearmOnlyOnceItsTrackBendsIt)
{
    loader.files["arm.db"] = SceneFile(ArmScene);
    C3DModel model;
    model.Load("arm.db", &loader);
    ASSERT_EQ(model.skeletonTree.nodes.size(), 2u);
    ASSERT_EQ(model.skeletonTracks.size(), 2u);

    CCamera camera = TargetCamera();
    CLight light = SideLight();
    renderer.CreateVertexBuffer();
    const auto drawAt = [&](float frame) {
        auto track = model.skeletonTracks.begin();
        for (CModelNode& node : model.skeletonTree.nodes) {
            if (*track != nullptr)
                CKeyTrack::EvaluatePose(**track, frame, node.transform, CKeyTrack::PoseItems);
            ++track;
        }
        BeginFrame();
        renderer.SetCamera(&camera);
        renderer.AddLight(&light);
        renderer.DrawSkinnedNodes(&model.skeletonTree, model.visibleTree);
        renderer.ClearLights();
        EndFrame();
    };
    // The forearm along x reaches (4, 0) -> pixel (45, 24); bent, it reaches (0, 4) -> (32, 37).
    drawAt(0.0f);
    EXPECT_TRUE(Near(BackBufferPixel(45, 24), 0x808080, 3)) << std::hex << BackBufferPixel(45, 24);
    EXPECT_TRUE(Near(BackBufferPixel(32, 37), Background, 3)) << std::hex << BackBufferPixel(32, 37);
    EXPECT_TRUE(Near(BackBufferPixel(12, 24), 0x808080, 3)) << std::hex << BackBufferPixel(12, 24);
    drawAt(10.0f);
    EXPECT_TRUE(Near(BackBufferPixel(45, 24), Background, 3)) << std::hex << BackBufferPixel(45, 24);
    EXPECT_TRUE(Near(BackBufferPixel(32, 37), 0x808080, 3)) << std::hex << BackBufferPixel(32, 37);
    EXPECT_TRUE(Near(BackBufferPixel(12, 24), 0x808080, 3)) << std::hex << BackBufferPixel(12, 24);
}
