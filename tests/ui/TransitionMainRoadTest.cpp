// The faders, the colour filters and the save slot on the main road, headless: a level file of
// two panorama scenes loaded and selected through the core's queue, frames stepped at a game
// clock the test sets, the transitions made by a factory as the game's, the filters drawn by
// the game's end-frame hook, and a saved game's thumbnail shown by a slot; the screen read
// back at each step, in software rendering and with Direct3D.

#include "ui/fades/ColorFilter.h"
#include "ui/widgets/SaveItem.h"
#include "ui/fades/ScreenFader.h"
#include "ui/fades/ScriptFader.h"

#include "PixelMix.h"
#include "WidgetCore.h"

#include "core/FrameScene.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "core/save/SaveManager.h"
#include "core/world/Scene.h"
#include "display/device/Direct3DWindow.h"
#include "levelpack/LevelWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr DWORD North = 0xC02010;
constexpr DWORD South = 0x1040D0;

// A scene item that covers the screen in its colour.
class ScreenFill : public CItem {
public:
    explicit ScreenFill(std::uint32_t colour) : CItem(ItemTga), m_colour(colour) {}
    void OnPaint() override { CCore::GetInstance()->DrawRect(nullptr, CClipRect(0, 0, Width, Height), m_colour); }

private:
    std::uint32_t m_colour;
};

bool LoadScreenFill(ByteReader& file, void** loadRecord)
{
    const std::uint32_t colour = file.U32();
    if (file.Failed())
        return false;
    *loadRecord = new std::uint32_t(colour);
    return true;
}

CItem* CreateScreenFill(void* loadRecord, CScene*)
{
    auto* item = new ScreenFill(*static_cast<std::uint32_t*>(loadRecord));
    item->Init("Fill", 0, 0, 1, 1);
    return item;
}

void DestroyScreenFill(void* loadRecord, CScene*) { delete static_cast<std::uint32_t*>(loadRecord); }

LevelPack::Scene Panorama(const char* name, DWORD colour)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.U32(0xFF000000 | colour);
    return {CScene::TypeWarp, name, "Scp\\Room.scp", 1.0f, {{"Fill", "CScreenFill", bytes}}, {}};
}

// The scene script counts the world's updates.
const char* const RoomScript = "ROOM = {}\nUpdates = 0\n"
                               "function ROOM.Initialize() end\nfunction ROOM.UnInitialize() end\n"
                               "function ROOM.Update(t) Updates = Updates + 1 return 1 end\n";

// The game's clock, in seconds.
double g_clock = 0;
double Clock() { return g_clock; }

// The game's core as far as these objects go: its factory makes the transitions as the game's
// does, owning each until it makes the next, and its end-frame hook draws the filter that is on.
class GameCore : public WidgetTestCore {
public:
    using WidgetTestCore::WidgetTestCore;

    IFader* CreateTransition(int number) override
    {
        std::unique_ptr<CFader> made;
        CFaderDuration duration;
        if (number == 1) {
            made = std::make_unique<CScreenFader>();
            duration.duration = 350;
        } else if (number >= 32000) {
            made = std::make_unique<CScriptFader>();
            duration = {number == 33000 ? 2000 : 700, scriptHandle};
        } else {
            return nullptr;
        }
        made->SetDuration(duration);
        transition = std::move(made);
        ++transitionsMade;
        return transition.get();
    }
    void OnTransitionStopped(IFader* stopped) override
    {
        if (stopped == transition.get())
            ++stops;
    }
    void OnEndFrame(bool complete) override
    {
        WidgetTestCore::OnEndFrame(complete);
        if (complete && filter)
            filter->Draw();
    }

    std::unique_ptr<CFader> transition;
    int transitionsMade = 0;
    int stops = 0;
    std::uint32_t scriptHandle = CScriptFader::NoScript;
    std::unique_ptr<CColorFilter> filter;
};

WidgetTestCore* MakeGameCore(const std::string& programFolder) { return new GameCore(programFolder); }

class TransitionMainRoad : public testing::TestWithParam<bool> {
protected:
    TransitionMainRoad()
    {
        static const bool registered =
            CItem::AddLoader("CScreenFill", LoadScreenFill, CreateScreenFill, DestroyScreenFill, sizeof(std::uint32_t));
        (void)registered;
        g_clock = 10.0;
        m_previousClock = CCore::SetClockFunction(Clock);
        saves = new CSaveManager;
        folder = std::make_unique<WidgetCore>(Screen{0, true, GetParam()}, MakeGameCore, saves);
        core = static_cast<GameCore*>(folder->widgetCore);
    }
    ~TransitionMainRoad() override
    {
        folder.reset();
        CCore::SetClockFunction(m_previousClock);
    }

    // One frame at the game time, in milliseconds since the core was made; the screen's centre.
    DWORD Frame(std::uint32_t time)
    {
        // Half a millisecond on, so that the clock's seconds never truncate a millisecond away.
        g_clock = 10.0 + (double(time) + 0.5) / 1000.0;
        GetDirect3DWindow().Update();
        core->Step();
        return ScreenPixels()[std::size_t(Height / 2) * Width + Width / 2];
    }
    double Updates()
    {
        lua_State* state = core->GetScriptManager().GetLuaState();
        lua_getglobal(state, "Updates");
        const double updates = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return updates;
    }

