// The older journal and menu screens over the game's real start-up, headless: scheduler passes
// feed the mouse through SDL and draw on the software device with the test clock. Entry
// sprites come from the sprite writer, the background from the JPEG writer and the movie
// from the movie writer.

#include "game/GameFolder.h"
#include "game/SchedulerPasses.h"
#include "game/screens/JournalFixture.h"

#include "app/ScriptApiTable.h"
#include "game/interface/GameInterface.h"
#include "game/screens/older/Journal.h"
#include "game/screens/older/MenuInterface.h"
#include "game/screens/older/MenusModule.h"
#include "platform/win32/Time.h"
#include "scriptapi/MonoWave.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/TestMovies.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Drives whole screens the way a player would: mouse events are queued, a scheduler pass lets the
// game act on them, and the tests then look at the current module, its areas, the movie and the
// sound. SetMouse measures its motion from g_mouse, so a pass has to run before the next call or
// the distance would start from an old position. ClickAt builds on this with a pass each for
// moving, pressing and releasing. Modules are started and ended by posting, so their effect is
// also checked after passes.
class OlderScreens : public testing::Test, public JournalFolder, public SchedulerPasses {
protected:
    OlderScreens() : SchedulerPasses(g_gameSeconds) { CScriptManager::SetApi(GetScriptApiTable()); }
    void StartTheGame()
    {
        ASSERT_TRUE(StartGame()) << Log();
        SetMouse(0, 0, false);
        Pass();
    }
    // Sends the distance and not the target: with g_mouse.x at 100 and x at 250, xrel is 150. The
    // motion is queued ahead of the button, so the press falls at the new place.
    void SetMouse(int x, int y, bool left)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = x - g_mouse.x;
        motion.motion.yrel = y - g_mouse.y;
        Push(motion);
        // A button event goes out only when the state changes; holding the button while moving, as
        // in a drag, queues motion alone.
        if (left == m_left)
            return;
        m_left = left;
        SDL_Event press{};
        press.type = left ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        press.button.button = SDL_BUTTON_LEFT;
        Push(press);
    }
    void Push(SDL_Event event) { SchedulerPasses::Push(game->GetWindowHandle(), event); }
    // A pixel just inside the area's top-left corner, where its container placed it.
    static POINT Inside(const CLayoutArea& area)
    {
        // Placed coordinates are fractions of a 1024 by 768 screen, so a placed x of 0.5 gives
        // pixel 517.
        return {LONG(area.GetPlacedX() * 1024) + 5, LONG(area.GetPlacedY() * 768) + 5};
    }
    // With release false the button stays down, for starting a drag or for looking at the screen
    // before the click is completed.
    void ClickAt(POINT p, bool release = true)
    {
        SetMouse(p.x, p.y, false);
        Pass();
        SetMouse(p.x, p.y, true);
        Pass();
        if (!release)
            return;
        SetMouse(p.x, p.y, false);
        Pass();
    }

private:
    // The button state last queued, not what the game has seen so far.
    bool m_left = false;
};

