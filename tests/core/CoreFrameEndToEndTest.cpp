// The road from a level file to a drawn, clickable scene, headless: the core started over a
// data folder, the level posted, and scheduler passes running the window task and the frame
// task; SDL events for the mouse, the device's call log and its back buffer read back.

#include "FrameScene.h"
#include "SchedulerFrameFolder.h"

#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "display/device/Direct3DWindow.h"
#include "display/surface/ClipRect.h"
#include "foundation/Task.h"
#include "support/BackBufferPixel.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A scene item that paints a filled rectangle (pixels) of its colour with the core.
class PaintedRect : public CItem {
public:
    PaintedRect(std::uint32_t colour, const CClipRect& rect) : CItem(ItemTga), m_colour(colour), m_rect(rect) {}
    void OnPaint() override { CCore::GetInstance()->DrawRect(nullptr, m_rect, m_colour); }

private:
    std::uint32_t m_colour;
    CClipRect m_rect;
};

struct PaintedRectLoad {
    std::uint32_t colour = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

bool LoadPaintedRect(ByteReader& file, void** loadRecord)
{
    ByteReader in(file.Bytes(20));
    if (file.Failed())
        return false;
    auto* load = new PaintedRectLoad;
    load->colour = in.U32();
    load->left = in.I32();
    load->top = in.I32();
    load->right = in.I32();
    load->bottom = in.I32();
    *loadRecord = load;
    return true;
}

CItem* CreatePaintedRect(void* loadRecord, CScene*)
{
    const auto& load = *static_cast<PaintedRectLoad*>(loadRecord);
    auto* item = new PaintedRect(load.colour, CClipRect(load.left, load.top, load.right, load.bottom));
    item->Init("Rect", 0, 0, 1, 1);
    return item;
}

void DestroyPaintedRect(void* loadRecord, CScene*) { delete static_cast<PaintedRectLoad*>(loadRecord); }

LevelPack::Item PaintedRectRecord(std::uint32_t colour, std::int32_t left, std::int32_t top, std::int32_t right,
                                  std::int32_t bottom)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.U32(colour);
    out.I32(left);
    out.I32(top);
    out.I32(right);
    out.I32(bottom);
    return {"Rect", "CPaintedRect", bytes};
}

// The scene's script hears the mouse events first and keeps them, as the interface's does.
const char* const RoomScript = "ROOM = {}\n"
                               "Events = Events or {}\n"
                               "function ROOM.Initialize() end\n"
                               "function ROOM.UnInitialize() end\n"
                               "function ROOM.Update(t) return 1 end\n"
                               "function ROOM.WidgetNotify(area, event, item, parameter)\n"
                               "  table.insert(Events, 'ROOM ' .. area .. '|' .. event .. '|' .. item .. '|' .. "
                               "parameter)\n"
                               "end\n";

class CoreFrameEndToEndTest : public testing::Test, public SchedulerFrameFolder {
protected:
    CoreFrameEndToEndTest()
    {
        static const bool registered = CItem::AddLoader("CPaintedRect", LoadPaintedRect, CreatePaintedRect,
                                                        DestroyPaintedRect, sizeof(PaintedRectLoad));
        (void)registered;
    }

