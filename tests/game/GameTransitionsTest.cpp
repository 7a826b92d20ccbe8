// The game's two filters and its factories: the end of a frame with each switch, the filters
// around a display reset, the transition table with its faders and their durations, and the
// module table.

#include "GameFolder.h"

#include "core/ui/Interface.h"
#include "display/device/Display.h"
#include "game/ModuleTable.h"
#include "game/screens/notebook/Carnet.h"
#include "game/screens/viewer/MediaViewer2.h"
#include "game/MusicManager.h"
#include "support/BackBufferPixel.h"
#include "ui/fades/ScreenFader.h"
#include "ui/fades/ScriptFader.h"

#include <gtest/gtest.h>

namespace {

// Each test begins with a started game. If the start fails, the fatal check in SetUp keeps the
// test's body from running, so the tests use game without checking it.
class GameTransitionsTest : public testing::Test, public GameFolder {
protected:
    void SetUp() override { ASSERT_TRUE(StartGame()) << Log(); }

    // The frame's end on a cleared screen, within a scene; the pixel at the screen's centre.
    DWORD EndFrameOver(DWORD background, bool complete)
    {
        CDisplay::BeginScene();
        // The background is given as plain RGB and made opaque here: 0x000008 clears the screen to
        // 0xFF000008.
        ClearScreen(CColor(0xFF000000 | background));
        game->OnEndFrame(complete);
        CDisplay::EndScene();
        // Read once the scene has ended, so that the drawing is done. The mask drops the alpha
        // byte, which lets the cases give their pixels as RRGGBB.
        return BackBufferPixel(320, 240) & 0xFFFFFF;
    }
};

TEST_F(GameTransitionsTest, BothFiltersAreMadeWithTheirColoursAtStartUp)
{
    EXPECT_EQ(game->GetColorFilter().GetBlendMode(), CColorFilter::Additive);
    EXPECT_EQ(game->GetFadeFilter().GetBlendMode(), CGame::FadeBlend);
    EXPECT_EQ(game->GetColorFilter().GetColor().value, CGame::DefaultFilterColour);
    EXPECT_EQ(game->GetFadeFilter().GetColor().value, CGame::DefaultFilterColour);
    EXPECT_FALSE(game->IsColorFilterOn());
    EXPECT_FALSE(game->IsFadeFilterOn());
    // Software rendering: each keeps a copy of the screen.
    EXPECT_NE(game->GetColorFilter().GetSurface().GetSurface(), nullptr);
    EXPECT_NE(game->GetFadeFilter().GetSurface().GetSurface(), nullptr);
}

// In software rendering both filters add their colour; the music is updated whatever the
// frame.
TEST_F(GameTransitionsTest, EndOfFrameDrawsTheFiltersOfCompleteFramesOnly)
{
    // Each filter adds to a channel of its own, red here and green below, over a blue background,
    // so the pixel tells which of them drew. With both on, 0x000008 + 0x100000 + 0x002000 gives
    // 0x102008; the 0x80 in the alpha byte does not halve the colours.
    game->SetColorFilterColor(CColor(0x80100000));
    game->SetFadeFilterColor(CColor(0x80002000));
    struct Case {
        bool colour;
        bool fade;
        bool complete;
        DWORD pixel;
    };
    // The last row has both switches on but an incomplete frame, and must show the bare
    // background.
    const Case cases[] = {
        {false, false, true, 0x000008}, {true, false, true, 0x100008}, {false, true, true, 0x002008},
        {true, true, true, 0x102008},   {true, true, false, 0x000008},
    };
    CMusicManager& music = *game->GetMusicManager();
    for (const Case& c : cases) {
        game->SetColorFilterOn(c.colour);
        game->SetFadeFilterOn(c.fade);
        // Asked for anew in each pass, since the frame before has left the manager Idle. The file
        // does not exist, so after the frame's update the manager must be Idle again, for the
        // incomplete frame too.
        music.Playmusic("snd\\missing.ogg", 80);
        EXPECT_EQ(EndFrameOver(0x000008, c.complete), c.pixel) << c.colour << c.fade << c.complete;
        EXPECT_EQ(music.GetState(), CMusicManager::Idle) << c.colour << c.fade << c.complete;
    }
}

TEST_F(GameTransitionsTest, FiltersAreReleasedAndMadeAgainAroundADisplayReset)
{
    // Set before the release, so that the check at the end of the first part shows the colour
    // outliving the surface.
    game->SetColorFilterColor(CColor(0x80200000));
    // Release and refresh are called by hand here to look at the state between them; ResetDisplay
    // below goes through the whole reset in one call.
    game->ReleaseItems();
    EXPECT_EQ(game->GetColorFilter().GetSurface().GetSurface(), nullptr);
    EXPECT_EQ(game->GetFadeFilter().GetSurface().GetSurface(), nullptr);
    game->RefreshItems();
    EXPECT_NE(game->GetColorFilter().GetSurface().GetSurface(), nullptr);
    EXPECT_NE(game->GetFadeFilter().GetSurface().GetSurface(), nullptr);
    EXPECT_EQ(game->GetColorFilter().GetColor().value, 0x80200000u);

    // Through the whole reset, filters and transition included.
    ASSERT_NE(game->CreateTransition(1), nullptr);
    game->SetColorFilterOn(true);
    EXPECT_TRUE(game->ResetDisplay());
    // Over black the pixel is the filter's colour alone, which shows that the filter draws after
    // the reset and has kept its colour and its switch. The fade filter was not turned on and adds
    // nothing.
    EXPECT_EQ(EndFrameOver(0, true), 0x200000u);
}

TEST_F(GameTransitionsTest, TransitionNumbersMakeTheirFadersWithTheirDurations)
{
    struct Case {
        int number;
        bool made;
        bool script;
        std::int32_t duration;
    };
    // Script faders begin at 32000: 31999, just below, makes nothing, while 40000 still does.
    // Among them 33000 takes 2000 and the others 700; among the screen faders 10 takes 2000 and
    // the others 350. The zero durations belong to numbers that make no fader and are not
    // compared.
    const Case cases[] = {
        {1, true, false, 350},     {25, true, false, 350},   {10, true, false, 2000},  {32000, true, true, 700},
        {33000, true, true, 2000}, {40000, true, true, 700}, {31999, false, false, 0}, {0, false, false, 0},
        {2, false, false, 0},      {-1, false, false, 0},
    };
    for (const Case& c : cases) {
        // Taken before the call and compared by address only, when nothing is made. For 31999 it
        // is the fader that 40000 made in the pass before.
        IFader* previous = game->GetLastTransition();
        IFader* made = game->CreateTransition(c.number);
        // Fatal, so that past this point a null fader means a number that was expected to make
        // none.
        ASSERT_EQ(made != nullptr, c.made) << c.number;
        if (!made) {
            // The one made before stays.
            EXPECT_EQ(game->GetLastTransition(), previous) << c.number;
            continue;
        }
        EXPECT_EQ(game->GetLastTransition(), made);
        EXPECT_EQ(dynamic_cast<CScriptFader*>(made) != nullptr, c.script) << c.number;
        // Together with the check above, this asks for exactly one of the two kinds.
        EXPECT_EQ(!c.script, dynamic_cast<CScreenFader*>(made) != nullptr) << c.number;
        // The duration is read through CFader, so the IFader pointer is cast first.
        EXPECT_EQ(dynamic_cast<CFader*>(made)->GetDuration(), c.duration) << c.number;
    }
}

TEST_F(GameTransitionsTest, WithTheFadeFilterOnNoTransitionIsMade)
{
    // Made while the filter is still off, so that there is a fader which the refused request must
    // leave in place.
    IFader* previous = game->CreateTransition(10);
    ASSERT_NE(previous, nullptr);
    game->SetFadeFilterOn(true);
    EXPECT_EQ(game->CreateTransition(1), nullptr);
    EXPECT_EQ(game->GetLastTransition(), previous);
    // The core's request gets none either.
    game->StartTransition(1);
    EXPECT_FALSE(game->IsTransitionRunning());
    game->SetFadeFilterOn(false);
    // The same number that was refused above now runs, so the filter's switch alone made the
    // difference.
    game->StartTransition(1);
    EXPECT_TRUE(game->IsTransitionRunning());
    EXPECT_EQ(game->GetTransition(), game->GetLastTransition());
}

// The script fader reports to the script of the interface current when it was made.
TEST_F(GameTransitionsTest, TheScriptFaderTellsTheCurrentInterfacesScript)
{
    CInterface* main = game->GetMainInterface();
    ASSERT_NE(main, nullptr);
    // The main interface must have a script of its own; otherwise its handle would equal NoScript
    // and the two halves of the test could not be told apart.
    ASSERT_NE(main->GetScriptHandle(), CScriptFader::NoScript);
    auto* fader = dynamic_cast<CScriptFader*>(game->CreateTransition(32000));
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->GetScriptHandle(), main->GetScriptHandle());

