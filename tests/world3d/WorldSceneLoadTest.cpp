// Scenes of the world's own: loaded into the maps that all scenes share, with their trees,
// cameras and lights, and their textures across a display reset.

#include "ModelFixtures.h"
#include "WorldFolder.h"
#include "support/DisplayModule.h"
#include "world3d/3DWorld.h"
#include "world3d/unreached/WorldRenderContext.h"
#include "world3d/unreached/WorldScene.h"

#include "display/surface/DirectDrawSurface.h"
#include "display/surface/PixelFormat.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Two materials on one texture, a mesh the second scene shares, a node whose parent names
// nothing, a camera and two lights, the second leaving two values to the first.
constexpr const char* FirstScene = R"(
mesh Box
vertex 0 0 0
vertex 1 0 0
vertex 0 1 0
face 0 1 2 Wood
mesh Lid
vertex 0 0 0
vertex 1 0 0
vertex 0 1 0
face 0 1 2 Wall
node Room "" Box "" 0 0 0 5 0 0 0 1 1
node Top Room Lid "" 0 0 1 0 0 0 0 1 1
node Lost Nobody Box "" 0 0 0 0 0 0 0 1 1
material Wood 0 FFFFFFFF 0 0 0 0 0 stone.tga
material Wall 0 FFFFFFFF 0 0 0 0 0 stone.tga
camera Eye 0 0 -10 0 0 0 1 1.0 1 1000
light Lamp 0 10 0 0 0 0 1 8 0 FFFFFFFF 0 3 7 9 0 1
light Spot 0 10 0 0 0 0 1 8 0 FFFFFFFF 0 0 -1 -1 0 1
)";

// Repeats Box, Wood and the texture of the first scene under the same names and adds Pan, so
// loading it second shows what is reused and what is built anew.
constexpr const char* SecondScene = R"(
mesh Box
vertex 0 0 0
vertex 1 0 0
vertex 0 1 0
face 0 1 2 Wood
mesh Pan
vertex 0 0 0
vertex 1 0 0
vertex 0 1 0
face 0 1 2 Wood
node Shelf "" Box "" 0 0 0 0 0 0 0 1 1
node Stove "" Pan "" 0 0 0 0 0 0 0 1 1
material Wood 0 FFFFFFFF 0 0 0 0 0 stone.tga
)";