    void SetUp() override
    {
        Store("Scp\\Interface.scp", RecordingScript("INTERFACE"));
        Store("Scp\\Room.scp", RoomScript);
        const LevelPack::Level level{"Manor",
                                     {{"Hall",
                                       {{CScene::TypeFixedView,
                                         "Door",
                                         "Scp\\Room.scp",
                                         1.0f,
                                         {PaintedRectRecord(0xFF00FF00, 100, 100, 200, 150)},
                                         {}}},
                                       {},
                                       "Hall"}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        Store("Lvl\\manor.lvl", std::string(bytes.begin(), bytes.end()));
        // The decor's 3D data: a scene of no records.
        Store("db\\Hall.db", DescribedDbFile(""));

        ui = new CInterface(640, 480);
        CCoreCreateInfo info = MakeInfo(ui);
        ASSERT_TRUE(frameCore->Create(&info)) << Log();
        auto* area = new CLayoutArea("A", 0.5f, 0.5f, 0.25f, 0.25f, 0, CLayoutArea::NoText, true, false);
        auto* item = new CItem(ItemText);
        item->Init("ItemA", 0.0f, 0.0f, 0.1f, 0.1f);
        area->SetItem(item);
        ui->GetRoot()->AddChild(area, false);
        DeviceLog().Clear();
        DeviceLog().SetRecording(true);
        TakeCalls();
    }

    // One scheduler pass; whether its frame was presented.
    bool PassPresented()
    {
        const Strings calls = Pass();
        return std::find(calls.begin(), calls.end(), "Present") != calls.end();
    }

    Strings Events() { return TakeScriptEvents(frameCore->GetScriptManager()); }

    CInterface* ui = nullptr;
};

TEST_F(CoreFrameEndToEndTest, ALevelFileBecomesADrawnClickableScene)
{
    ASSERT_TRUE(frameCore->GetFrameTask().IsQueued());
    frameCore->PostLoadLevel("Lvl\\manor.lvl");
    frameCore->PostSetCurLevel("Manor", "Hall", "Door", "");

    // The first frame serves the queue and applies the scene change, unpresented.
    EXPECT_FALSE(PassPresented());
    EXPECT_EQ(Only(TakeCalls(), {"OnEndFrame"}), Strings{"OnEndFrame 0"});
    ASSERT_NE(frameCore->GetCurScenePtr(), nullptr) << Log();
    EXPECT_STREQ(frameCore->GetCurSceneName(), "Door");

    // The next draws the scene and presents it.
    EXPECT_TRUE(PassPresented());
    EXPECT_EQ(Only(TakeCalls(), {"OnEndFrame"}), Strings{"OnEndFrame 1"});
    EXPECT_EQ(BackBufferPixel(150, 120) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(BackBufferPixel(50, 50) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(BackBufferPixel(250, 120) & 0xFFFFFF, 0x00FF00u);

    // The mouse read by the window task of a pass reaches the scripts in that pass's frame.
    Events();
    MoveMouseTo(400, 300);
    SetLeftButton(true);
    EXPECT_TRUE(PassPresented());
    const Strings events = Events();
    const Strings expected = {"ROOM Root|Leave||0",        "INTERFACE Root|Leave||0", "ROOM A|Enter|ItemA|0",
                              "INTERFACE A|Enter|ItemA|0", "ROOM A|Clic|ItemA|1",     "INTERFACE A|Clic|ItemA|1"};
    EXPECT_EQ(events, expected);
    TakeCalls();

    // Skipped flips: three frames drawn but not presented.
    frameCore->SkipFlips(3);
    for (bool presented : {false, false, false, true}) {
        EXPECT_EQ(PassPresented(), presented);
        EXPECT_EQ(Only(TakeCalls(), {"OnEndFrame"}), Strings{"OnEndFrame 1"});
    }

    // A video makes the following frames its own until it ends.
    g_video.frames = 3;
    frameCore->StartVideo("intro.avi", -1, -1, -1, -1, "");
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(PassPresented());
        EXPECT_EQ(Only(TakeCalls(), {"Video::OnPaint", "UpdateFrame"}), Strings{"Video::OnPaint"});
    }
    // No movie left: the stop is posted, then served.
    EXPECT_FALSE(PassPresented());
    EXPECT_TRUE(PassPresented());
    EXPECT_EQ(Only(TakeCalls(), {"Video::Stop", "UpdateFrame"}), (Strings{"Video::Stop", "UpdateFrame"}));
    EXPECT_EQ(frameCore->GetVideoItem(), nullptr);

    const std::string log = Log();
    EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
}

} // namespace
