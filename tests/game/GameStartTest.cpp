// The game's start-up: what it hands to the core, its steps after the core has started, in
// their order, and the failures that stop it.

#include "GameFolder.h"

#include "core/ui/Interface.h"
#include "game/GameSaveManager.h"
#include "game/MusicManager.h"
#include "platform/win32/TopLevelWindows.h"
#include "ui/widgets/KeyboardBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Strings = std::vector<std::string>;

// The buffer starts empty, so a failed call gives "", and a title longer than 255 characters comes
// back cut short.
std::string WindowTitle(HWND window)
{
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    return title;
}

// Has no SetUp: each test starts the game itself, so it can change files, settings or cursor loops
// first. The cursor test uses MakeGame and Start separately for that reason.
class GameStartTest : public testing::Test, public GameFolder {};

TEST_F(GameStartTest, TheCoreIsGivenTheGamesCreationInfo)
{
    ASSERT_TRUE(StartGame()) << Log();
    const CCoreCreateInfo& info = game->recordedInfo;
    // Compared as plain text with the ".." steps left in, so a path tidied to the same folder
    // would not match.
    EXPECT_EQ(game->dataPath, ProgramFolder() + "..\\..\\Datas");
    EXPECT_EQ(game->textDatabase, "Txt\\Fendral.bin");
    EXPECT_EQ(info.mainInterface, game->GetMainInterface());
    EXPECT_EQ(info.saveManager, game->GetSaveManager());
    // The cast checks the object's real type, which the pointer comparison above cannot tell.
    EXPECT_NE(dynamic_cast<CGameSaveManager*>(info.saveManager), nullptr);
    EXPECT_EQ(info.fontCount, 13u);
    EXPECT_EQ(info.thumbnailWidth, 200u);
    EXPECT_EQ(info.thumbnailHeight, 150u);

    // Height, weight, italic, struck out, underlined.
    const int expected[13][5] = {{16, 700, 0, 0, 0}, {20, 700, 0, 0, 0}, {30, 700, 0, 0, 0}, {12, 700, 0, 0, 0},
                                 {14, 700, 0, 0, 0}, {25, 700, 0, 0, 0}, {37, 700, 0, 0, 0}, {15, 700, 0, 1, 0},
                                 {20, 700, 0, 0, 0}, {20, 700, 0, 0, 0}, {16, 400, 1, 0, 0}, {16, 400, 1, 0, 1},
                                 {16, 400, 1, 1, 0}};
    // Fatal, because the loop below indexes fonts 0 to 12 and would read past the end of a shorter
    // list.
    ASSERT_EQ(game->fonts.size(), 13u);
    for (std::size_t i = 0; i < 13; ++i) {
        const FontDescriptor& font = game->fonts[i];
        EXPECT_STREQ(font.face, "Times New Roman") << i;
        // One comparison of five values, in the column order of the table: row 11, {16, 400, 1, 0,
        // 1}, is italic and underlined but not struck out. The extra parentheses keep the commas
        // inside the braces from splitting the macro's arguments.
        EXPECT_EQ((std::vector<int>{font.height, font.weight, font.italic, font.strikeOut, font.underline}),
                  (std::vector<int>(expected[i], expected[i] + 5)))
            << i;
    }
}

