// The 3D world on the road from the data files to the screen, headless: the core starts in
// manifest mode over an archive that holds the decor's ".db" scene and a sprite character's
// animation scene (written by dbpack), with a level of a panorama and two characters; the
// decor takes its frames and cameras from its scene, one character its place from the
// decor's frame and the other from its key track, which brings it in front of the first;
// a display reset lets the world's colour image go and makes it again; shutdown ends the
// world.

#include "bfpack/BigFileWriter.h"
#include "core/world/Decor.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "levelpack/SpwRecordWriter.h"
#include "levelpack/WarpRecordWriter.h"
#include "sprconv/SpriteWriter.h"
#include "world3d/3DWorld.h"

#include "ItemEndToEndFolder.h"
#include "core/FrameScene.h"
#include "PanoramaFixture.h"
#include "support/BackBufferPixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

constexpr int FaceSide = 512;
constexpr int GuardFrames = 10;
constexpr std::uint32_t MageColor = 0xFF4080C0;
constexpr std::uint32_t GuardColor = 0xFFC08040;

// The decor's scene: the mage's frame 1000 ahead, a turned and scaled door, a camera for
// the landing and one for the stairs.
const char* const RoomScene = "node mae \"\" \"\" \"\" 0 0 0 1000 0 0 0 1 1\n"
                              "node door \"\" \"\" \"\" 0 -300 20 5000 0 0.6 0 0.8 2.5\n"
                              "camera Landing 0 0 0 0 0 0 1 1.2 1 100\n"
                              "camera Stairs 10 20 30 0 0.6 0 0.8 0.9 5 9000\n";
// The guard's scene: his walk from 3000 ahead, beyond the mage, to 200 ahead, in front of
// him, over frames 0 to 7; a second animation later in name order that nothing takes.
const char* const GuardScene = "anim Approach 7\n"
                               "pos 0 0 0 3000\n"
                               "pos 7 70 0 200\n"
                               "anim Zigzag 7\n"
                               "pos 0 5 5 5\n";

const char* const PanoScript = "PANO = {}\n"
                               "Events = Events or {}\n"
                               "function PANO.Initialize() end\n"
                               "function PANO.UnInitialize() end\n"
                               "function PANO.SpriteNotify(sprite, a, b)\n"
                               "  table.insert(Events, 'SPRITE ' .. sprite .. ' ' .. a .. b)\n"
                               "end\n";

std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A character of frameCount frames, each a square of its colour over the middle of the
// front face, where the camera looks.
std::string SquareWorld(std::uint32_t color, int frameCount)
{
    const int side = 64;
    std::vector<SprConv::WorldFrame> frames(static_cast<std::size_t>(frameCount));
    for (SprConv::WorldFrame& frame : frames) {
        const SprConv::Picture square{side, side, std::vector<std::uint32_t>(side * side, color)};
        frame.faces[0] = SprConv::FacePart{square, FaceSide / 2 - side / 2, FaceSide / 2 - side / 2};
    }
    return Bytes(SprConv::BuildWorld(FaceSide, frames));
}

