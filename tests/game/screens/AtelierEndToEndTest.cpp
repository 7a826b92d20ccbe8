// The inventory screen end to end, headless: the game started over its run tree with the
// program's script API, a panorama level by the level writer whose scene script makes the
// objects and puts them in the inventory, the screen's pictures by the sprite and JPEG
// writers, frames run by scheduler passes with the mouse fed through SDL.

#include "AtelierFolder.h"

#include "game/SchedulerPasses.h"
#include "app/PanoramaServices.h"
#include "app/SpriteServices.h"
#include "core/CoreServices.h"
#include "game/interface/DialogArea.h"
#include "items/WarpItem.h"
#include "sound/SoundManagerEx.h"
#include "support/GreyFace.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/TxtItem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Initialize sends the two objects in a fixed order that the tests count on: Lanterne lands in
// slot (0, 0) and Feuillet3 in slot (1, 0). Only Lanterne gets text ids, 501 and 502, which are
// the folder's LanternText and LanternDescription. ActionNotify keeps only the action and the
// name, so a test looks for "ObjectInHandChanged Lanterne" with no number behind it.
constexpr const char* LandingScript = R"lua(
LANDING = {}
Events = Events or {}
function LANDING.Initialize()
  CreateSprItem('Lanterne', 'Spr\\lantern.spr', -1, 0, 0, 0)
  SetItemLocDescr('Lanterne', 501, 502)
  CreateSprItem('Feuillet3', 'Spr\\key.spr', -1, 0, 0, 0)
  SendCommandInterface('AddItemToInventory', 'Lanterne')
  SendCommandInterface('AddItemToInventory', 'Feuillet3')
end
function LANDING.UnInitialize() end
function LANDING.ActionNotify(name, action, object, number)
  table.insert(Events, action .. ' ' .. name)
  return 1
end
)lua";

// AtelierFolder stands before SchedulerPasses and bases are built in that order, so the screen's
// own files are stored before the constructor body adds the level, its script and its pictures.
class AtelierEndToEndTest : public testing::Test, public AtelierFolder, public SchedulerPasses {
protected:
    AtelierEndToEndTest() : SchedulerPasses(g_gameSeconds)
    {
        CCoreServices& services = CCoreServices::Get();
        RegisterPanoramaServices(services);
        RegisterSpriteServices(services);
        // The fixture is built anew for each test in one process, so CItem may already know a
        // loader from an earlier one; that class's slot is then emptied. The loop has to follow
        // the two Register calls, which work on the same services.
        for (auto [name, slot] :
             {std::pair{"CWarpItem", CCoreServices::WarpLoader}, std::pair{"CSpwItem", CCoreServices::SpwLoader}})
            if (CItem::FindLoader(name))
                services.loaders[slot] = nullptr;
        // One grey picture for each face of the panorama; "ft" for instance gives
        // Warp\c0ft0000.tga.
        for (const char* code : {"ft", "bk", "up", "dn", "lf", "rt"})
            Store(std::string("Warp\\c0") + code + "0000.tga", GreyFace());
        StoreSprite("Spr\\guard.spr", NumberedImages(4));
        Store("Scp\\Landing.scp", LandingScript);
        Store("Lvl\\manor.lvl", LandingWithGuardLevel());
    }
    // The faces are released through the class and not through an item, so they would otherwise
    // outlive this test's game.
    ~AtelierEndToEndTest() override { CWarpItem::ReleaseFaces(); }

    void SetUp() override
    {
        ASSERT_TRUE(StartGame()) << Log();
        ScriptSetGlobalNumber("eRencontreBabouB", 0.0f);
        // Both calls only post a command. The passes below carry them out, and the loop stops as
        // soon as a scene is current or after ten passes.
        game->PostLoadLevel("Lvl\\manor.lvl");
        game->PostSetCurLevel("Manor", "Hall", "Landing", "");
        MoveMouse(500, 300);
        for (int i = 0; i < 10 && !game->GetCurScenePtr(); ++i)
            Pass();
        ASSERT_NE(game->GetCurScenePtr(), nullptr) << Log();
        // The scene's fade-in ends first.
        PassFor(600);
        // The lantern in its slot proves that the scene script ran and that its commands reached
        // the inventory.
        ASSERT_EQ(Entry(0, 0, 0).text, "Lanterne") << Log();
        // Reads and drops what was recorded while loading, so a test sees only its own events.
        Events();
    }