TEST_F(GameStartTest, StepsAfterTheCoreRunInTheirOrder)
{
    ASSERT_TRUE(StartGame()) << Log();
    // The filter takes bare call names while the expected entries carry their arguments, so the
    // check covers order, arguments and number: a step run twice would add an entry and fail.
    EXPECT_EQ(Only(g_calls, {"Create", "Menu::Create", "CreateModule"}),
              (Strings{"Create", "Menu::Create Menu scp\\BUILDMENU.scp [] 100.000000", "CreateModule Menus"}));

    // The engine message box's look.
    EXPECT_EQ(CMsgBox::GetBackground(), "spr\\I_popup_H.SPR");
    // Indexed by the setting itself, so the rows must stand in the order of the settings' values,
    // and those values must run from 0 to 3. The outer two settings share one sprite and label,
    // the inner two the other.
    const std::pair<const char*, std::int32_t> buttons[] = {{"spr\\I_popup_H_boutonG.SPR", 185},
                                                            {"spr\\I_popup_H_boutonD.SPR", 186},
                                                            {"spr\\I_popup_H_boutonD.SPR", 186},
                                                            {"spr\\I_popup_H_boutonG.SPR", 185}};
    for (CMsgBox::Setting s : {CMsgBox::SettingA, CMsgBox::SettingB, CMsgBox::SettingC, CMsgBox::SettingD}) {
        EXPECT_EQ(CMsgBox::GetButton(s).spriteFile, buttons[s].first) << s;
        EXPECT_EQ(CMsgBox::GetButton(s).labelId, buttons[s].second) << s;
    }

    EXPECT_EQ(game->GetWaitCursorIndex(), 14);
    // The title comes from the game's texts: MissingTextsGiveEmptyTexts starts with text 185 alone
    // and finds the title empty.
    EXPECT_EQ(WindowTitle(game->GetWindowHandle()), "Fendral test");
    // The main interface takes the core's screen size in place of its 1024 by 768.
    ASSERT_NE(game->GetMainInterface(), nullptr);
    // The interface gives its size as int and the core as an unsigned value; the cast keeps the
    // comparison between like types.
    EXPECT_EQ(game->GetMainInterface()->GetWidth(), static_cast<int>(game->GetScreenWidth()));
    EXPECT_EQ(game->GetMainInterface()->GetHeight(), static_cast<int>(game->GetScreenHeight()));
    // Guards the width check above: on a screen 1024 wide it would pass even if the interface had
    // kept its design width.
    EXPECT_NE(game->GetScreenWidth(), 1024u);
    // And so does the interface camera, so that hardware sprites placed in screen pixels are
    // not rescaled to the interface's design size.
    EXPECT_EQ(game->GetCamera(1).GetWidth(), game->GetCamera(0).GetWidth());
    EXPECT_EQ(game->GetCamera(1).GetHeight(), game->GetCamera(0).GetHeight());
    EXPECT_TRUE(game->IsSpriteItemCursor());
    EXPECT_FALSE(game->IsClampCursor());
    EXPECT_TRUE(game->IsCursorAboveItem());
    ASSERT_NE(game->GetMusicManager(), nullptr);
    EXPECT_EQ(game->GetMusicManager()->GetState(), CMusicManager::Idle);
    EXPECT_NE(game->GetDialogManager(), nullptr);

    // The members as made.
    EXPECT_EQ(game->GetStartUpFrames(), 2);
    EXPECT_FALSE(game->IsVideoSkipLatched());
    EXPECT_FALSE(game->IsVersionDisplay());
    // The core's failure lines begin with this word, as the lines expected in
    // StartFailsWithTheCoresLineWhenTheDataIsMissing show, so its absence means no such line was
    // written.
    EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

TEST_F(GameStartTest, TheMenusModuleStartsAtTheFirstFrameUnlessLoadAndSetIsSet)
{
    struct Case {
        const char* loadAndSet;
        Strings calls;
    };
    // An empty value counts as not set. The other two stand for a plain switch and a save's name,
    // and both must keep the Menus module from being made at all, not merely from starting.
    const Case cases[] = {
        {"", {"CreateModule Menus", "Module::Start Menus"}},
        {"1", {}},
        {"Save.001", {}},
    };
    for (const Case& c : cases) {
        // Set before StartGame, so that the value is in place when the start-up decides whether to
        // make the module.
        Set("sLoadAndSet", c.loadAndSet);
        ASSERT_TRUE(StartGame()) << Log();
        // Making a module posts a command, and serving the queue stands in for the first frame;
        // without it the module would be made but Module::Start would not be recorded.
        game->ServeCommands();
        EXPECT_EQ(Only(g_calls, {"CreateModule", "Module::Start"}), c.calls) << c.loadAndSet;
        // A module is expected to be current exactly in the case that lists calls, so the one list
        // drives both checks.
        EXPECT_EQ(game->GetCurModule() != nullptr, !c.calls.empty()) << c.loadAndSet;
        // The record outlives each game of the loop. Left uncleared, the first case's two calls
        // would show up in the "1" case, which expects none.
        g_calls.clear();
    }
}

// Entries 6, 9, 10, 12 and 13 loop; the others up to the wait cursor (14) play once; entry 15
// keeps its own switch. Start-up, the display's refresh and the game's reset mark them.
TEST_F(GameStartTest, CursorLoopsAreMarkedOverTheTable)
{
    // Answers for entries 0 to 14 only. It gives false for 15, which its callers treat apart.
    auto loops = [](std::size_t index) {
        return index == 6 || index == 9 || index == 10 || index == 12 || index == 13;
    };
    auto expectMarked = [&](const char* road) {
        for (std::uint32_t index = 0; index < 16; ++index) {
            const CCursorEntry* entry = game->GetCursorEntry(index);
            ASSERT_NE(entry, nullptr);
            // A fatal failure here leaves the lambda, not the test, so the later roads are still
            // tried.
            ASSERT_NE(entry->item, nullptr) << index;
            // Entry 15 is expected to loop on each road because it was given looping below and the
            // game must leave it so.
            EXPECT_EQ(entry->item->IsLooping(), index == 15 || loops(index)) << road << " " << index;
        }
    };
    // Turns entries 0 to 14 to the opposite of what is expected, so a road that marks nothing
    // fails. Entry 15 is left out, so its loop from the start must last through the refresh and
    // the reset.
    auto unmark = [&] {
        for (std::uint32_t index = 0; index < 15; ++index)
            game->GetCursorEntry(index)->item->SetLooping(!loops(index));
    };

    // Made and started in two steps, because cursorLoops has to be filled before Start.
    MakeGame();
    // Every entry the opposite of what the game gives it; entry 15 the opposite of "play once".
    for (std::size_t index = 0; index < 16; ++index)
        game->cursorLoops.push_back(index == 15 || !loops(index));
    // Start must now flip entries 0 to 14: entry 6 goes in as false and must come out looping,
    // entry 0 goes in as true and must come out playing once.
    ASSERT_TRUE(game->Start()) << Log();
    expectMarked("start-up");

    unmark();
    game->RefreshItems();
    expectMarked("refresh");
    unmark();
    game->OnResetGame();
    expectMarked("reset");
}

// The game's own parts go in the shutdown's order, the core staying; the destructor's second
// run finds nothing left.
TEST_F(GameStartTest, DestroyLetsGoOfTheGamesOwnParts)
{
    ASSERT_TRUE(StartGame()) << Log();
    ASSERT_NE(CKeyboardBuffer::GetInstance(), nullptr);
    // A transition has to be running before Destroy; otherwise the checks that none is left
    // afterwards would prove nothing.
    game->StartTransition(1);
    ASSERT_TRUE(game->IsTransitionRunning());
    // Called by hand while the game object lives on, so that its parts can be looked at; the
    // destructor makes its own run when the object goes.
    game->Destroy();
    EXPECT_EQ(game->GetDialogManager(), nullptr);
    EXPECT_EQ(CKeyboardBuffer::FindInstance(), nullptr);
    EXPECT_EQ(game->GetLastTransition(), nullptr);
    // The core runs no fader that is gone.
    EXPECT_FALSE(game->IsTransitionRunning());
    EXPECT_EQ(game->GetTransition(), nullptr);
    EXPECT_EQ(game->GetColorFilter().GetSurface().GetSurface(), nullptr);
    EXPECT_EQ(game->GetFadeFilter().GetSurface().GetSurface(), nullptr);
    EXPECT_EQ(game->GetMusicManager(), nullptr);
    EXPECT_NE(game->GetMainInterface(), nullptr);
}

TEST_F(GameStartTest, MissingTextsGiveEmptyTexts)
{
    // Written before the start, with a single entry, so that lookups of the title and volume texts
    // find nothing. The start must still succeed.
    WriteTexts({{185, "Yes", ""}});
    ASSERT_TRUE(StartGame()) << Log();
    EXPECT_EQ(game->GetVolumeRequestTitle(), "");
    EXPECT_EQ(game->GetVolumeRequestText(1), "");
    EXPECT_EQ(WindowTitle(game->GetWindowHandle()), "");
    EXPECT_EQ(game->FindVolumeDrive(1), 0);
}

TEST_F(GameStartTest, StartFailsWithTheCoresLineWhenTheDataIsMissing)
{
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"Txt\\Fendral.bin", "Erreur( CCore \\ Create ) : Erreur creation gestionnaire de string !\n"},
        {"Scp\\Interface.scp", "Erreur( CCore \\ Create ) : Erreur allocation interface !\n"},
    };
    for (const Case& c : cases) {
        // Only one file is absent in each pass: it is removed here and put back at the loop's end,
        // so the second case fails for the interface script and not for the texts.
        Remove(c.file);
        g_calls.clear();
        EXPECT_FALSE(StartGame()) << c.file;
        // Searches the log for the line instead of comparing the whole, so other lines around it
        // do no harm.
        EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
        // Nothing of the game's own steps ran.
        EXPECT_EQ(Only(g_calls, {"Menu::Create", "CreateModule"}), Strings{}) << c.file;
        // The game object outlives a failed start, so it can still be asked for its parts.
        EXPECT_EQ(game->GetMusicManager(), nullptr);
        // The texts are rebuilt by WriteTexts and the script is stored as a plain file. strcmp
        // compares the characters, where == would compare two addresses.
        if (std::strcmp(c.file, "Txt\\Fendral.bin") == 0)
            WriteTexts(GameTexts);
        else
            Store(c.file, GameInterfaceScript);
    }
}

