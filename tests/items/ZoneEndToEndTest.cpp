// The road from a level file to the first real click, headless: a level of two panorama
// scenes written by the level writer, the core started over it, scheduler passes running the
// window task and the frame task, the mouse fed as SDL events; the panorama turns at the screen
// edge, a zone reports the mouse entering it and its click changes the scene.

#include "app/PanoramaServices.h"
#include "app/ZoneServices.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "levelpack/WarpRecordWriter.h"
#include "levelpack/ZoneRecordWriter.h"

#include "ItemEndToEndFolder.h"
#include "PanoramaFixture.h"
#include "foundation/Task.h"
#include "support/BackBufferPixel.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The panorama scenes' script: the zone's notifications noted, a click always accepted.
const char* const PanoScript = "PANO = {}\n"
                               "Events = Events or {}\n"
                               "function PANO.Initialize() end\n"
                               "function PANO.UnInitialize() end\n"
                               "function PANO.ZoneClicNotify(zone, a, b)\n"
                               "  table.insert(Events, 'ZONE ' .. zone .. ' ' .. a .. b)\n"
                               "  return 1\n"
                               "end\n";

// A face in vertical stripes of its colour and black, eight pixels wide, so that a turn shows.
std::string StripedTga(int side, FaceColor color)
{
    std::string file = FlatTga(side, side, color);
    const std::size_t head = file.size() - std::size_t(side) * std::size_t(side) * 3;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if ((x / 8) % 2 == 1)
                for (int c = 0; c < 3; ++c)
                    file[head + (std::size_t(y) * std::size_t(side) + std::size_t(x)) * 3 + std::size_t(c)] = 0;
    return file;
}

LevelPack::Item WarpRecord()
{
    LevelPack::Item item{"pano", "CWarpItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteWarpRecordBody(out, "pano", "Warp\\e0zz0000.tga");
    return item;
}

// A door straight ahead, 11 degrees either way; its click goes to the decor's second scene.
LevelPack::Item ZoneRecord()
{
    LevelPack::ZoneRecord zone{"door",
                               {-1000, -1000, 5000, 1000, -1000, 5000, 1000, 1000, 5000, -1000, 1000, 5000},
                               {"Hall", "Stairs", "", "", ""}};
    LevelPack::Item item{"door", "CZoneItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteZoneRecordBody(out, zone);
    return item;
}

class ZoneEndToEndTest : public testing::Test, public ItemEndToEndFolder {
protected:
    ZoneEndToEndTest()
    {
        CCoreServices& services = CCoreServices::Get();
        RegisterPanoramaServices(services);
        RegisterZoneServices(services);
        SkipRegisteredLoader(services, "CWarpItem", CCoreServices::WarpLoader);
        SkipRegisteredLoader(services, "CZoneItem", CCoreServices::ZoneLoader);
    }
    ~ZoneEndToEndTest() override { CWarpItem::ReleaseFaces(); }

    void SetUp() override
    {
        Store("Scp\\Interface.scp", RecordingScript("INTERFACE"));
        Store("Scp\\Pano.scp", PanoScript);
        for (int k = 0; k < 6; ++k)
            Store(std::string("Warp\\e0") + FaceCodes[k] + "0000.tga", StripedTga(64, FaceColors[std::size_t(k)]));
        const LevelPack::Level level{
            "Manor",
            {{"Hall",
              {{CScene::TypeWarp, "Landing", "Scp\\Pano.scp", 1.0f, {WarpRecord(), ZoneRecord()}, {}},
               {CScene::TypeWarp, "Stairs", "Scp\\Pano.scp", 1.0f, {WarpRecord()}, {}}},
              {},
              "Hall.db"}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        Store("Lvl\\manor.lvl", std::string(bytes.begin(), bytes.end()));

        // The cursors the panorama and the zone ask for.
        ASSERT_NO_FATAL_FAILURE(StartCore({7, 8, 9}));
        DeviceLog().Clear();
        DeviceLog().SetRecording(true);
        TakeCalls();
    }

    // The middle row of the back buffer.
    static std::vector<DWORD> MiddleRow()
    {
        std::vector<DWORD> row;
        for (int x = 0; x < 640; x += 4)
            row.push_back(BackBufferPixel(x, 240) & 0xFFFFFF);
        return row;
    }
    Strings Events() { return TakeScriptEvents(frameCore->GetScriptManager()); }
};

TEST_F(ZoneEndToEndTest, TheEdgeTurnsTheViewAndAZoneClickChangesTheScene)
{
    frameCore->PostLoadLevel("Lvl\\manor.lvl");
    frameCore->PostSetCurLevel("Manor", "Hall", "Landing", "");
    MoveMouseTo(320, 240);
    Pass();
    Pass();
    ASSERT_NE(frameCore->GetCurScenePtr(), nullptr) << Log();
    ASSERT_STREQ(frameCore->GetCurSceneName(), "Landing");
    const std::vector<DWORD> before = MiddleRow();
    EXPECT_EQ(Events(), (Strings{"INTERFACE Root|Enter||0", "ZONE door 10"})) << "the door is straight ahead";

    // Two frames at the left edge turn the view a little.
    MoveMouseTo(0, 240);
    Pass();
    Pass();
    Pass();
    EXPECT_NE(MiddleRow(), before) << "the view has turned";
    Strings cursors = Cursors(TakeCalls());
    ASSERT_FALSE(cursors.empty());
    EXPECT_EQ(cursors.back(), "Action pano SetCursor 0 7");
    EXPECT_EQ(frameCore->GetCurCursor(), 7);
    EXPECT_EQ(Events(), Strings{"ZONE door 00"}) << "the door is not at the edge";

    // Onto the door, straight ahead still.
    MoveMouseTo(320, 240);
    Pass();
    EXPECT_EQ(Events(), Strings{"ZONE door 10"});
    cursors = Cursors(TakeCalls());
    EXPECT_NE(std::find(cursors.begin(), cursors.end(), "Action door SetCursor 0 9"), cursors.end());
    EXPECT_EQ(frameCore->GetCurCursor(), 9);

    // The click is the zone's alone, and the next frame is in the other scene.
    SetLeftButton(true);
    Pass();
    // The interface, updated before the world, has seen the button; the zone consumes it.
    EXPECT_EQ(Events(), (Strings{"INTERFACE Root|Clic||1", "ZONE door 11"}));
    EXPECT_FALSE(frameCore->GetMouseButtons().left) << "no later item sees the click";
    EXPECT_TRUE(frameCore->GetPendingScene().pending);
    SetLeftButton(false);
    Pass();
    EXPECT_STREQ(frameCore->GetCurSceneName(), "Stairs");
    EXPECT_EQ(Log().find("Erreur( CZoneItem"), std::string::npos) << Log();
}

} // namespace
