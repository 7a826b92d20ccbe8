// The notebook over the landing: its page buttons, its tool strip and its back-to-game button
// used with the mouse; a module of the test opens it with the snapshot flag, as the inventory
// screen does, at 1024 by 768 and at 800 by 600.

#include "CarnetLanding.h"
#include "NotebookPagesFolder.h"

#include "game/screens/atelier/AtelierInterface.h"
#include "game/screens/notebook/CharcoalRubbingPage.h"
#include "game/screens/notebook/GearPuzzle.h"
#include "display/surface/DirectDrawSurface.h"
#include "game/interface/DialogArea.h"
#include "sound/SoundManagerEx.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using Strings = std::vector<std::string>;

// The inventory screen's part in the snapshot: a module that asks the factory for the
// notebook and sets its snapshot flag before it starts.
class SnapshotModule : public Inert<CScriptObject> {
public:
    bool Start() override
    {
        auto* notebook = dynamic_cast<CCarnet*>(CCore::GetInstance()->CreateModule("Carnet"));
        if (!notebook)
            return false;
        notebook->SetSnapshot(true);
        return true;
    }
};

class CarnetEndToEndTest : public testing::Test, public CarnetLanding {
protected:
    static std::uint32_t ThumbnailPixel(int x, int y)
    {
        Tarnwel::CDirectDrawSurface* thumbnail = *CInventory::GetCarnetThumbnail();
        thumbnail->LockViewport(nullptr);
        std::uint32_t pixel = 0;
        const auto* bits = static_cast<const std::uint8_t*>(thumbnail->bits);
        std::memcpy(&pixel, bits + 4 * (std::ptrdiff_t(y) * thumbnail->pitch + x), 4);
        thumbnail->UnlockViewport(0);
        return pixel | 0xFF000000u;
    }
    // The snapshot opening by the test's module, run to its end.
    void Snapshot()
    {
        game->PostStartModule(new SnapshotModule);
        Passes(4);
        game->PostEndModule();
        Passes(2);
    }
};

TEST_F(CarnetEndToEndTest, TheLandingOpensTheNotebookWhichTurnsLendsAToolAndClosesOnTheBackToGameButton)
{
    Start();
    CInterface* world = game->GetCurInterface();
    game->GetScriptManager().ExecuteString("LANDING.OpenNotebook()");
    Passes(1);
    CCarnetInterface* notebook = Current();
    ASSERT_NE(notebook, nullptr) << Log();
    EXPECT_TRUE(SameColour(Pixel(60, 60), CarnetBackgroundPixel())) << std::hex << Pixel(60, 60);
    EXPECT_EQ(Band().GetDialogMode(), CGameInterface::PanelMode);
    EXPECT_TRUE(Band().GetBackToGameArea()->visible);

    Events();
    ClickOn(*notebook->GetNavArea(CCarnetInterface::NextButton));
    EXPECT_EQ(*CInventory::GetCurrentSheet(), 1);
    const Strings events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "sound|N_Page"), 1);
    EXPECT_EQ(CCarnetInterface::LastFilledSheet(), 1);
    EXPECT_EQ(CCarnetInterface::NextFilledSheet(), 2);
    Passes(1);
    EXPECT_TRUE(SameColour(VersoPixel(), VersoColour(1))) << std::hex << VersoPixel();
    EXPECT_TRUE(SameColour(RectoPixel(), RectoColour(2))) << std::hex << RectoPixel();

    ClickOn(*Slot(1));
    ASSERT_TRUE(notebook->GetHeldTool().HoldsTool());
    EXPECT_EQ(notebook->GetHeldTool().record.text, "Fusain");
    // The hand's sound plays from the notebook's own bank.
    EXPECT_TRUE(notebook->GetSoundBank()->IsSndPlaying(CAtelierInterface::PickUpSound));
    EXPECT_EQ(Log().find("Son introuvable"), std::string::npos) << Log();
    // Between the two pages' zones, which would carry the copy at the mouse itself.
    MoveMouse(440, 200);
    Passes(1);
    ASSERT_NE(game->GetCursorItem(), nullptr);
    EXPECT_EQ(game->GetCursorItem()->GetName(), "MouseLink");
    // The copy shows the tool's image 1 beside the mouse.
    EXPECT_TRUE(SameColour(Pixel(440 + 36 + 20, 200 + 36 + 20), ToolColour(1, 1)))
        << std::hex << Pixel(440 + 36 + 20, 200 + 36 + 20);

    MoveMouse(500, 300);
    Button(SDL_BUTTON_RIGHT, true);
    Button(SDL_BUTTON_RIGHT, false);
    EXPECT_FALSE(notebook->GetHeldTool().HoldsTool());
    EXPECT_EQ(SlotName(1), "objinv(Fusain 0 1)");
    EXPECT_EQ(game->GetCursorItem(), nullptr);
    ASSERT_EQ(Current(), notebook);

    ClickOn(*Band().GetBackToGameArea(), SDL_BUTTON_LEFT, Band().GetBand());
    Passes(1);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(game->GetCurInterface(), world);
    EXPECT_TRUE(CInventory::GetCarnetMap()->empty());
}

