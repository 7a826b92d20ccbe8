// The notebook over the landing: its page buttons, its tool strip and its back-to-game button
// used with the mouse; a module of the test opens it with the snapshot flag, as the inventory
// screen does, at 1024 by 768 and at 800 by 600.

#include "CarnetLanding.h"

#include "display/surface/DirectDrawSurface.h"
#include "game/interface/DialogArea.h"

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
    MoveMouse(400, 200);
    Passes(1);
    ASSERT_NE(game->GetCursorItem(), nullptr);
    EXPECT_EQ(game->GetCursorItem()->GetName(), "MouseLink");
    // The copy shows the tool's image 1 beside the mouse.
    EXPECT_TRUE(SameColour(Pixel(400 + 36 + 20, 200 + 36 + 20), ToolColour(1, 1)))
        << std::hex << Pixel(400 + 36 + 20, 200 + 36 + 20);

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

} // namespace