TEST_F(GameStartTest, NoteworthyHelpersOfTheGamesSource)
{
    struct DollarCase {
        const char* text;
        const char* expected;
    };
    for (const DollarCase& c :
         {DollarCase{"a$b$$c", "a b  c"}, DollarCase{"", ""}, DollarCase{"$", " "}, DollarCase{"no sign", "no sign"}}) {
        // Works on a copy because the replacement is done in place and the case's literals must
        // not be written to. The length stays the same: each sign becomes one space, so "$$" gives
        // two.
        std::string text = c.text;
        CGame::ReplaceDollarSigns(text.data());
        EXPECT_EQ(text, c.expected);
    }
    // Has no result to check; the call only has to return.
    CGame::ReplaceDollarSigns(nullptr);

    struct NearCase {
        float a;
        float b;
        bool nearly;
    };
    // The bounds are kept as the float sums round them.
    const float b = 0.5f;
    // The margin itself still counts as near. nextafter moves one float step beyond it, about
    // 0.00000003 below 0.5 and twice that above, and must already give false. The last case shows
    // that the sign matters: -0.5 and 0.5 are 1 apart.
    const NearCase cases[] = {
        {b, b, true},
        {b - 0.000001f, b, true},
        {b + 0.000001f, b, true},
        {std::nextafter(b - 0.000001f, 0.0f), b, false},
        {std::nextafter(b + 0.000001f, 1.0f), b, false},
        {-b, b, false},
    };
    for (const NearCase& c : cases)
        EXPECT_EQ(IsNearlyEqual(c.a, c.b), c.nearly) << c.a;
}

} // namespace