LevelPack::Item WarpRecord()
{
    LevelPack::Item item{"pano", "CWarpItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteWarpRecordBody(out, "pano", "Warp\\e0zz0000.tga");
    return item;
}

// An interactive character looping through its frames.
LevelPack::Item CharacterRecord(const char* name, const char* file, int frameCount)
{
    LevelPack::SpwAnimEntry loop;
    loop.name = "Loop";
    loop.hasLoop = true;
    loop.isDefault = true;
    loop.frames = {0, 0, 0, frameCount - 1, -1, 0, 0};
    LevelPack::Item item{name, "CSpwItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteSpwRecordBody(out, {name, file, true, 2, {loop}, "Loop"});
    return item;
}

// The guard's place at a frame, by hand: the line from (0, 0, 3000) at 0 to (70, 0, 200)
// at 7, held after it.
C3DVector GuardPlaceAt(int frame)
{
    const float u = float(std::min(frame, 7)) * (1.0f / 7.0f);
    return {70.0f * u, 0.0f, 3000.0f + (200.0f - 3000.0f) * u};
}

class WorldEndToEndTest : public testing::Test, public ItemEndToEndFolder {
protected:
    WorldEndToEndTest() { UsePanoramasAndSprites(); }
    ~WorldEndToEndTest() override { CWarpItem::ReleaseFaces(); }

    // A member of the archive, listed in the manifest.
    void Pack(const std::string& name, const std::string& bytes)
    {
        m_archive.AddFile(name, bytes, CBigFileWriter::Storage::Compressed);
        m_manifest += "AddFile(\"" + name + "\",0,1)\n";
    }
    // A loose file of the installed data, listed in the manifest on the hard disc.
    void Keep(std::string name, const std::string& bytes)
    {
        m_manifest += "AddFile(\"" + name + "\",255,0)\n";
        std::replace(name.begin(), name.end(), '\\', '/');
        root.Write("Install/CMN/CMN/" + name, bytes);
    }

    void SetUp() override
    {
        Set("bUseHardware", "0");
        Set("bUse32BitsScreen", "1");
        const std::vector<std::uint8_t> texts = WriteStringTable({{1, "Bonjour", ""}});
        Keep("Txt\\Fendral.bin", Bytes(texts));
        Keep("Scp\\Global.scp", GlobalScriptText);
        Keep("Scp\\Interface.scp", RecordingScript("INTERFACE"));
        Keep("Scp\\Pano.scp", PanoScript);
        for (int k = 0; k < 6; ++k)
            Keep(std::string("Warp\\e0") + FaceCodes[k] + "0000.tga",
                 FlatTga(FaceSide, FaceSide, FaceColors[std::size_t(k)]));
        Keep("Spw\\mage.spw", SquareWorld(MageColor, 1));
        Keep("Spw\\guard.spw", SquareWorld(GuardColor, GuardFrames));
        const std::string room = DescribedDbFile(RoomScene);
        const std::string guardRoom = DescribedDbFile(GuardScene);
        ASSERT_FALSE(room.empty());
        ASSERT_FALSE(guardRoom.empty());
        Pack("db\\room.db", room);
        Pack("db\\gurroom.db", guardRoom);
        const std::string& cellar = room;
        Pack("db\\cellar.db", cellar.substr(0, cellar.size() / 2));
        // The mage ("mae") has a frame in the room, the guard ("gur", "gurd") none.
        const LevelPack::Level level{
            "Manor",
            {{"Room",
              {{CScene::TypeWarp,
                "Landing",
                "Scp\\Pano.scp",
                1.0f,
                {WarpRecord(), CharacterRecord("mage", "Spw\\mage.spw", 1),
                 CharacterRecord("guard", "Spw\\guard.spw", GuardFrames)},
                {}}},
              {},
              "room"},
             {"Cellar", {{CScene::TypeWarp, "Vault", "Scp\\Pano.scp", 1.0f, {WarpRecord()}, {}}}, {}, "cellar"}}};
        Keep("Lvl\\manor.lvl", Bytes(LevelPack::WriteLevel(level)));

        root.Write("Install/cd1/cmn_cmn.bf", "");
        ASSERT_TRUE(m_archive.Save(root.Path() + "/Install/cd1/cmn_cmn.bf"));
        root.Write("Install/CMN/CMN/INS/Install.ins",
                   "SetGameVersion(1.0.0)\nAddBigFile(\"cmn_cmn.bf\",0,1)\n" + m_manifest);
        Set("DEVMODE", "0");
        Set("PATH", (root.Path() + "/Install").c_str(), "INSTALL");
        // The core reads the mode when it is made: a new one in manifest mode.
        frameCore = new FrameCore(ProgramFolder());
        frameCore->developerMode = false;
        core = frameCore;
        CCore::SetInstance(frameCore);

        ASSERT_NO_FATAL_FAILURE(StartCore({}));
        frameCore->PostLoadLevel("Lvl\\manor.lvl");
        frameCore->PostSetCurLevel("Manor", "Room", "Landing", "");
        MoveMouseTo(320, 100);
        Pass();
        Pass();
        ASSERT_STREQ(frameCore->GetCurSceneName(), "Landing") << Log();
    }

    CSpwItem* Character(const char* name) const
    {
        CScene* scene = frameCore->GetCurScenePtr();
        return scene ? dynamic_cast<CSpwItem*>(scene->FindItem(name)) : nullptr;
    }
    // Passes until the guard shows that frame; false when it never comes.
    bool PassUntilGuardFrame(int frame)
    {
        for (int i = 0; i < 4 * GuardFrames * 4; ++i) {
            if (Character("guard")->GetCurrentAnim()->frame == frame)
                return true;
            Pass();
        }
        return false;
    }
    Strings Events() { return TakeScriptEvents(frameCore->GetScriptManager()); }

private:
    CBigFileWriter m_archive;
    std::string m_manifest;
};

void ExpectPlace(const C3DVector& at, const C3DVector& expected)
{
    EXPECT_NEAR(at.x, expected.x, 1e-3f);
    EXPECT_NEAR(at.y, expected.y, 1e-3f);
    EXPECT_NEAR(at.z, expected.z, 1e-2f);
}

TEST_F(WorldEndToEndTest, TheDecorsFramesAndCamerasAreThoseOfItsDbScene)
{
    CDecor* room = frameCore->GetCurDecorPtr();
    ASSERT_NE(room, nullptr);
    CTransform door;
    ASSERT_TRUE(room->FindFrameTransform("door", door));
    EXPECT_EQ(door.GetPosition(CTransform::Root), C3DVector(-300, 20, 5000));
    EXPECT_EQ(door.GetRotation(CTransform::Root), CQuaternion(0, 0.6f, 0, 0.8f));
    EXPECT_EQ(door.GetScale(CTransform::Root), 2.5f);
    EXPECT_EQ(room->GetFrames().size(), 2u);
    ASSERT_EQ(room->GetCameras().size(), 2u);
    CCamera* stairs = room->FindCamera("Stairs");
    ASSERT_EQ(stairs, &room->GetCameras()[1]);
    EXPECT_EQ(stairs->GetTransform().GetPosition(CTransform::Root), C3DVector(10, 20, 30));
    EXPECT_EQ(stairs->GetTransform().GetRotation(CTransform::Root), CQuaternion(0, 0.6f, 0, 0.8f));
    EXPECT_FLOAT_EQ(stairs->GetFieldOfView(), 0.9f);
    EXPECT_EQ(stairs->GetNear(), 50.0f);
    EXPECT_EQ(stairs->GetFar(), 50000.0f);
    // The scene's own camera is its 3D frame.
    EXPECT_EQ(frameCore->GetCurScenePtr()->GetFrame(), room->FindCamera("Landing"));

    // The cut scene of the other decor gave its line once, and the level loaded and draws.
    const std::string log = Log();
    const std::string line = "Erreur( CDecor \\ LoadFrames ) : probleme de chargement de db !\n";
    const std::size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("Erreur( CSpwItem"), std::string::npos) << log;
    Pass();
    const DWORD middle = BackBufferPixel(320, 240) & 0xFFFFFF;
    EXPECT_TRUE(middle == (MageColor & 0xFFFFFF) || middle == (GuardColor & 0xFFFFFF)) << std::hex << middle;
}

TEST_F(WorldEndToEndTest, TheGuardWalksHisKeyTrackInFrontOfTheMageAndTakesTheHover)
{
    CSpwItem* mage = Character("mage");
    CSpwItem* guard = Character("guard");
    ASSERT_NE(mage, nullptr);
    ASSERT_NE(guard, nullptr);
    EXPECT_TRUE(mage->GetKeyTrack().IsEmpty());
    EXPECT_EQ(mage->GetPosition(), C3DVector(0, 0, 1000));
    EXPECT_EQ(guard->GetKeyTrack().name, "Approach");

    // At frame 0 the guard stands beyond the mage: the mage, nearer, takes the hover.
    ASSERT_TRUE(PassUntilGuardFrame(0));
    ExpectPlace(guard->GetPosition(), GuardPlaceAt(0));
    Events();
    MoveMouseTo(320, 240);
    Pass();
    EXPECT_EQ(Events(), Strings{"SPRITE mage 10"});
    MoveMouseTo(320, 100);
    Pass();
    EXPECT_EQ(Events(), Strings{"SPRITE mage 00"});

    // At frame 7 his track has brought him in front.
    ASSERT_TRUE(PassUntilGuardFrame(7));
    ExpectPlace(guard->GetPosition(), GuardPlaceAt(7));
    MoveMouseTo(320, 240);
    Pass();
    EXPECT_EQ(Events(), Strings{"SPRITE guard 10"});

    // Past the end of his track the pose holds.
    ASSERT_TRUE(PassUntilGuardFrame(9));
    ExpectPlace(guard->GetPosition(), GuardPlaceAt(9));
    EXPECT_EQ(mage->GetPosition(), C3DVector(0, 0, 1000));
}

TEST_F(WorldEndToEndTest, ADisplayResetMakesTheColourImageAgainAndShutdownEndsTheWorld)
{
    C3DWorld* world = frameCore->Get3DWorld();
    ASSERT_NE(world, nullptr);
    const CImageBuffer& target = world->GetTargetImage();
    const CImageBuffer& colour = world->GetColorImage();
    const DWORD width = target.width;
    const DWORD height = target.height;
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);

    frameCore->PostResetDisplay();
    Pass();
    EXPECT_EQ(target.width, width);
    EXPECT_EQ(target.height, height);
    EXPECT_EQ(target.format, unsigned(PF_UNKNOWN));
    EXPECT_EQ(target.levels, 1u);
    EXPECT_FALSE(colour.IsEmpty());
    EXPECT_EQ(colour.width, 640u);
    EXPECT_EQ(colour.format, unsigned(PF_R5G6B5));
    // The level goes on through the reset.
    Pass();
    EXPECT_STREQ(frameCore->GetCurSceneName(), "Landing");

    frameCore->Destroy();
    EXPECT_EQ(frameCore->Get3DWorld(), nullptr);
}

} // namespace
