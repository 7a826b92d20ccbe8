// The game's dialogue manager: told keys per dialogue, the scene's notifications, the cursor
// hidden while a retort plays, and the subject filter of PlaySubjectId2.

#include "game/interface/BandFolder.h"

#include "game/GameDialogManager.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "script/ScriptGlobals.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Each test gets its own started game. BandFolder supplies the game pointer, the band and the
// recorded events, and the tests drive the dialogue manager directly, without a dialogue script.
class GameDialogManagerTest : public testing::Test, public BandFolder {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests may use the game pointer
    // without checking it.
    void SetUp() override { ASSERT_TRUE(StartGame()) << Log(); }
    CGameDialogManager& Dialogs() const { return *game->GetDialogManager(); }
};

TEST_F(GameDialogManagerTest, TheGameTakesItsOwnManager)
{
    // The qualified call bypasses any override and asks the base class itself, so both ways must
    // lead to one object.
    EXPECT_EQ(static_cast<CDialogManager*>(game->GetDialogManager()), game->CCore::GetDialogManager());
}

TEST_F(GameDialogManagerTest, ToldKeysKeepQuestionsAndRetortsPerDialogue)
{
    // The dialogue's name and an underscore go in front only when the text begins with a capital
    // Q_ or R_ and the name isn't empty. "12Q_x" has its Q_ too late and stays as it is.
    const struct {
        const char* dialogue;
        const char* text;
        const char* key;
    } cases[] = {
        {"", "Q_Hello", "Q_Hello"},
        {"Valdo", "Q_Hello", "Valdo_Q_Hello"},
        {"Valdo", "R_Bye", "Valdo_R_Bye"},
        {"Valdo", "12Q_x", "12Q_x"},
        {"Valdo", "42", "42"},
        {"Valdo", "", ""},
        {"Valdo", "q_lower", "q_lower"},
        {"Valdo", "Hello", "Hello"},
    };
    for (const auto& c : cases) {
        // ToldKey takes only the text and reads the dialogue's name from this script global, so
        // the global has to be set first.
        ScriptSetGlobalString("sDialName", c.dialogue);
        EXPECT_EQ(CGameDialogManager::ToldKey(c.text), c.key) << c.dialogue << " " << c.text;
    }
}

TEST_F(GameDialogManagerTest, AKeyToldUnderOneDialogueIsNotToldUnderAnother)
{
    ScriptSetGlobalString("sDialName", "B");
    Dialogs().SetRetortTold("Q_Hello");
    EXPECT_TRUE(Dialogs().HasRetortBeenTold("Q_Hello"));
    ScriptSetGlobalString("sDialName", "A");
    // The lookup now asks for A_Q_Hello, while the map holds B_Q_Hello.
    EXPECT_FALSE(Dialogs().HasRetortBeenTold("Q_Hello"));
    // A bare number gets no prefix, so telling it under A also counts under B.
    Dialogs().SetRetortTold("42");
    ScriptSetGlobalString("sDialName", "B");
    EXPECT_TRUE(Dialogs().HasRetortBeenTold("42"));
    // The map is ordered byte by byte: capitals before small letters.
    Dialogs().SetRetortTold("a");
    Strings keys;
    for (const auto& [key, told] : Dialogs().GetToldMap())
        keys.push_back(key);
    // By first byte: '4' is 0x34, 'B' is 0x42 and 'a' is 0x61.
    EXPECT_EQ(keys, (Strings{"42", "B_Q_Hello", "a"}));
    Dialogs().Clear();
    // Clear leaves the told keys in place.
    EXPECT_TRUE(Dialogs().HasRetortBeenTold("42"));
}

