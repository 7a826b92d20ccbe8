// The 3D world's own scene road over a started core, headless: scenes and their TGA textures
// read from an archive through the manifest, a world frame run by the core's post-world hook
// over a background, the back buffer read back, and the textures across a display reset.

#include "CoreFolder.h"

#include "bfpack/BigFileWriter.h"
#include "dbpack/DbDescription.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/surface/PixelFormat.h"
#include "pictures/TgaWriter.h"
#include "world3d/db/DbScene.h"
#include "world3d/unreached/WorldRenderContext.h"
#include "world3d/unreached/WorldScene.h"

#include "support/ReducedTo565.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Two materials on one texture, two lights and a camera; the box mesh is shared with the
// shelf scene loaded after it. Both meshes stand well in front of the default camera.
constexpr const char* RoomScene = R"(
mesh Box
vertex -10 -10 0
vertex 10 -10 0
vertex 0 10 0
face 0 1 2 Wood
mesh Lid
vertex -10 -10 0
vertex 10 -10 0
vertex 0 10 0
vertex 0 -20 0
face 0 1 2 Wall
face 0 3 1 Wood
node Room "" Box "" 0 0 0 100 0 0 0 1 1
node Top Room Lid "" 0 0 0 20 0 0 0 1 1
material Wood 0 FFFFFFFF 0 0 0 0 0 stone.tga
material Wall 0 FFFFFFFF 0 0 0 0 0 stone.tga
camera Eye 0 0 -10 0 0 0 1 1.0 1 1000
light Lamp 0 10 0 0 0 0 1 8 0 FFFFFFFF 0 3 7 9 0 1
light Spot 0 10 0 0 0 0 1 8 0 FFFFFFFF 0 0 -1 -1 0 1
)";

constexpr const char* ShelfScene = R"(
mesh Box
vertex -10 -10 0
vertex 10 -10 0
vertex 0 10 0
face 0 1 2 Wood
node Shelf "" Box "" 0 0 0 100 0 0 0 1 1
material Wood 0 FFFFFFFF 0 0 0 0 0 stone.tga
)";

constexpr std::uint32_t StoneColour = 0xFF336699;

std::vector<std::uint8_t> DbFile(const char* description)
{
    CDbScene scene;
    std::string error;
    EXPECT_TRUE(DbPack::ParseDescription(description, scene, error)) << error;
    return SaveDbFile(scene);
}

std::vector<std::uint8_t> StoneTga()
{
    CTgaPicture picture;
    picture.width = 4;
    picture.height = 2;
    picture.pixelDepth = 24;
    picture.pixels.assign(8, StoneColour);
    return WriteTgaFile(picture);
}

// The screen's rows, gaps at their ends left out.
std::vector<std::uint8_t> ScreenRows(Tarnwel::CSurface& screen)
{
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&screen, Tarnwel::SurfaceLockRead);
    const std::size_t bytes = GetPixelFormat(screen.format).BytesPerPixel();
    std::vector<std::uint8_t> rows;
    const auto* bits = static_cast<const std::uint8_t*>(screen.bits);
    for (DWORD y = 0; bits && y < screen.height; ++y) {
        const std::uint8_t* row = bits + std::size_t(y) * screen.pitch * bytes;
        rows.insert(rows.end(), row, row + std::size_t(screen.width) * bytes);
    }
    return rows;
}

// A background of many colours over the whole screen, so a skewed or lost row shows.
void PaintBackground(Tarnwel::CSurface& screen)
{
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&screen, Tarnwel::SurfaceLockWrite);
    const std::size_t bytes = GetPixelFormat(screen.format).BytesPerPixel();
    auto* bits = static_cast<std::uint8_t*>(screen.bits);
    for (DWORD y = 0; bits && y < screen.height; ++y)
        for (DWORD x = 0; x < screen.width; ++x) {
            const std::uint32_t value = x * 0x010307u + y * 0x070301u;
            std::memcpy(bits + (std::size_t(y) * screen.pitch + x) * bytes, &value, bytes);
        }
}