    std::unique_ptr<WidgetCore> folder;
    GameCore* core = nullptr;
    CSaveManager* saves = nullptr;

private:
    CCore::ClockFunction m_previousClock = nullptr;
};

TEST_P(TransitionMainRoad, ScenesFadeScriptsHearTheirFaderFiltersLieOverTheFrameAndASlotShowsASave)
{
    ASSERT_TRUE(folder->created) << folder->Log();
    folder->Store("Scp\\Room.scp", RoomScript);
    folder->Store("db\\Hall.db", DescribedDbFile(""));
    const LevelPack::Level level{"Manor", {{"Hall", {Panorama("North", North), Panorama("South", South)}, {}, "Hall"}}};
    const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
    folder->Store("Lvl\\manor.lvl", bytes);
    core->PostLoadLevel("Lvl\\manor.lvl");
    core->PostSetCurLevel("Manor", "Hall", "North", "");
    Frame(0);
    ASSERT_STREQ(core->GetCurSceneName(), "North") << folder->Log();
    EXPECT_EQ(core->transitionsMade, 1);
    Frame(400);
    EXPECT_EQ(Frame(800), North);
    EXPECT_EQ(core->stops, 1);
    EXPECT_EQ(Frame(820), North);

    // A scene change served from the queue: the old scene, a mix halfway, then the new one
    // alone, and the world updated again once the core has ended the transition.
    // The level is selected again: its decor is put away in a frame of its own.
    core->PostSetCurLevel("Manor", "Hall", "South", "");
    Frame(1000);
    EXPECT_EQ(core->transitionsMade, 1);
    Frame(1020);
    EXPECT_STREQ(core->GetCurSceneName(), "South");
    EXPECT_EQ(core->transitionsMade, 2);
    ASSERT_TRUE(core->IsTransitionRunning());
    const double updates = Updates();
    EXPECT_EQ(Frame(1100), North);
    EXPECT_EQ(Updates(), updates + 1);
    EXPECT_TRUE(IsMix(Frame(1275), North, South, 128));
    EXPECT_EQ(Frame(1450), South);
    EXPECT_TRUE(core->IsTransitionRunning());
    EXPECT_EQ(Frame(1470), South);
    EXPECT_FALSE(core->IsTransitionRunning());
    EXPECT_EQ(core->stops, 2);
    EXPECT_EQ(Updates(), updates + 1);
    EXPECT_EQ(Frame(1490), South);
    EXPECT_EQ(Updates(), updates + 2);

    // A script fader: black, clearing to the frame, and its script told at the first frame
    // past its end. Halfway its black target and its black overlay have each taken half.
    core->scriptHandle = folder->InterfaceScript();
    folder->TakeActions();
    core->StartTransition(32000);
    EXPECT_EQ(Frame(2000), 0u);
    EXPECT_TRUE(IsMix(Frame(2350), 0, South, 255 - 127 * 127 / 255));
    EXPECT_TRUE(folder->TakeActions().empty());
    Frame(2750);
    EXPECT_EQ(folder->TakeActions(), std::vector<std::string>{"Fader|Black"});
    EXPECT_FALSE(core->IsTransitionRunning());
    EXPECT_EQ(Frame(2770), South);

    // The colour filter adds in both modes; the fade filter blends only with Direct3D.
    const CColor wash(16, 32, 64, 0);
    core->filter = std::make_unique<CColorFilter>(CColorFilter::Additive);
    core->filter->Create(&wash);
    const DWORD washed = 0x2060FF;
    EXPECT_EQ(Frame(2800), washed);
    EXPECT_EQ(CheckScreen(ScreenPixels(), Width, 0, 0, -1, -1, 0, washed), "");
    const CColor half(0, 0, 0, 128);
    core->filter = std::make_unique<CColorFilter>(1);
    core->filter->Create(&half);
    const DWORD faded = Frame(2820);
    if (GetParam())
        EXPECT_TRUE(IsMix(faded, 0, South, 128));
    else
        EXPECT_EQ(faded, South);

    // A game saved from the washed screen, selected, and shown by a slot.
    core->filter = std::make_unique<CColorFilter>(CColorFilter::Additive);
    core->filter->Create(&wash);
    Frame(2840);
    std::filesystem::create_directories(folder->root.Path() + "/Users/Player");
    saves->UpdateTextSav("Player");
    ASSERT_TRUE(saves->UpdateGameSav());
    ASSERT_TRUE(saves->SaveGame(1, "Partie", 0));
    core->filter.reset();
    saves->UpdateTextSav("Player");
    ASSERT_TRUE(saves->SelectGameSav(1));
    auto* slot = new CSaveItem;
    ASSERT_TRUE(slot->Create("Slot", 0.2508f, 0.2511f));
    ASSERT_TRUE(core->CreateItem(slot));
    core->owned.push_back(slot);
    Frame(2860);
    EXPECT_EQ(CheckScreen(ScreenPixels(), Width, 161, 121, 161 + 159, 121 + 119, washed, South), "");
    core->owned.clear();

    const std::string log = folder->Log();
    EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(RenderingModes, TransitionMainRoad, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Direct3D" : "Software"; });

} // namespace
