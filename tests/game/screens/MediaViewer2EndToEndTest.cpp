// The page viewer as the program's first screen, headless: the game starts over a run tree
// whose "Menus" scripts declare a title, page buttons on the common page and two pages, with
// button sprites by the sprite writer and a background by the JPEG writer; scheduler passes
// feed the mouse through SDL and draw on the software device.

#include "game/GameFolder.h"
#include "game/SchedulerPasses.h"

#include "app/ScriptApiTable.h"
#include "core/ui/LayoutArea.h"
#include "game/screens/viewer/MediaViewer2.h"
#include "game/screens/viewer/MediaViewer2Interface.h"
#include "sprconv/SpriteWriter.h"
#include "support/BackBufferPixel.h"
#include "support/JpegFixture.h"
#include "ui/WidgetCore.h"
#include "ui/widgets/LstBoxItem.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

constexpr std::uint32_t Red = 0xFFFF0000;
constexpr std::uint32_t Green = 0xFF00FF00;
constexpr std::uint32_t White = 0xFFFFFFFF;

const char* const MenusScript = "MENUS2 = {}\nfunction MENUS2.Initialize() end\n";

// The title, the page buttons and two pages: the first with a slider and a list box, the
// second timed to wrap to the first after a second.
const char* const MenusInterfaceScript = R"lua(
MENUS2INTERFACE = {}
VActions = {}
function MENUS2INTERFACE.Initialize()
  SendCommandInterface("SetDefaultBackground", "BACK=Pic\\Back.jpg")
  SendCommandInterface("SetPageTransition", "1")
  SendCommandInterface("AddText", "NAME=Title X=400 Y=40 T=-1 ID=300")
  SendCommandInterface("AddButtonPreviousPage", "X=100 Y=700 T=-1 FILE=Spr\\Previous.spr")
  SendCommandInterface("AddButtonNextPage", "X=860 Y=700 T=-1 FILE=Spr\\Next.spr")
  SendCommandInterface("AddPage", "BACK=-")
  SendCommandInterface("AddSlider", "NAME=Volume X=100 Y=300 W=200 V=50 T=-1 FILE=Spr\\Knob.spr")
  SendCommandInterface("AddList", "NAME=Saves X=500 Y=300 W=300 H=90 F=0 T=-1")
  SendCommandInterface("AddPage", "BACK=- PREV=-1 NEXT=1 TIME=1000")
  SendCommandInterface("DisplayPage", "1")
  for i = 1, 4 do
    SendCommandInterface("AddListText", "NAME=Saves TEXT=Slot " .. i .. " - empty")
  end
end
function MENUS2INTERFACE.UnInitialize() end
function MENUS2INTERFACE.ActionNotify(name, action, object, number)
  table.insert(VActions, name .. '|' .. action .. '|' .. number)
end
)lua";

SprConv::SpriteFrame Flat(int width, int height, std::uint32_t colour)
{
    return {{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), colour)}, 0, 0};
}

bool NearColour(DWORD pixel, int r, int g, int b)
{
    return Near(int(pixel >> 16 & 0xFF), r) && Near(int(pixel >> 8 & 0xFF), g) && Near(int(pixel & 0xFF), b);
}

class MediaViewer2EndToEndTest : public testing::Test, public GameFolder, public SchedulerPasses {
protected:
    MediaViewer2EndToEndTest() : SchedulerPasses(g_gameSeconds)
    {
        CScriptManager::SetApi(GetScriptApiTable());
        // The 1024 x 768 screen the menus are laid out for.
        Set("bScreenResolution", "2");
        std::vector<StringTableEntry> texts = GameTexts;
        texts.push_back({300, "Fendral", ""});
        WriteTexts(texts);
        // Looked up as "SCP\\Menus2.scp": one folder holds every script.
        Store("Scp\\Menus2.scp", MenusScript);
        Store("Scp\\Menus2Interface.scp", MenusInterfaceScript);
        const std::vector<std::uint8_t> back = FlatJpeg(1024, 768, 0, 0, 200);
        Store("Pic\\Back.jpg", std::string(back.begin(), back.end()));
        auto store = [&](const char* name, const std::vector<SprConv::SpriteFrame>& frames) {
            const std::vector<std::uint8_t> bytes = SprConv::BuildSprite(frames);
            Store(name, std::string(bytes.begin(), bytes.end()));
        };
        // Every look of a button in its one colour.
        store("Spr\\Next.spr", {Flat(40, 20, Red), Flat(40, 20, Red), Flat(40, 20, Red), Flat(40, 20, Red)});
        store("Spr\\Previous.spr",
              {Flat(40, 20, Green), Flat(40, 20, Green), Flat(40, 20, Green), Flat(40, 20, Green)});
        store("Spr\\Knob.spr", {Flat(20, 10, White)});
    }
    void SetUp() override
    {
        MakeGame().realMenus = true;
        ASSERT_TRUE(game->Start()) << Log();
        ASSERT_EQ(game->GetScreenWidth(), 1024u);
        ASSERT_EQ(game->GetScreenHeight(), 768u);
        SetMouse(0, 0, false);
        Pass();
        viewer = dynamic_cast<CMediaViewer2*>(game->GetCurModule());
        ASSERT_NE(viewer, nullptr) << Log();
    }
    void TearDown() override
    {
        EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
        EXPECT_EQ(Log().find("LUA ERROR"), std::string::npos) << Log();
    }