TEST_F(CarnetEndToEndTest, TheSnapshotOpeningLeavesTheNotebooksPictureInTheThumbnailAndClosesItself)
{
    Start();
    ASSERT_NE(*CInventory::GetCarnetThumbnail(), nullptr);
    CInterface* world = game->GetCurInterface();
    Snapshot();
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(game->GetCurInterface(), world);
    EXPECT_TRUE(SameColour(ThumbnailPixel(10, 10), CarnetBackgroundPixel())) << std::hex << ThumbnailPixel(10, 10);
    // Sheet 1's recto, scaled by 421 / 823 from the captured rectangle's corner (46, 16).
    const int x = (RectoX + SheetSize / 2 - 46) * 421 / 823;
    const int y = (SheetY + SheetSize / 2 - 16) * 293 / 595;
    EXPECT_TRUE(SameColour(ThumbnailPixel(x, y), RectoColour(1))) << std::hex << ThumbnailPixel(x, y);
}

TEST_F(CarnetEndToEndTest, AtEightHundredBySixHundredTheCaptureTakesTheScaledRectangle)
{
    Start("1");
    ASSERT_EQ(game->GetScreenWidth(), 800u);
    ASSERT_NE(*CInventory::GetCarnetThumbnail(), nullptr);
    Snapshot();
    EXPECT_EQ(Current(), nullptr);
    EXPECT_TRUE(SameColour(ThumbnailPixel(10, 10), CarnetBackgroundPixel())) << std::hex << ThumbnailPixel(10, 10);
    // The far corner too: the scaled rectangle fills the whole thumbnail.
    const Tarnwel::CDirectDrawSurface* thumbnail = *CInventory::GetCarnetThumbnail();
    const int x = int(thumbnail->width) - 1;
    const int y = int(thumbnail->height) - 1;
    EXPECT_TRUE(SameColour(ThumbnailPixel(x, y), CarnetBackgroundPixel())) << std::hex << ThumbnailPixel(x, y);
}

//== The puzzle pages

// The notebook with sheet 3's hidden drawing and sheet 5's gear board, opened by the landing
// over a game whose notebook state was set as a restored save leaves it.
class NotebookPuzzlesEndToEndTest : public CarnetEndToEndTest {
protected:
    NotebookPuzzlesEndToEndTest() { StoreNotebookPages(*this); }
    void SetUp() override
    {
        CarnetPages::Reset();
        CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
    }
    // The notebook closed while the pages' handlers are still in the table.
    void TearDown() override
    {
        if (!game || !Current())
            return;
        game->PostEndModule();
        Passes(2);
    }
    CCarnetInterface* OpenAt(int spread)
    {
        *CInventory::GetCurrentSheet() = spread;
        game->GetScriptManager().ExecuteString("LANDING.OpenNotebook()");
        Passes(2);
        return Current();
    }
    void Found(int sheet) { *CInventory::GetSheetState(sheet - 1) = 3; }
    // A left click at a design pixel of the 1024 by 768 layout, on the screen's own pixels.
    void ClickDesign(int x, int y)
    {
        MoveMouse(x * int(game->GetScreenWidth()) / 1024, y * int(game->GetScreenHeight()) / 768);
        Passes(1);
        Button(SDL_BUTTON_LEFT, true);
        Button(SDL_BUTTON_LEFT, false);
    }
    void ClickBoard(std::int32_t x, std::int32_t y) { ClickDesign(x + GearPuzzle::BoardX, y + GearPuzzle::BoardY); }
    void ClickGear(int gear) { ClickBoard(GearPuzzle::Centre(gear).x, GearPuzzle::Centre(gear).y); }
    void RightClick()
    {
        Button(SDL_BUTTON_RIGHT, true);
        Button(SDL_BUTTON_RIGHT, false);
    }
    std::string BandText() const
    {
        const auto* text = dynamic_cast<const CTxtItem*>(Band().GetCurrentTextArea()->item);
        return text && text->GetText() ? text->GetText() : "";
    }
};