    // This one-argument Push hides the base's two-argument one, hence the qualified call.
    void Push(SDL_Event event) { SchedulerPasses::Push(game->GetWindowHandle(), event); }
    // The event carries the distance from g_mouse at the time of the call, so let a pass run
    // between two moves. Moves to 500 and then 600 queued while g_mouse still reads 0 would add up
    // to 1100.
    void MoveMouse(int x, int y)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = x - g_mouse.x;
        motion.motion.yrel = y - g_mouse.y;
        Push(motion);
    }
    // The event holds no position; the press counts where the mouse already is.
    void Button(Uint8 button, bool down)
    {
        SDL_Event press{};
        press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        press.button.button = button;
        Push(press);
    }
    // The mouse there, the button pressed in one pass and let go in the next.
    void ClickAt(int x, int y, Uint8 button = SDL_BUTTON_LEFT)
    {
        MoveMouse(x, y);
        // The move gets a pass of its own, so the press finds the mouse already over its target.
        Pass();
        Button(button, true);
        Pass();
        Button(button, false);
        Pass();
    }
    // Counts 20 milliseconds for a pass and rounds up: 600 gives 30 passes, 50 gives 3.
    void PassFor(int milliseconds)
    {
        for (int passed = 0; passed < milliseconds; passed += 20)
            Pass();
    }
    bool ScreenIsCurrent() const { return dynamic_cast<CAtelier*>(game->GetCurModule()) != nullptr; }
    // Opens the screen as a player does, then waits for the module to be current with no command
    // left to serve. It sets atelier itself, because Screen() reads that pointer and OpenAtelier()
    // is not used here.
    CAtelierInterface& Open()
    {
        ClickAt(500, 300, SDL_BUTTON_RIGHT);
        for (int i = 0; i < 5 && !(ScreenIsCurrent() && game->GetCommands().empty()); ++i)
            Pass();
        EXPECT_TRUE(ScreenIsCurrent()) << Log();
        atelier = dynamic_cast<CAtelier*>(game->GetCurModule());
        return Screen();
    }
    // Gives an empty string when the band has no text area, when the area's item is no text, or
    // when the text is null.
    std::string BandTextShown() const
    {
        CDialogArea* area = Band().GetCurrentTextArea();
        const auto* text = area ? dynamic_cast<const CTxtItem*>(area->item) : nullptr;
        return text && text->GetText() ? text->GetText() : "";
    }
    // Forces the alpha bits to opaque first, so 0x00C0C020 and 0xFFC0C020 count as the same pixel.
    static bool Is(DWORD pixel, std::uint32_t colour) { return SameColour(pixel | 0xFF000000u, colour); }
};

TEST_F(AtelierEndToEndTest, ARightClickOpensTheScreenOverTheWorld)
{
    CAtelierInterface& screen = Open();
    EXPECT_EQ(game->GetCurInterface(), &screen);
    EXPECT_EQ(Band().GetDialogMode(), CGameInterface::PanelMode);
    ASSERT_NE(screen.GetBackground(), nullptr);
    EXPECT_TRUE(screen.GetBackground()->IsCreated());
    // The scene's object in slot (0, 0) of tab 0, on its frame 1.
    EXPECT_EQ(BackBufferPixel(154 + 10, 354 + 10) | 0xFF000000u, ObjectColour(0, 1));
    // The notebook's thumbnail in its rectangle.
    EXPECT_TRUE(Is(BackBufferPixel(480, 180), CarnetBackgroundPixel()));
}