    CMediaViewer2Interface& Screen() { return *viewer->GetInterface(); }
    // The mouse moved to (x, y) and the left button as told, read at the next pass.
    void SetMouse(int x, int y, bool left)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = x - g_mouse.x;
        motion.motion.yrel = y - g_mouse.y;
        Push(motion);
        if (left == m_left)
            return;
        m_left = left;
        SDL_Event press{};
        press.type = left ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        press.button.button = SDL_BUTTON_LEFT;
        Push(press);
    }
    void Push(SDL_Event event) { SchedulerPasses::Push(game->GetWindowHandle(), event); }
    Strings TakeActions() { return TakeScriptList(game->GetScriptManager(), "VActions"); }
    void PassUntilNoTransition()
    {
        for (int i = 0; i < 40 && game->IsTransitionRunning(); ++i)
            Pass();
    }

    CMediaViewer2* viewer = nullptr;

private:
    bool m_left = false;
};

TEST_F(MediaViewer2EndToEndTest, TheMenusOpenOnTheFirstPageAndMoveOnByButtonAndByTimer)
{
    EXPECT_EQ(game->GetCurInterface(), viewer->GetInterface());
    EXPECT_EQ(viewer->GetKeptInterface(), game->GetMainInterface());
    EXPECT_EQ(Screen().GetCurrentPage(), 1u);
    EXPECT_EQ(TakeActions(), Strings{"Change|Page|1"});
    PassUntilNoTransition();
    Pass();
    EXPECT_TRUE(NearColour(BackBufferPixel(50, 200), 0, 0, 200)) << std::hex << BackBufferPixel(50, 200);
    EXPECT_TRUE(NearColour(BackBufferPixel(880, 710), 255, 0, 0)) << std::hex << BackBufferPixel(880, 710);
    EXPECT_TRUE(NearColour(BackBufferPixel(120, 710), 0, 255, 0)) << std::hex << BackBufferPixel(120, 710);

    SetMouse(880, 710, true);
    Pass();
    SetMouse(880, 710, false);
    Pass();
    EXPECT_EQ(Screen().GetCurrentPage(), 2u);
    EXPECT_EQ(TakeActions(), Strings{"Change|Page|2"});

    // A second of game time later the page wraps to the first, through transition 25.
    const std::uint32_t shown = game->GetGameTime();
    for (int i = 0; i < 70 && Screen().GetCurrentPage() == 2; ++i)
        Pass();
    EXPECT_EQ(Screen().GetCurrentPage(), 1u);
    EXPECT_GE(game->GetGameTime() - shown, 1000u);
    EXPECT_LE(game->GetGameTime() - shown, 1100u);
    EXPECT_TRUE(game->IsTransitionRunning());
    EXPECT_EQ(TakeActions(), Strings{"Change|Page|1"});
}

TEST_F(MediaViewer2EndToEndTest, ASliderDraggedPastItsTrackReportsAHundredAndAListPostsTheChosenLine)
{
    PassUntilNoTransition();
    TakeActions();
    SetMouse(200, 305, true);
    Pass();
    EXPECT_EQ(TakeActions(), Strings{"Volume|Slider|50"});
    SetMouse(700, 305, true);
    Pass();
    EXPECT_EQ(TakeActions(), Strings{"Volume|Slider|100"});
    EXPECT_EQ(g_mouse.x, 300);
    EXPECT_EQ(g_mouse.y, 305);
    SetMouse(300, 305, false);
    Pass();
    TakeActions();
    EXPECT_EQ(Screen().GetDraggedSlider(), nullptr);

    const CMVItem& saves = Screen().GetPage(1)->items.at(1);
    ASSERT_NE(saves.GetArea(), nullptr);
    auto* list = dynamic_cast<CLstBoxItem*>(saves.GetArea()->item);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->GetVisibleLines(), 3);
    // The second line, 30 pixels below the first.
    SetMouse(520, 345, true);
    Pass();
    SetMouse(520, 345, false);
    Pass();
    EXPECT_EQ(list->GetSelection(), 1);
    EXPECT_EQ(TakeActions(), Strings{"Saves|Clic|1"});
}

TEST_F(MediaViewer2EndToEndTest, QuitIfClickWaitsForTheReleaseThenSaysSoEveryFrame)
{
    PassUntilNoTransition();
    TakeActions();
    game->GetScriptManager().ExecuteString("SendCommandInterface('QuitIfClick', '1')");
    SetMouse(50, 600, true);
    for (int i = 0; i < 3; ++i)
        Pass();
    EXPECT_EQ(TakeActions(), Strings{});
    SetMouse(50, 600, false);
    Pass();
    EXPECT_EQ(TakeActions(), Strings{"Click|Quit|0"});
    Pass();
    EXPECT_EQ(TakeActions(), Strings{"Click|Quit|0"});
}

} // namespace
