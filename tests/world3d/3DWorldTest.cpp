// The 3D world: ".db" scenes read by name through the core's file manager, and its two
// images across start-up, a display reset and shutdown.

#include "world3d/3DWorld.h"

#include "display/surface/Surface.h"
#include "foundation/Exception.h"
#include "WorldFolder.h"
#include "world3d/db/DbScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Makes a scene of one node whose name tells the test which of the stored files was read. The
// bytes go into a string because that is what the folder's Store takes.
std::string SceneBytes(const char* nodeName)
{
    CDbScene scene;
    scene.hierarchy[nodeName].name = nodeName;
    const std::vector<std::uint8_t> bytes = SaveDbFile(scene);
    return std::string(bytes.begin(), bytes.end());
}

TEST(C3DWorldTest, LoadDbReadsTheFolderedNameFirstThenThePlainNameAndTellsOfNeither)
{
    struct Case {
        const char* what;
        std::function<void(WorldFolder&)> store;
        const char* name;
        bool loaded;
        // Null where the load throws, since that case ends before the node is compared.
        const char* node; // the node the scene then holds
        bool throws = false;
    };
    // For "room" the first name tried is "db/room.db" and the second "room" itself. The name with
    // a folder and an extension is found as it stands, its backslash matching the stored slash.
    const Case cases[] = {
        {"both names",
         [](WorldFolder& f) {
             f.Store("db/room.db", SceneBytes("Foldered"));
             f.Store("room", SceneBytes("Plain"));
         },
         "room", true, "Foldered"},
        {"only the plain name, with a folder and an extension",
         [](WorldFolder& f) { f.Store("scenes/room.db", SceneBytes("Plain")); }, "scenes\\room.db", true, "Plain"},
        {"neither: the scene as it was", [](WorldFolder&) {}, "room", false, "Before"},
        // The first name opened: its unreadable bytes end the load, the plain name unread.
        {"a cut first file",
         [](WorldFolder& f) {
             f.Store("db/room.db", SceneBytes("Foldered").substr(0, 12));
             f.Store("room", SceneBytes("Plain"));
         },
         "room", false, nullptr, true},
        // Where the climbing name would land, a file waits in vain.
        {"a name leaving the data folder", [](WorldFolder& f) { f.root.Write("outside.db", SceneBytes("Outside")); },
         "..\\..\\..\\outside.db", false, "Before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so no file stored by an earlier one can be found.
        WorldFolder folder;
        c.store(folder);
        const C3DWorld world;
        CDbScene scene;
        // This node must survive a load that finds nothing and be gone after a successful one,
        // which is why a single node is expected in both cases.
        scene.hierarchy["Before"].name = "Before";
        if (c.throws) {
            EXPECT_THROW(world.LoadDb(c.name, scene), Tarnwel::CException);
            // What an interrupted load leaves in the scene is not tested.
            continue;
        }
        EXPECT_EQ(world.LoadDb(c.name, scene), c.loaded);
        ASSERT_EQ(scene.hierarchy.size(), 1u);
        EXPECT_EQ(scene.hierarchy.begin()->first, c.node);
    }
}

TEST(C3DWorldTest, TheColourImageGoesAroundADisplayResetAtTheSizeOfTheMoment)
{
    LinkDouble link;
    Tarnwel::CSurface frame(640, 480, 27, 0, 0, 1);
    // The world takes its image sizes from this surface, which has to be set before Initialize.
    link.screenSurface = &frame;
    C3DWorld world;
    EXPECT_TRUE(world.GetTargetImage().IsEmpty());
    EXPECT_TRUE(world.GetColorImage().IsEmpty());

    world.Initialize();
    // The references are kept through release and restore, so the later checks read the world's
    // own images and not copies.
    const CImageBuffer& target = world.GetTargetImage();
    const CImageBuffer& colour = world.GetColorImage();
    EXPECT_EQ(target.width, 640u);
    EXPECT_EQ(target.height, 480u);
    EXPECT_EQ(target.format, unsigned(PF_UNKNOWN));
    EXPECT_EQ(target.levels, 1u);
    EXPECT_EQ(colour.width, 640u);
    EXPECT_EQ(colour.height, 480u);
    EXPECT_EQ(colour.format, unsigned(PF_R5G6B5));
    EXPECT_EQ(colour.levels, 1u);
    EXPECT_FALSE(colour.IsEmpty());

    world.ReleaseSurfaces();
    EXPECT_TRUE(colour.IsEmpty());
    EXPECT_EQ(target.width, 640u); // untouched

    // The display came back at another size.
    Tarnwel::CSurface larger(800, 600, 27, 0, 0, 1);
    link.screenSurface = &larger;
    // Only the colour image is made again, at the size read now; the target image keeps its 640
    // until Destroy.
    world.RestoreSurfaces();
    EXPECT_FALSE(colour.IsEmpty());
    EXPECT_EQ(colour.width, 800u);
    EXPECT_EQ(colour.height, 600u);
    EXPECT_EQ(colour.format, unsigned(PF_R5G6B5));
    EXPECT_EQ(target.width, 640u);

    // Unlike ReleaseSurfaces, this empties both images.
    world.Destroy();
    EXPECT_TRUE(colour.IsEmpty());
    EXPECT_TRUE(target.IsEmpty());
}

} // namespace
