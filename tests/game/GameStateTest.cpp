// The game's state belongs to the game: a new game starts from a first start's values whatever
// the game before it changed, the parts of the game reach the installed game's state, and a
// part run without a game gets one.

#include "game/Game.h"
#include "game/GameDialogManager.h"
#include "game/inventory/Inventory.h"
#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/screens/notebook/CelestialMapPage.h"
#include "game/screens/notebook/FountainState.h"
#include "game/screens/notebook/GearPuzzle.h"
#include "game/state/JournalEntry.h"

#include <gtest/gtest.h>

namespace {

// Uses no game folder and starts no game: a CGame that is made and installed is enough to reach
// the state.
class GameStateTest : public testing::Test {
protected:
    // Runs after each test, so that no game and none of its changed state is left installed for
    // the next one.
    ~GameStateTest() override { CCore::SetInstance(nullptr); }

    // One change to each part of the state, through the parts' own calls.
    static void ChangeEverything()
    {
        // Each value set from here on differs from the one a new game is expected to hold, such as
        // page 2 against 1 or wheel 17 against 0, so a value carried over would show.
        CInventory::InitTools();
        CInventory::GetTab(2)[{3, 1}] = CSlotEntry{"Pomme", -1, 0, true};
        CInventory::GetObjectInHand() = CSlotEntry{"Cle", -1, 0, true};
        *CInventory::GetSheetState(4) = 3;
        *CInventory::GetCurrentSheet() = 6;
        AppendJournalEntry(CJournalEntry{CJournalEntry::Text, 310, "", ""});
        JournalPageNumber() = 2;
        CCarnetPuzzleState::Get().wheels[1] = 17;
        CCarnetPuzzleState::Get().nPressState = 1;
        CFountainState::Get().nJackState = 4;
        GearPuzzle::Level() = GearPuzzle::Solved;
        CelestialMap::State() = CelestialMap::Solved;
        CGameDialogManager::ToldMap told = {{"Valdo_Q_Hello", true}};
        CGameState::Current().told = told;
    }
};

TEST_F(GameStateTest, TheStateIsTheInstalledGames)
{
    CGame* game = new CGame;
    CCore::SetInstance(game);
    // Compares addresses, not contents: an equal copy of the state would fail.
    EXPECT_EQ(&CGameState::Current(), &game->GetState());
    EXPECT_EQ(&CGame::GetGame(), game);
    ChangeEverything();
    // The changes went in through the parts' own calls and are read back here from the game
    // object, which shows that both reach the same storage. at() throws if the entry is not there.
    EXPECT_EQ(game->GetState().inventory.tabs[2].at({3, 1}).text, "Pomme");
    EXPECT_EQ(game->GetState().journal.entries.size(), 1u);
    EXPECT_EQ(game->GetState().puzzles.wheels[1], 17);
    EXPECT_EQ(game->GetState().pages.gearLevel, GearPuzzle::Solved);
    EXPECT_TRUE(game->GetState().told.contains("Valdo_Q_Hello"));
}

TEST_F(GameStateTest, ANewGameStartsFromTheFirstStartsValues)
{
    CCore::SetInstance(new CGame);
    ChangeEverything();
    // The changes were made in the first game's state; this one is installed over it with nothing
    // reset by hand.
    CCore::SetInstance(new CGame);
    CInventory::InitTools();

    EXPECT_EQ(CInventory::Count("Pomme"), 0);
    EXPECT_EQ(CInventory::Count("Cle"), 0);
    EXPECT_EQ(*CInventory::GetSheetState(4), 0);
    EXPECT_EQ(*CInventory::GetCurrentSheet(), 0);
    EXPECT_TRUE(JournalEntries().empty());
    EXPECT_EQ(JournalPageNumber(), 1);
    EXPECT_EQ(CCarnetPuzzleState::Get().wheels[1], 0);
    EXPECT_EQ(CCarnetPuzzleState::Get().nPressState, 0);
    EXPECT_EQ(CFountainState::Get().nJackState, 0);
    EXPECT_EQ(GearPuzzle::Level(), GearPuzzle::Untouched);
    EXPECT_EQ(CelestialMap::State(), CelestialMap::Unsolved);
    EXPECT_TRUE(CGameState::Current().told.empty());
}

TEST_F(GameStateTest, APartRunWithoutAGameGetsOne)
{
    // Makes sure no game is installed, so the one found below can only have come from the call to
    // InitTools.
    CCore::SetInstance(nullptr);
    CInventory::InitTools();
    EXPECT_NE(dynamic_cast<CGame*>(CCore::GetInstalled()), nullptr);
    EXPECT_EQ(&CGameState::Current(), &CGame::GetGame().GetState());
}

} // namespace