    // With no current interface there is no script to report to, and the fader must still be made.
    game->SetCurInterface(nullptr);
    fader = dynamic_cast<CScriptFader*>(game->CreateTransition(33000));
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->GetScriptHandle(), CScriptFader::NoScript);
    // Puts the main interface back, so the game ends with the current interface it had before the
    // test changed it.
    game->SetCurInterface(main);
}

TEST_F(GameTransitionsTest, ModuleNamesAreLookedUpWithoutRegardToCase)
{
    struct Case {
        const char* name;
        const char* key;
        const char* script;
        const char* interfaceScript;
    };
    // The key column holds the table's own spelling, which the row must give back whatever the
    // case of the name asked for. A null key means that no row is expected: "Menus2" occurs in a
    // script's file name but is not a key. Null scripts mark rows that carry none.
    const Case cases[] = {
        {"menus", "Menus", "SCP\\Menus2.scp", "SCP\\Menus2Interface.scp"},
        {"MENUS", "Menus", "SCP\\Menus2.scp", "SCP\\Menus2Interface.scp"},
        {"Menus", "Menus", "SCP\\Menus2.scp", "SCP\\Menus2Interface.scp"},
        {"journal", "Journal", "SCP\\Journal.scp", "SCP\\JournalInterface.scp"},
        {"Credits", "Credits", "SCP\\Credits2.scp", "SCP\\Credits2Interface.scp"},
        {"AVATAR", "Avatar", "SCP\\Avatar.scp", "SCP\\AvatarInterface.scp"},
        {"bonus", "Bonus", nullptr, nullptr},
        {"Profiles", "Profiles", nullptr, nullptr},
        {"atelier", "Atelier", nullptr, nullptr},
        {"CARNET", "Carnet", nullptr, nullptr},
        {"comics", "Comics", nullptr, nullptr},
        {"msgbox", "MsgBox", nullptr, nullptr},
        {"MediaViewer", nullptr, nullptr, nullptr},
        {"Menus2", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const CModuleRow* row = FindModuleRow(c.name);
        // Fatal in both directions: a missing row and an unexpected one each stop the test before
        // the row is used.
        ASSERT_EQ(row != nullptr, c.key != nullptr) << c.name;
        if (!row)
            continue;
        // This comparison does regard case, so "MENUS" has to lead to the row spelled "Menus".
        EXPECT_STREQ(row->key, c.key);
        // Null is turned into "" on both sides, because a std::string must not be built from a
        // null pointer. A row with an empty script would therefore pass as one with none.
        EXPECT_EQ(row->script ? std::string(row->script) : "", c.script ? c.script : "") << c.name;
        EXPECT_EQ(row->interfaceScript ? std::string(row->interfaceScript) : "",
                  c.interfaceScript ? c.interfaceScript : "")
            << c.name;
    }
    EXPECT_EQ(FindModuleRow(nullptr), nullptr);
}

// A name outside the table makes nothing; a module's own name is no key.
TEST_F(GameTransitionsTest, ANameOutsideTheTablePostsNothing)
{
    // The start has already posted the Menus module; serving it empties the queue, so a command
    // found below could only come from the names tried here.
    game->ServeCommands();
    for (const char* name : {"MediaViewer", "nothing"}) {
        // The qualified call runs CGame's own CreateModule, passing over any override in the class
        // of the test's game.
        EXPECT_EQ(game->CGame::CreateModule(name), nullptr) << name;
        EXPECT_TRUE(game->GetCommands().empty()) << name;
    }
}

// The menus, journal, credits and avatar screens are page viewers with their row's scripts.
TEST_F(GameTransitionsTest, ThePageViewerRowsMakeAPageViewerWithTheirScripts)
{
    struct Case {
        const char* name;
        const char* script;
        const char* interfaceScript;
    };
    const Case cases[] = {
        {"menus", "SCP\\Menus2.scp", "SCP\\Menus2Interface.scp"},
        {"Journal", "SCP\\Journal.scp", "SCP\\JournalInterface.scp"},
        {"CREDITS", "SCP\\Credits2.scp", "SCP\\Credits2Interface.scp"},
        {"avatar", "SCP\\Avatar.scp", "SCP\\AvatarInterface.scp"},
    };
    for (const Case& c : cases) {
        // Empties the queue at each pass; otherwise the command of the previous module would still
        // be there and the count of one would fail.
        game->ServeCommands();
        CScriptObject* module = game->CGame::CreateModule(c.name);
        // A null module gives a null viewer as well, so the check below covers both a module not
        // made and one of another kind.
        auto* viewer = dynamic_cast<CMediaViewer2*>(module);
        ASSERT_NE(viewer, nullptr) << c.name;
        EXPECT_EQ(viewer->GetModuleScript(), c.script);
        EXPECT_EQ(viewer->GetInterfaceScript(), c.interfaceScript);
        ASSERT_EQ(game->GetCommands().size(), 1u) << c.name;
        // The posted command must hold the very object that was returned, not a second one made
        // for the queue.
        EXPECT_EQ(game->GetCommands()[0].module.get(), module);
    }
}

// The notebook keeps its own scripts; the inventory screen sets the snapshot flag itself.
TEST_F(GameTransitionsTest, TheCarnetRowMakesTheNotebookWithoutItsSnapshotFlag)
{
    // Clears the start's own command, so that the single one counted at the end is the notebook's.
    game->ServeCommands();
    CScriptObject* module = game->CGame::CreateModule("carnet");
    auto* notebook = dynamic_cast<CCarnet*>(module);
    ASSERT_NE(notebook, nullptr);
    // Making the notebook by its name must leave the flag off; a default of true would turn each
    // notebook opened this way into a snapshot.
    EXPECT_FALSE(notebook->IsSnapshot());
    ASSERT_EQ(game->GetCommands().size(), 1u);
    EXPECT_EQ(game->GetCommands()[0].module.get(), module);
}

} // namespace