TEST_F(AtelierEndToEndTest, ObjectsAreTakenPutBackAndNamedInTheBand)
{
    CAtelierInterface& screen = Open();
    ClickAt(SlotX(0), SlotY(0));
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Lanterne");
    ASSERT_NE(game->GetCursorItem(), nullptr);
    EXPECT_EQ(game->GetCursorItem()->GetName(), "MouseLink");
    ASSERT_NE(screen.GetSoundBank(), nullptr);
    EXPECT_TRUE(screen.GetSoundBank()->IsSndPlaying(CAtelierInterface::PickUpSound));
    // Keeps the largest of five passes, since a single one may still give 0 although the sound
    // counts as playing.
    int peak = 0;
    for (int i = 0; i < 5; ++i)
        peak = std::max(peak, Pass());
    EXPECT_GT(peak, 0);
    // The copy is drawn 36 pixels right of and below the mouse.
    EXPECT_EQ(BackBufferPixel(SlotX(0) + 36 + 10, SlotY(0) + 36 + 10) | 0xFF000000u, ObjectColour(0, 1));
    EXPECT_EQ(BandTextShown(), "Lantern\r\nAn old lantern");

    ClickAt(SlotX(4), SlotY(1));
    EXPECT_EQ(Entry(0, 4, 1).text, "Lanterne");
    EXPECT_TRUE(CInventory::GetObjectInHand().IsEmpty());
    // Goes to an empty slot and back, so that the pointer enters slot (4, 1) afresh with nothing
    // in the hand; the text then comes from pointing and not from holding.
    MoveMouse(SlotX(2), SlotY(2));
    Pass();
    MoveMouse(SlotX(4), SlotY(1));
    Pass();
    Pass();
    EXPECT_EQ(BandTextShown(), "Lantern\r\nAn old lantern");
}

TEST_F(AtelierEndToEndTest, ASheetDroppedOnTheNotebookOpensItAndTheScreenComesBack)
{
    CAtelierInterface& screen = Open();
    ClickAt(SlotX(1), SlotY(0));
    ASSERT_EQ(CInventory::GetObjectInHand().text, "Feuillet3");
    ClickAt(480, 180);
    // Sheets are indexed from 0, so Feuillet3 is sheet 2.
    EXPECT_EQ(*CInventory::GetSheetState(2), 3);
    EXPECT_TRUE(CInventory::GetObjectInHand().IsEmpty());
    Pass();
    EXPECT_NE(dynamic_cast<CCarnet*>(game->GetCurModule()), nullptr) << Log();
    // The notebook closes on a right click; the screen takes the band back two updates on.
    ClickAt(500, 300, SDL_BUTTON_RIGHT);
    for (int i = 0; i < 4 && !ScreenIsCurrent(); ++i)
        Pass();
    ASSERT_TRUE(ScreenIsCurrent());
    // Three passes, one more than the two updates the return takes.
    PassFor(60);
    EXPECT_EQ(screen.GetReturnCountdown(), 0);
    EXPECT_EQ(screen.GetPendingModule(), "");
    EXPECT_EQ(Band().GetDialogMode(), CGameInterface::PanelMode);
    EXPECT_TRUE(Band().IsBackToGameShown());
}

TEST_F(AtelierEndToEndTest, TheBackToGameButtonClosesTheScreenAndTellsTheSceneOfTheHand)
{
    Open();
    ClickAt(SlotX(0), SlotY(0));
    // Drops the events of the taking, so that what is found below was told by the closing.
    Events();
    CLayoutArea* back = Band().GetBackToGameArea();
    ASSERT_NE(back, nullptr);
    ClickAt(MiddleX(*back, Band().GetBand()), MiddleY(*back, Band().GetBand()));
    PassFor(60);
    EXPECT_EQ(game->GetCurModule(), nullptr);
    EXPECT_EQ(game->GetCurInterface(), &Band());
    EXPECT_EQ(CInventory::GetOpenScreen(), nullptr);
    const Strings told = Events();
    EXPECT_NE(std::find(told.begin(), told.end(), "ObjectInHandChanged Lanterne"), told.end());
    // The drag goes on after the screen is gone: the band now holds the same sprite the inventory
    // shows on the mouse.
    EXPECT_EQ(Band().GetDraggedObject(), CInventory::GetCursorSprite());
}

TEST_F(AtelierEndToEndTest, ARestoreWhileTheScreenIsOpenPutsTheHandOnTheMouse)
{
    Open();
    // The block is a copy of the current state with only the hand changed, so Apply has to make
    // the cursor sprite from cursorFile; no slot was clicked.
    CInventoryBlock block = CInventory::Snapshot();
    block.holding = true;
    block.objectInHand = CSlotEntry{"Lanterne", -1, 0, true};
    block.cursorFile = "Spr\\lantern.spr";
    CInventory::Apply(block);
    ASSERT_NE(game->GetCursorItem(), nullptr);
    EXPECT_EQ(game->GetCursorItem()->GetName(), "MouseLink");
    EXPECT_EQ(Screen().GetCursorMode(), CAtelierInterface::SpriteCursor);
    // One more pass shows that the screen's own update keeps the restored cursor item.
    Pass();
    EXPECT_NE(game->GetCursorItem(), nullptr);
}

} // namespace