TEST_F(OlderScreens, TheJournalOpensOnItsLastPageTurnsBackPlaysAMovieAndClosesOnBackToGame)
{
    // Only entry 7 is clicked, so only its movie is stored; the other entries merely name theirs.
    const std::vector<std::uint8_t> movie = MakeTestMovie(64, 48, 30, false, {{255, 0, 0}});
    Store("Mov\\m7.qmv", std::string(movie.begin(), movie.end()));
    StartTheGame();
    // Two and a half pages: eight movie entries of 192 pixels, then one more and a text.
    for (int i = 0; i < 9; ++i)
        game->OnCommand(
            "AddNewsVideo",
            (std::to_string(100 + i) + " " + EntrySprite(192) + " Mov\\m" + std::to_string(i) + ".qmv").c_str());
    game->OnCommand("AddNewsText", "900");
    auto* inGame = dynamic_cast<CGameInterface*>(game->GetMainInterface());
    ASSERT_NE(inGame, nullptr);
    // Kept to check that the journal borrows this very area while it is open and that the band has
    // it back afterwards.
    CLayoutArea* back = inGame->GetBackToGameArea();

    game->PostStartModule(new CJournal);
    Pass();
    auto* module = dynamic_cast<CJournal*>(game->GetCurModule());
    ASSERT_NE(module, nullptr) << Log();
    CJournalInterface* journal = module->GetInterface();
    ASSERT_EQ(game->GetCurInterface(), journal);
    // Four entries of 192 pixels fill a page, two to a column: entries 0 to 3, then 4 to 7, then 8
    // and the text as entry 9 on page 3.
    EXPECT_EQ(JournalPageNumber(), 3);
    EXPECT_EQ(Buttons(*journal), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(AreaNames(journal->GetColumn(0)),
              (std::vector<std::string>{"JournalWVid( 8 Mov\\m8.qmv )", "JournalWTxt9"}));

    game->GetScriptManager().ExecuteString("SendCommand('JournalPrev', '')");
    EXPECT_EQ(JournalPageNumber(), 2);
    EXPECT_EQ(Buttons(*journal), (std::vector<bool>{true, true, true, true}));
    // Page 2's fourth entry, the seventh of the list, at the foot of the right column.
    CLayoutContainer* right = journal->GetColumn(1);
    ASSERT_EQ(AreaNames(right),
              (std::vector<std::string>{"JournalWVid( 6 Mov\\m6.qmv )", "JournalWVid( 7 Mov\\m7.qmv )"}));
    for (int i = 0; i < 3; ++i)
        Pass();
    ClickAt(Inside(*right->GetChild(1)));
    // The number of passes is bounded, so a movie that never starts fails the check below and does
    // not hang the test.
    for (int i = 0; i < 3 && !game->IsVideoPlaying(); ++i)
        Pass();
    EXPECT_TRUE(game->IsVideoPlaying()) << Log();
    EXPECT_EQ(game->GetVideoName(), "MOV\\M7.QMV");
    for (int i = 0; i < 200 && game->IsVideoPlaying(); ++i)
        Pass();
    ASSERT_FALSE(game->IsVideoPlaying());

    ASSERT_EQ(journal->GetBorrowedBackToGame(), back);
    const POINT backAt = Inside(*back);
    // The button is held down so that the hovered area can be read while the journal is still
    // there; the release that follows lets it close.
    ClickAt(backAt, false);
    ASSERT_NE(journal->GetHoveredArea(), nullptr);
    EXPECT_EQ(journal->GetHoveredArea()->GetName(), "BackToGame")
        << backAt.x << "," << backAt.y << " " << back->GetPlacedX() << "," << back->GetPlacedY();
    SetMouse(backAt.x, backAt.y, false);
    Pass();
    // The game's own first screen, started at start-up, is current again under it.
    for (int i = 0; i < 3 && dynamic_cast<CJournal*>(game->GetCurModule()); ++i)
        Pass();
    // The current module is asked for again; the earlier module and journal pointers are not used
    // once the journal may have ended.
    EXPECT_EQ(dynamic_cast<CJournal*>(game->GetCurModule()), nullptr);
    EXPECT_EQ(game->GetCurInterface(), inGame);
    EXPECT_EQ(inGame->GetBand()->FindByName("BackToGame"), back);
    EXPECT_FALSE(back->visible);
}

// The test finds Play, Retour and VolumeBT by these names and expects Liste to be the one
// registered list.
const char* const MenusScript = R"lua(
MENUS = {}
function MENUS.Initialize()
  bMusiqueInterfacePlaying = 1
  SendCommandInterface("AddBouton2", "Play Spr\\Button.spr 900 100 200 0 1 -1 0 0")
  SendCommandInterface("AddBouton2", "Retour Spr\\Button.spr 900 100 300 0 1 -1 0 0")
  SendCommandInterface("AddText", "Title 900 1 300 50 255 255 255 HA_CENTER VA_TOP 0")
  SendCommandInterface("AddSprite", "VolumeBT Spr\\Knob.spr -1 0 600 1024 768 1 -1")
  SendCommandInterface("AddList", "Liste Spr\\List.spr 0 500 300 300 200")
  SendCommandInterface("SetMenu", "3")
end
)lua";