TEST_F(NotebookPuzzlesEndToEndTest, CharcoalBringsTheDrawingOutHalfByHalfAndTheMirrorReadsIt)
{
    Start();
    Found(3);
    CCarnetInterface* notebook = OpenAt(2);
    ASSERT_NE(notebook, nullptr) << Log();
    EXPECT_TRUE(SameColour(RectoPixel(), RubbingColour(0))) << std::hex << RectoPixel();

    ClickOn(*Slot(1));
    ASSERT_EQ(notebook->GetHeldTool().record.text, "Fusain");
    Events();
    ClickOn(*notebook->GetRoot()->FindByName("P3_ZUp"));
    EXPECT_TRUE(SameColour(RectoPixel(), RubbingColour(1))) << std::hex << RectoPixel();
    ClickOn(*notebook->GetRoot()->FindByName("P3_ZDown"));
    EXPECT_TRUE(SameColour(RectoPixel(), RubbingColour(3))) << std::hex << RectoPixel();
    const Strings events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "sound|I_Fusain"), 2);

    // The charcoal back on the strip, the mirror taken.
    RightClick();
    ASSERT_FALSE(notebook->GetHeldTool().HoldsTool());
    ClickOn(*Slot(0));
    ASSERT_EQ(notebook->GetHeldTool().record.text, "Miroir");
    ClickOn(*notebook->GetRoot()->FindByName("P3_ZUp"));
    EXPECT_EQ(BandText(), "text 642");
    float state = 0.0f;
    ScriptGetGlobalNumber(CharcoalRubbing::StateGlobal, state);
    EXPECT_EQ(state, 4.0f);

    ClickOn(*Band().GetBackToGameArea(), SDL_BUTTON_LEFT, Band().GetBand());
    Passes(1);
    ASSERT_EQ(Current(), nullptr);
    ASSERT_NE(OpenAt(2), nullptr);
    EXPECT_TRUE(SameColour(RectoPixel(), RubbingColour(3))) << std::hex << RectoPixel();
}

TEST_F(NotebookPuzzlesEndToEndTest, AChainOfPlacedGearsSolvesTheBoardAndFadesToTheClock)
{
    Start();
    Found(4);
    Found(5);
    CCarnetInterface* notebook = OpenAt(4);
    ASSERT_NE(notebook, nullptr) << Log();
    // From the driving gear down to gear 7, which drives gear 0.
    const std::pair<int, CCarnetPuzzleState::GearCentre> chain[] = {{9, {90, 330}}, {10, {90, 270}}, {2, {90, 220}},
                                                                    {3, {90, 180}}, {4, {130, 180}}, {5, {170, 180}}};
    for (const auto& [gear, place] : chain) {
        ClickGear(gear);
        ASSERT_EQ(GearPuzzle::HeldGear(*notebook), gear);
        ClickBoard(place.x, place.y);
        ASSERT_EQ(GearPuzzle::HeldGear(*notebook), -1) << gear;
    }
    Events();
    ClickGear(GearPuzzle::DrivingGear);
    EXPECT_EQ(notebook->GetPageWidgets().gearBoard.gears[0].nGearTurn, 1);
    Strings events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "sound|PH_Reussite"), 1);
    EXPECT_FALSE(notebook->IsInputEnabled());
    // Clicks are ignored: the driving gear keeps turning.
    ClickGear(GearPuzzle::DrivingGear);
    EXPECT_EQ(notebook->GetPageWidgets().gearBoard.gears[GearPuzzle::DrivingGear].nGearTurn, 1);
    Passes(240);
    events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "fade|Horloge|0|1000|500|1000"), 0);
    Passes(20);
    events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "fade|Horloge|0|1000|500|1000"), 1);
}

TEST_F(NotebookPuzzlesEndToEndTest, AtEightHundredBySixHundredAGearLandsOnTheSameGridPlace)
{
    Start("1");
    ASSERT_EQ(game->GetScreenWidth(), 800u);
    Found(4);
    Found(5);
    CCarnetInterface* notebook = OpenAt(4);
    ASSERT_NE(notebook, nullptr) << Log();
    ClickGear(2);
    ASSERT_EQ(GearPuzzle::HeldGear(*notebook), 2);
    ClickBoard(104, 296);
    EXPECT_EQ(GearPuzzle::HeldGear(*notebook), -1);
    EXPECT_EQ(GearPuzzle::Centre(2).x, 100);
    EXPECT_EQ(GearPuzzle::Centre(2).y, 300);
}

} // namespace