// A core whose post-world hook paints the background, then runs a frame of the room scene,
// keeping the screen as it was before the frame and after it.
class WorldSceneCore : public TestCore {
public:
    using TestCore::TestCore;

    void OnPostDrawWorld() override
    {
        Tarnwel::CSurface& screen = *GetScreenSurface();
        PaintBackground(screen);
        before = ScreenRows(screen);
        C3DWorld& world = *Get3DWorld();
        CWorldScene* room = world.FindScene("room");
        world.BeginFrame();
        room->SubmitLights();
        room->RenderItems(0);
        world.ClearLights();
        world.EndFrame();
        after = ScreenRows(screen);
    }

    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

// A core started in manifest mode over an archive holding the two scenes and the texture.
class WorldSceneFolder : public CoreFolder {
public:
    // A 16-bit back buffer needs the full screen: a window takes the desktop's 32 bits.
    WorldSceneFolder(const char* screen32, const char* hardware)
    {
        CBigFileWriter writer;
        writer.AddFile("Scp\\Global.scp", GlobalScriptText, CBigFileWriter::Storage::Compressed);
        const std::vector<std::uint8_t> texts = WriteStringTable({{1, "Bonjour", ""}});
        writer.AddFile("Txt\\Fendral.bin", texts, CBigFileWriter::Storage::Stored);
        writer.AddFile("Db\\Room.db", DbFile(RoomScene), CBigFileWriter::Storage::Compressed);
        writer.AddFile("Db\\Shelf.db", DbFile(ShelfScene), CBigFileWriter::Storage::Stored);
        writer.AddFile("Tga\\Stone.tga", StoneTga(), CBigFileWriter::Storage::Stored);
        root.Write("Install/cd1/cmn_cmn.bf", "");
        EXPECT_TRUE(writer.Save(root.Path() + "/Install/cd1/cmn_cmn.bf"));
        root.Write("Install/CMN/CMN/INS/Install.ins", "AddBigFile(\"cmn_cmn.bf\",0,1)\n"
                                                      "AddFile(\"Scp\\Global.scp\",0,1)\n"
                                                      "AddFile(\"Txt\\Fendral.bin\",0,1)\n"
                                                      "AddFile(\"Db\\Room.db\",0,1)\n"
                                                      "AddFile(\"Db\\Shelf.db\",0,1)\n"
                                                      "AddFile(\"Tga\\Stone.tga\",0,1)\n");
        Set("DEVMODE", "0");
        Set("PATH", (root.Path() + "/Install").c_str(), "INSTALL");
        Set("bUse32BitsScreen", screen32);
        Set("bFullScreen", std::string(screen32) == "0" ? "1" : "0");
        Set("bUseHardware", hardware);
        worldCore = new WorldSceneCore(ProgramFolder());
        CCore::SetInstance(worldCore);
        core = worldCore;
    }

    WorldSceneCore* worldCore = nullptr;
};

// The first texel of the world's stone texture, read through a lock.
std::uint32_t FirstTexel(Tarnwel::CDirectDrawSurface& texture)
{
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&texture, Tarnwel::SurfaceLockRead);
    std::uint32_t texel = 0;
    if (texture.bits)
        std::memcpy(&texel, texture.bits, GetPixelFormat(texture.format).BytesPerPixel());
    return texel;
}

// The frame ran the room's two nodes through the context, and the last of them, the lid, was
// seen: its batch walk stepped over both its faces.
void ExpectBothNodesWalked(C3DWorld& world, const CWorldRenderContext& context, std::uint32_t meshesBefore)
{
    EXPECT_EQ(context.meshesProcessed - meshesBefore, 2u);
    const CMesh& lid = world.GetRenderMeshes().at("Lid").mesh;
    EXPECT_EQ(context.faceIndexCursor, lid.faceIndices.data() + 3 * lid.faceCount);
}