TEST_F(OlderScreens, TheMenuOpensAfterTheStartUpFramesAndItsSliderStoresTheVolume)
{
    Store("Scp\\Menus.scp", MenusScript);
    Store("Scp\\MenusInterface.scp", "MENUSINTERFACE = {}\nfunction MENUSINTERFACE.Initialize() end\n");
    StoreSprite("Spr\\Button.spr", NumberedImages(16, 60, 20));
    StoreSprite("Spr\\Knob.spr", {BandImage(20, 20, 0xFFFFFFFFu)});
    StoreSprite("Spr\\List.spr", NumberedImages(1, 300, 200));
    for (const char* sprite : {"Spr\\I_save_slide_top.SPR", "Spr\\I_save_slide_bas.SPR", "Spr\\I_save_slider.SPR"})
        StoreSprite(sprite, NumberedImages(1, 10, 10));
    Store("WAV\\choixmenu.wav", MonoWave(22050, 22050 * 4, 8000));
    MakeGame();
    ASSERT_TRUE(game->Start()) << Log();
    SetMouse(0, 0, false);
    auto* menus = new CMenusModule("Menus");
    game->PostStartModule(menus);
    Pass();
    ASSERT_EQ(game->GetCurModule(), menus) << Log();
    CMenuInterface* menu = menus->GetInterface();
    // The menu does not open in the pass that starts its module, so up to 80 passes are allowed
    // for the start-up frames to run out.
    for (int i = 0; i < 80 && !menu->IsOpened(); ++i)
        Pass();
    ASSERT_TRUE(menu->IsOpened());
    EXPECT_EQ(game->GetStartUpFrames(), -1);
    for (const char* name : {"Play", "Retour"}) {
        auto* button = dynamic_cast<CButtonItem2*>(menu->FindMenuArea(name)->item);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetSprite()->GetCurFrame(), 0) << name;
        EXPECT_TRUE(button->GetText()->IsVisible()) << name;
    }
    EXPECT_EQ(menu->GetRegisteredLists().size(), 1u);
    // Counted with the menu open; one item fewer is expected once the menu has ended.
    const std::size_t coreItems = game->GetCoreItems().size() - 1;

    // The knob at volume 0, pressed and dragged past the band's right end.
    CLayoutArea* knob = menu->FindMenuArea("VolumeBT");
    const POINT at = Inside(*knob);
    ClickAt(at, false);
    ASSERT_TRUE(menu->IsDragging());
    SetMouse(900, at.y, true);
    Pass();
    Pass();
    // The pointer itself is held at the band's end, not just the knob. From here on the gain is (x
    // - 400) / 195, which is 1 at 595 and 98 / 195, about 0.503, at 498.
    EXPECT_EQ(g_mouse.x, 595);
    EXPECT_NEAR(DSoundOutput::GetMasterGain(), 1.0f, 0.01f);
    // The value a pass returns follows the sound's loudness, so its ratio to the later one shows
    // that the gain reaches the output.
    const int loud = Pass();
    SetMouse(498, at.y, true);
    Pass();
    Pass();
    const int half = Pass();
    EXPECT_NEAR(DSoundOutput::GetMasterGain(), 98.0f / 195.0f, 0.01f);
    EXPECT_GT(loud, 0);
    EXPECT_NEAR(double(half) / double(loud), 98.0 / 195.0, 0.05);
    // Back to the right end before letting go, so the volume stored in the profile is 100 and not
    // the half tried above.
    SetMouse(900, at.y, true);
    Pass();
    SetMouse(900, at.y, false);
    Pass();
    EXPECT_FALSE(menu->IsDragging());
    std::string stored;
    game->GetProfileVar(game->GetProfileName(), "nVolume", stored);
    EXPECT_EQ(stored, "100");

    TestClock clock;
    SetTestClock(&clock);
    game->PostEndModule();
    for (int i = 0; i < 5 && dynamic_cast<CMenusModule*>(game->GetCurModule()); ++i)
        Pass();
    // The clock is a local variable and has to be taken out before the test returns. No ASSERT may
    // come between setting and removing it, as that would leave early with the pointer still in
    // place.
    SetTestClock(nullptr);
    EXPECT_EQ(dynamic_cast<CMenusModule*>(game->GetCurModule()), nullptr);
    EXPECT_EQ(game->GetCoreItems().size(), coreItems);
}

} // namespace