// Gives a test its own folder, log file and world. The world is declared after the folder, so it
// is destroyed before the folder it loads from.
class WorldLoad : public testing::Test {
protected:
    void SetUp() override
    {
        InitializeDisplayOnce();
        folder.link.logEnabled = true;
        logPath = folder.root.Path() + "/report.log";
        // The log goes into the test's own folder and is opened before a scene loads, because the
        // mesh builds are later counted from its lines.
        InitDebugLog(logPath.c_str(), true, false);
        folder.Store("tga/stone.tga", TgaFile(4, 2, 24, 0xff336699));
        folder.Store("first.db", SceneFile(FirstScene));
        folder.Store("second.db", SceneFile(SecondScene));
    }
    void TearDown() override
    {
        // The world is torn down while the log still goes to this test's file; the log setup is
        // shared by the process and is replaced afterwards.
        world.Destroy();
        InitDebugLog(nullptr, true, true);
    }
    std::string Log() const
    {
        std::ifstream in(logPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::size_t Occurrences(const std::string& text, const std::string& part)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    WorldFolder folder;
    std::string logPath;
    C3DWorld world;
};

} // namespace

TEST_F(WorldLoad, TwoScenesShareTexturesMaterialsAndMeshes)
{
    CWorldScene* first = world.Load("first", "first.db");
    ASSERT_NE(first, nullptr);
    CWorldScene* second = world.Load("second", "second.db");
    ASSERT_NE(second, nullptr);

    // Three material records in the two files name stone.tga, yet one texture is made, keyed by
    // the file name.
    ASSERT_EQ(world.GetTextures().size(), 1u);
    CWorldTexture& stone = world.GetTextures().at("stone.tga");
    EXPECT_EQ(stone.name, "stone.tga");
    EXPECT_EQ(stone.surface.width, 4u);
    EXPECT_EQ(stone.surface.format, DWORD(PF_R5G6B5));
    EXPECT_EQ(world.GetMaterials().at("Wood").texture, &stone);
    EXPECT_EQ(world.GetMaterials().at("Wall").texture, &stone);
    const std::string log = Log();
    for (const char* mesh : {"Box", "Lid", "Pan"}) {
        SCOPED_TRACE(mesh);
        // Box is in both files but is built once. The newline after the name keeps a longer name
        // with the same beginning from matching.
        EXPECT_EQ(Occurrences(log, std::string("Building collision mesh: ") + mesh + "\n"), 1u);
    }
    EXPECT_EQ(world.GetRenderMeshes().at("Box").materials, std::vector<CMaterial*>{&world.GetMaterials().at("Wood")});

    // The trees: the top records under the root, children after them; "Lost" never reached.
    EXPECT_EQ(Names(first->renderTree), (std::vector<std::string>{"Room", "Top"}));
    EXPECT_EQ(Names(first->collisionTree), (std::vector<std::string>{"Room", "Top"}));
    EXPECT_EQ(first->renderTree.nodes.front().transform.GetParent(), &first->renderTree.root);
    EXPECT_EQ(first->renderTree.nodes.back().transform.GetParent(), &first->renderTree.nodes.front().transform);
    EXPECT_EQ(first->renderTree.nodes.front().mesh, &world.GetRenderMeshes().at("Box").mesh);
    EXPECT_EQ(first->collisionTree.nodes.front().mesh, &world.GetCollisionMeshes().at("Box").mesh);
    EXPECT_NE(world.GetCollisionMeshes().at("Box").tree, nullptr);
    // Nodes of both scenes point at the one mesh in the world's map, so the map has to outlive
    // them.
    EXPECT_EQ(second->renderTree.nodes.front().mesh, first->renderTree.nodes.front().mesh);

    // Cameras: the default first, then the file's; the scene draws with the default.
    ASSERT_EQ(first->cameras.size(), 2u);
    EXPECT_EQ(first->cameras[0].GetName(), "Default");
    EXPECT_EQ(first->camera.GetName(), "Default");
    ASSERT_EQ(second->cameras.size(), 1u);
    EXPECT_FLOAT_EQ(second->camera.GetNear(), 5.0f);
    EXPECT_FLOAT_EQ(second->camera.GetFar(), 50000.0f);

    // Lights: one per record over the working light, which carries what a record leaves.
    ASSERT_EQ(first->lights.size(), 2u);
    EXPECT_EQ(first->lights[0].name, "Lamp");
    // These are Lamp's 3, 7 and 9. Spot's record has 0, -1 and -1 in those places, so the working
    // light is not reset between the two records.
    EXPECT_FLOAT_EQ(first->lights[1].a0, 3.0f);
    EXPECT_FLOAT_EQ(first->lights[1].a1, 7.0f);
    EXPECT_FLOAT_EQ(first->lights[1].a2, 9.0f);
    EXPECT_TRUE(second->lights.empty());

    EXPECT_EQ(world.FindScene("first"), first);
    EXPECT_EQ(world.FindScene("First"), nullptr);
    EXPECT_EQ(world.FindMaterial("Wall"), &world.GetMaterials().at("Wall"));
    EXPECT_EQ(world.FindMaterial("Glass"), nullptr);
}

TEST_F(WorldLoad, TheWorkingLightStartsAsTheOmniLight)
{
    const CLight light = WorkingSceneLight();
    EXPECT_EQ(light.name, "Omni");
    EXPECT_EQ(light.flags, 16u);
    EXPECT_FLOAT_EQ(light.ambient[0], 100.0f / 255.0f);
    EXPECT_FLOAT_EQ(light.specular[3], 0.0f);
    EXPECT_FLOAT_EQ(light.a2, 0.000001f);
    EXPECT_FLOAT_EQ(light.coneCosine, 0.5403023f);
    EXPECT_FLOAT_EQ(light.falloff, 4.0f);
}

TEST_F(WorldLoad, MissingInvalidAndRepeatedLoadsLeaveOneOwnerPerScene)
{
    // A file that is not there gives null, while the cut one below throws; in both cases no scene
    // is registered.
    EXPECT_EQ(world.Load("none", "absent.db"), nullptr);
    EXPECT_TRUE(world.GetScenes().empty());
    EXPECT_TRUE(world.GetMaterials().empty());

    folder.Store("cut.db", SceneFile(FirstScene).substr(0, 20));
    EXPECT_THROW(world.Load("cut", "cut.db"), Tarnwel::CException);
    EXPECT_TRUE(world.GetScenes().empty());

    CWorldScene* first = world.Load("room", "first.db");
    // The name is already taken, so the scene loaded first is returned and second.db does not
    // replace it. The scene's own name field still reads first.db, while "room" is the key it is
    // found by.
    EXPECT_EQ(world.Load("room", "second.db"), first);
    EXPECT_EQ(world.GetScenes().size(), 1u);
    EXPECT_EQ(world.FindScene("room")->name, "first.db");

    EXPECT_EQ(world.RemoveScene("elsewhere"), nullptr);
    EXPECT_EQ(world.GetScenes().size(), 1u);
    // Ownership passes to the caller with the object itself, at the same address. The local
    // pointer destroys it at the end of the test body, before TearDown destroys the world.
    const std::unique_ptr<CWorldScene> taken = world.RemoveScene("room");
    EXPECT_EQ(taken.get(), first);
    EXPECT_EQ(world.FindScene("room"), nullptr);
}

TEST_F(WorldLoad, TexturesTakeTheFormatOfTheirRoadOrBecomeTheCheckerboard)
{
    folder.Store("tga/alpha.tga", TgaFile(2, 2, 32, 0x80336699));
    // A 24 bit picture of 4 by 4 needs 48 bytes of pixels after the 18 byte TGA header; 30 bytes
    // leave room for 12, one row.
    folder.Store("tga/cut.tga", TgaFile(4, 4, 24, 0xff336699).substr(0, 30));
    folder.root.Write("outside.tga", TgaFile(2, 2, 24, 0xff336699));
    CImageBuffer frame(8, 8, PF_X8R8G8B8, 0, 1);
    folder.link.screenSurface = &frame;
    struct Case {
        const char* name;
        bool hardware;
        DWORD format;
        DWORD width;
    };
    // The width tells the outcomes apart: 4 or 2 is the picture from the file, 32 the
    // checkerboard. On the hardware road a picture gets X8R8G8B8, or A8R8G8B8 if it has alpha, but
    // the checkerboard is R5G6B5 on both roads.
    const Case cases[] = {
        {"stone.tga", false, PF_R5G6B5, 4},
        {"stone.tga", true, PF_X8R8G8B8, 4},
        {"alpha.tga", true, PF_A8R8G8B8, 2},
        {"alpha.tga", false, PF_R5G6B5, 2},
        // The checkerboard in the core's texture format, "r5g6b5" here.
        {"absent.tga", false, PF_R5G6B5, 32},
        {"cut.tga", true, PF_R5G6B5, 32},
        {"..\\..\\..\\..\\outside.tga", false, PF_R5G6B5, 32},
        {"", true, PF_R5G6B5, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " hardware " << c.hardware);
        folder.link.hardwareRendering = c.hardware;
        Tarnwel::CDirectDrawSurface surface;
        world.LoadTexture(c.name, surface);
        EXPECT_EQ(surface.format, c.format);
        EXPECT_EQ(surface.width, c.width);
    }
    EXPECT_EQ(Occurrences(Log(), "Missing"), 0u);
}

TEST_F(WorldLoad, ADisplayResetReloadsTheTexturesInTheNewRoadsFormat)
{
    ASSERT_NE(world.Load("first", "first.db"), nullptr);
    CWorldTexture& stone = world.GetTextures().at("stone.tga");
    EXPECT_EQ(stone.surface.format, DWORD(PF_R5G6B5));

    // The surfaces go but the texture record stays in the map, so the materials' pointers to it
    // hold across the reset.
    world.ReleaseSurfaces();
    EXPECT_EQ(stone.surface.GetTexture(), nullptr);
    EXPECT_EQ(stone.surface.GetSurface(), nullptr);
    // The road is changed between release and restore; the picture is then made again as X8R8G8B8
    // in place of R5G6B5, still 4 wide.
    CImageBuffer frame(8, 8, PF_X8R8G8B8, 0, 1);
    folder.link.screenSurface = &frame;
    folder.link.hardwareRendering = true;
    world.RestoreSurfaces();
    EXPECT_EQ(stone.surface.format, DWORD(PF_X8R8G8B8));
    EXPECT_EQ(stone.surface.width, 4u);
    EXPECT_EQ(&world.GetTextures().at("stone.tga"), &stone);
}

TEST_F(WorldLoad, AFrameOfTheSceneRunsItsMeshNodesThroughTheActiveContext)
{
    CWorldScene* scene = world.Load("first", "first.db");
    ASSERT_NE(scene, nullptr);
    // Room has a mesh, so it is found among the mesh nodes and not among the transform nodes.
    // Upper and lower case count as different.
    EXPECT_EQ(scene->FindMeshNode("Room"), &scene->renderTree.nodes.front());
    EXPECT_EQ(scene->FindMeshNode("room"), nullptr);
    EXPECT_EQ(scene->FindTransformNode("Room"), nullptr);

    for (const bool hardware : {false, true}) {
        SCOPED_TRACE(hardware);
        folder.link.hardwareRendering = hardware;
        CWorldRenderContext& active = hardware ? world.GetHardwareContext() : world.GetSoftwareContext();
        CWorldRenderContext& idle = hardware ? world.GetSoftwareContext() : world.GetHardwareContext();
        // Remembered and not assumed to be zero: in the second round the idle context is the
        // software one, which already counted 3 meshes in the first.
        const std::uint32_t idleMeshes = idle.meshesProcessed;
        EXPECT_EQ(&world.GetActiveContext(), &active);
        scene->SubmitLights();
        ASSERT_EQ(active.lights.size(), 2u);
        // The context holds pointers to the scene's own lights, so they have to be cleared before
        // the scene goes.
        EXPECT_EQ(active.lights[1], &scene->lights[1]);
        scene->RenderItems(0);
        EXPECT_EQ(active.meshesProcessed, 2u); // Room and Top, both with a mesh
        // An unknown name draws nothing: the count goes from 2 to 3 by Top alone.
        scene->RenderNodeByName("Nothing", 0);
        scene->RenderNodeByName("Top", 1);
        EXPECT_EQ(active.meshesProcessed, 3u);
        EXPECT_EQ(idle.meshesProcessed, idleMeshes);
        world.ClearLights();
        EXPECT_TRUE(active.lights.empty());
    }
    EXPECT_EQ(world.GetRenderTarget(), folder.link.screenSurface);
    // The target follows the flag at the time of the call: the screen's surface on the hardware
    // road, the world's own image on the software road.
    folder.link.hardwareRendering = false;
    EXPECT_EQ(world.GetRenderTarget(), &world.GetTargetImage());
    EXPECT_EQ(&world.GetCore(0), &CDisplayLink::Get());
}