TEST(CoreWorldSceneTest, AWorldFrameOverTheSoftwareRoadKeepsTheScreenAtItsPrecision)
{
    struct Case {
        const char* screen32;
        DWORD screenFormat;
    };
    for (const Case& c : {Case{"1", PF_X8R8G8B8}, Case{"0", PF_R5G6B5}}) {
        SCOPED_TRACE(c.screen32);
        WorldSceneFolder folder(c.screen32, "0");
        ASSERT_TRUE(folder.Create()) << folder.Log();
        WorldSceneCore& core = *folder.worldCore;
        ASSERT_FALSE(core.IsHardwareRendering());
        Tarnwel::CSurface* screen = core.GetScreenSurface();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->format, c.screenFormat);

        C3DWorld& world = *core.Get3DWorld();
        CWorldScene* room = world.Load("room", "db\\room.db");
        ASSERT_NE(room, nullptr) << folder.Log();
        ASSERT_NE(world.Load("shelf", "DB\\\\Shelf.db"), nullptr);
        // One texture read for the two materials; the box shared, the lid the room's own.
        ASSERT_EQ(world.GetTextures().size(), 1u);
        CWorldTexture& stone = world.GetTextures().begin()->second;
        EXPECT_EQ(stone.surface.format, DWORD(PF_R5G6B5));
        EXPECT_EQ(FirstTexel(stone.surface), 0x3333u);
        EXPECT_EQ(world.GetMaterials().at("Wood").texture, &stone);
        EXPECT_EQ(world.GetMaterials().at("Wall").texture, &stone);
        EXPECT_EQ(world.GetRenderMeshes().size(), 2u);
        EXPECT_EQ(room->lights.size(), 2u);
        EXPECT_EQ(room->cameras.size(), 2u);

        CWorldRenderContext& context = world.GetSoftwareContext();
        const std::uint32_t meshes = context.meshesProcessed;
        core.OnPostDrawWorld();
        ASSERT_FALSE(core.before.empty());
        if (c.screenFormat == PF_R5G6B5)
            EXPECT_EQ(core.after, core.before);
        else
            EXPECT_EQ(core.after, ReducedTo565(core.before, screen->width, screen->height));
        ExpectBothNodesWalked(world, context, meshes);
        EXPECT_FALSE(screen->IsLocked());

        // A display reset served from the queue gives the texture back in the display's format.
        core.PostResetDisplay();
        core.ServeCommands();
        EXPECT_TRUE(core.GetCommands().empty());
        EXPECT_EQ(stone.surface.format, DWORD(PF_R5G6B5));
        EXPECT_EQ(FirstTexel(stone.surface), 0x3333u);
        EXPECT_EQ(world.GetColorImage().width, screen->width);
    }
}

TEST(CoreWorldSceneTest, AWorldFrameOnTheHardwareRoadLeavesTheScreenAndEmptiesTheFirstContext)
{
    WorldSceneFolder folder("1", "1");
    ASSERT_TRUE(folder.Create()) << folder.Log();
    WorldSceneCore& core = *folder.worldCore;
    ASSERT_TRUE(core.IsHardwareRendering());
    C3DWorld& world = *core.Get3DWorld();
    ASSERT_NE(world.Load("room", "Db\\Room.db"), nullptr) << folder.Log();
    CWorldRenderContext& context = world.GetHardwareContext();
    context.deferred.assign(2, DeferredRecord{});
    const std::uint32_t meshes = context.meshesProcessed;
    core.OnPostDrawWorld();
    EXPECT_EQ(core.after, core.before);
    EXPECT_TRUE(context.deferred.empty());
    EXPECT_TRUE(context.materialCopies.empty());
    ExpectBothNodesWalked(world, context, meshes);
    EXPECT_EQ(world.GetSoftwareContext().meshesProcessed, 0u);
}

} // namespace