TEST_F(GameDialogManagerTest, TheSceneHearsWhenASubjectStartsAndARetortEnds)
{
    EnterRecordingRoom();
    // Reading the events also empties the list, so the later checks see only what came after.
    Events();
    ScriptSetGlobalString("sDialName", "Guard");
    Dialogs().AddSpeaker("Guard", CColor(0xFF40C040));
    Dialogs().AddSubject("Q_Who", 310, false);
    Dialogs().AddSubjectRetort("Q_Who", "Guard", 300);
    EXPECT_TRUE(Dialogs().StartSubject("Q_Who"));
    EXPECT_TRUE(Dialogs().HasRetortBeenTold("Q_Who"));
    EXPECT_EQ(Dialogs().GetToldMap().count("Guard_Q_Who"), 1u);
    EXPECT_EQ(Events(), (Strings{"StartSubject Q_Who 0"}));

    // No retort is running yet, so this is refused and sends the scene nothing; the list below
    // holds a single EndRetort.
    EXPECT_FALSE(Dialogs().EndRetort(300));
    EXPECT_TRUE(Dialogs().StartRetort());
    EXPECT_FALSE(Band().IsCursorVisible());
    EXPECT_TRUE(Dialogs().EndRetort(300));
    // A retort is told under its number written as text.
    EXPECT_TRUE(Dialogs().HasRetortBeenTold("300"));
    EXPECT_EQ(Events(), (Strings{"EndRetort Q_Who 300"}));

    // A subject that is not there is still told, and the scene hears it without a name.
    EXPECT_TRUE(Dialogs().StartSubject("Q_None"));
    EXPECT_TRUE(Dialogs().HasRetortBeenTold("Q_None"));
    // The two spaces enclose the empty name.
    EXPECT_EQ(Events(), (Strings{"StartSubject  0"}));
}

TEST_F(GameDialogManagerTest, WithoutASceneNothingIsSentAndTheKeysAreStillTold)
{
    Dialogs().AddSubject("Q_Who", 310, false);
    EXPECT_TRUE(Dialogs().StartSubject("Q_Who"));
    EXPECT_TRUE(Dialogs().HasRetortBeenTold("Q_Who"));
}

TEST_F(GameDialogManagerTest, PlaySubjectId2PassesOverHiddenSubjects)
{
    Dialogs().AddSubject("Q_Hidden", 7, false);
    // Both subjects have number 7 and this one was added first, so without the flag it would be
    // the first match.
    Dialogs().SetDialogFlag("Q_Hidden", 2, 1);
    Dialogs().AddSubject("Q_Shown", 7, false);
    Dialogs().AddSubjectRetort("Q_Shown", "Guard", 300);
    EXPECT_TRUE(Dialogs().PlaySubjectId2(7));
    ASSERT_NE(Dialogs().GetCurSubject(), nullptr);
    EXPECT_EQ(Dialogs().GetCurSubject()->name, "Q_Shown");
    // The slot answers true even when no subject qualifies.
    EXPECT_TRUE(Dialogs().PlaySubjectId2(8));
}

TEST_F(GameDialogManagerTest, OnlyARequestToShowProposesTheSubjects)
{
    Dialogs().AddSubject("Q_Who", 310, false);
    EXPECT_TRUE(Dialogs().ProposeSubjects(false));
    EXPECT_FALSE(Band().IsMultipleChoiceOpen());
    EXPECT_TRUE(Dialogs().ProposeSubjects(true));
    EXPECT_TRUE(Band().IsMultipleChoiceOpen());
}

// A game that ends while its subject list holds the world gives the world's class-wide locks
// back: the next game's sprites, zones and panorama hear the mouse again.
TEST_F(GameDialogManagerTest, AGameEndedInADialogueLeavesTheWorldUnlocked)
{
    // Taken before the subjects lock the world, to compare with the value after the game has
    // ended.
    const std::array<float, 4> deadScreen = CWarpItem::GetCameraDeadScreen();
    Dialogs().AddSubject("Q_Who", 310, false);
    ASSERT_TRUE(Dialogs().ProposeSubjects(true));
    ASSERT_TRUE(Band().IsWorldLocked());
    EXPECT_FALSE(CSpwItem::IsNotifyEnabled());
    CCore::SetInstance(nullptr);
    // The fixture's pointer is cleared too, so that nothing reaches the ended game through it.
    game = nullptr;
    EXPECT_TRUE(CSpwItem::IsNotifyEnabled());
    EXPECT_TRUE(CZoneItem::IsNotifyEnabled());
    EXPECT_EQ(CWarpItem::GetCameraDeadScreen(), deadScreen);
}

} // namespace
