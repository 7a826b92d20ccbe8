// The in-game interface's action words, the object carried on the cursor and the inventory's
// calls, over the game started on its run tree: the interface script and a fixed-view scene
// keep the notifications they receive.

#include "game/interface/BandFolder.h"
#include "core/FrameInput.h"

#include "app/PanoramaServices.h"
#include "app/SpriteServices.h"
#include "base/ByteWriter.h"
#include "core/CoreServices.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/surface/PixelFormat.h"
#include "foundation/Transform.h"
#include "game/interface/DialogArea.h"
#include "game/interface/InfoObjArea.h"
#include "game/inventory/Inventory.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "support/GreyFace.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The interface script keeps its action notifications in the same table as the scene's.
constexpr const char* RecordingInterfaceScript = R"lua(
INTERFACE = {}
Events = Events or {}
function INTERFACE.Initialize() end
function INTERFACE.ActionNotify(name, action, object, number)
  table.insert(Events, 'I ' .. action .. ' ' .. name .. ' ' .. number)
  return 1
end
)lua";

// Fixture for the action words. The script stored by Start turns the interface's notifications
// into strings in the Events table, so a test can compare what the scripts heard, in order, with a
// list. GameLookAtTest builds on it with a panorama scene.
class GameInterfaceActionsTest : public testing::Test, public BandFolder {
protected:
    // Stores the script, texts and sprites before StartGame, so that they are in place when the
    // game comes up. The closing Events() empties the table of what the start itself sent, since
    // later comparisons are exact. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    void Start()
    {
        Store("Scp\\Interface.scp", RecordingInterfaceScript);
        std::vector<StringTableEntry> texts = GameTexts;
        texts.push_back({1299, "Plus de place", ""});
        texts.push_back({501, "Lanterne", ""});
        WriteTexts(texts);
        // The image counts are part of the expectations: linked to the cursor, a sprite of five
        // images shows image 3 and one of three images shows image 0.
        StoreSprite("Spr\\five.spr", NumberedImages(5));
        StoreSprite("Spr\\three.spr", NumberedImages(3));
        ASSERT_TRUE(StartGame()) << Log();
        EnterRecordingRoom();
        Events();
    }
    // A sprite the core owns, as a script's CreateSprItem makes it.
    CSprItem* CoreSprite(const char* name, const char* file)
    {
        auto sprite = std::make_unique<CSprItem>();
        sprite->Create(name, file, -1, 0.1f, 0.2f, 1024, 768, false, 0);
        CSprItem* kept = sprite.get();
        EXPECT_TRUE(game->CreateItem(sprite.release()));
        return kept;
    }
    // A null answer is spelled out because building a std::string from a null pointer is
    // undefined, and so that a table can tell no answer from an empty one. The copy also outlives
    // the next numeric answer, which overwrites the buffer.
    std::string Answer(const char* word, const char* argument)
    {
        const char* answer = Band().OnCommand(word, argument);
        return answer ? answer : "(null)";
    }
    std::string Line() const
    {
        CLayoutArea* area = Band().GetCurrentTextArea();
        return static_cast<CTxtItem*>(area->item)->GetText();
    }
    std::uint32_t LineColour() const { return static_cast<CTxtItem*>(Band().GetCurrentTextArea()->item)->GetColour(); }
};

TEST_F(GameInterfaceActionsTest, ActionWordsAnswerAndAct)
{
    Start();
    // GetMouseVelocity answers the squared length of the movement: 3 * 3 + (-4) * (-4) = 25, not
    // 5. Sample runs after the deltas are set, so that the frame input takes them up.
    g_mouse.dx = 3;
    g_mouse.dy = -4;
    CFrameInput::Get().Sample();
    struct Case {
        const char* word;
        const char* argument;
        const char* answer;
        std::function<void()> check;
    };
    // Rows run from top to bottom on one started game, so later ones see what earlier ones left:
    // R_Bonjour answers 0, is told, then answers 1. SubtitleOn answers the other way round from
    // what one might expect, 1 when the subtitles end up off and 0 when they end up on.
    const Case cases[] = {
        {"lOOkAt", "nobody", "(null)", [] {}},
        {"IsInQCM", "", "0", [] {}},
        {"SetProgressBarRange", "0 10", "(null)", [] {}},
        {"UpdateProgressBar", "", "(null)", [] {}},
        {"GetVoiceLevel", "", "0", [] {}},
        {"IsVoiceSilent", "", "0", [] {}},
        {"SubtitleOn", "2", "1", [&] { EXPECT_FALSE(Band().HasSubtitles()); }},
        {"SubtitleOn", "1", "0", [&] { EXPECT_TRUE(Band().HasSubtitles()); }},
        {"WarpQuitButton", "1", "(null)", [&] { EXPECT_TRUE(Area("BoutonWarpQuitter")->visible); }},
        {"WarpQuitButton", "2", "(null)",
         [&] {
             EXPECT_TRUE(Area("BoutonWarpQuitter")->visible);
             EXPECT_TRUE(Area("BoutonWarpQuitter")->enabled);
         }},
        {"WarpQuitButton", "0", "(null)", [&] { EXPECT_FALSE(Area("BoutonWarpQuitter")->enabled); }},
        {"DisplayAppeau", "1", "(null)",
         [&] {
             EXPECT_TRUE(Band().IsBirdCallShown());
             EXPECT_TRUE(Area("W70_AppeauZ5")->enabled);
         }},
        {"DisplayAppeau", "no digits", "(null)", [&] { EXPECT_FALSE(Area("W70_AppeauZ1")->visible); }},
        {"DisplayDialog", "1", "(null)", [&] { EXPECT_TRUE(Band().IsDialogDisplayEnabled()); }},
        {"DisplayText", "501 300 0 16 255", "1",
         [&] {
             // The four numbers after the text id are red, green, blue and alpha. Red 300 is held
             // to 255, so the parts are FF, 00, 10 and FF; packed with alpha first they give
             // 0xFFFF0010. Alpha is a field like the others, which is why the row without colours
             // below expects 0 and not an opaque black.
             EXPECT_EQ(Line(), "Lanterne");
             EXPECT_EQ(LineColour(), 0xFFFF0010u);
         }},
        // Missing fields read as 0.
        {"DisplayText", "501", "1", [&] { EXPECT_EQ(LineColour(), 0u); }},
        {"DisplayTextLua", "Une phrase entiere, blancs compris", "1",
         [&] { EXPECT_EQ(Line(), "Une phrase entiere, blancs compris"); }},
        {"ClearText", "ignored", "1", [&] { EXPECT_FALSE(Band().GetCurrentTextArea()->visible); }},
        {"IsCursorVisible", "", "1", [] {}},
        {"IsSoundPlaying", "MI_SndBack", "0", [] {}},
        {"HasRetortBeenTold", "R_Bonjour", "0", [] {}},
        {"SetRetortTold", "R_Bonjour", "1", [] {}},
        {"HasRetortBeenTold", "R_Bonjour", "1", [] {}},
        {"GetMouseVelocity", "", "25", [] {}},
        {"CountInventoryItem", "Lampe", "0", [] {}},
        {"AddItemToInventory", "", "1", [&] { EXPECT_EQ(Band().GetLastAddedObject(), nullptr); }},
        {"LinkItemToCursor", "", "1", [&] { EXPECT_EQ(Band().GetHeldObject(), nullptr); }},
        {"LeaveDraggedItem", "", "1", [] {}},
        {"CloseProgressBar", "", "(null)", [&] { EXPECT_TRUE(game->IsCursorReleased()); }},
        {"NoSuchWord", "x", "(null)", [] {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Answer(c.word, c.argument), c.answer) << c.word << " " << c.argument;
        c.check();
    }
}

// Compares pointers as well as text: the count and the velocity come back in the same buffer. The
// count reads "1" until GetMouseVelocity writes 2 * 2 + 0 * 0 = 4 over it, so a caller must use or
// copy a numeric answer before asking for another.
TEST_F(GameInterfaceActionsTest, NumericAnswersShareOneBuffer)
{
    Start();
    CInventory::AddItem("Lampe", -1);
    g_mouse.dx = 2;
    g_mouse.dy = 0;
    CFrameInput::Get().Sample();
    const char* count = Band().OnCommand("CountInventoryItem", "Lampe");
    ASSERT_NE(count, nullptr);
    EXPECT_STREQ(count, "1");
    const char* velocity = Band().OnCommand("GetMouseVelocity", "");
    EXPECT_EQ(count, velocity);
    EXPECT_STREQ(count, "4");
}

// The two low bits of the portrait hold one outfit: 0 is VesteCuir, 1 Pourpoint and 2 HabitGarde,
// while 3 matches neither VesteCuir nor HabitGarde. Above them stand single bits, 4 for Roseaux, 8
// for MasqueApiculteur and 16 for Gants, so 4 | 1 = 5 has Roseaux set beside an outfit. A garment
// the word does not know answers null, not "0".
TEST_F(GameInterfaceActionsTest, WhatValdoWearsComesFromThePortraitBits)
{
    Start();
    struct Case {
        int portrait;
        const char* garment;
        const char* worn;
    };
    const Case cases[] = {
        {0, "VesteCuir", "1"},  {3, "VesteCuir", "0"},        {1, "Pourpoint", "1"},        {2, "HabitGarde", "1"},
        {3, "HabitGarde", "0"}, {4 | 1, "Roseaux", "1"},      {8, "MasqueApiculteur", "1"}, {16 | 8, "Gants", "1"},
        {8, "Gants", "0"},      {4, "MasqueApiculteur", "0"}, {0, "Chapeau", "(null)"},
    };
    for (const Case& c : cases) {
        Band().SetPortraitValdo(c.portrait);
        EXPECT_EQ(Answer("IsValdoWearing", c.garment), c.worn) << c.portrait << " " << c.garment;
    }
    // The outfit comes from the two low bits, with 3 counted as 0, so 16 | 2 = 18 gives outfit 2
    // while GetPortraitValdo still returns 18. Portrait 3 thus has outfit 0 although
    // IsValdoWearing denies VesteCuir.
    const int outfits[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {16 | 2, 2}};
    for (const auto& [portrait, outfit] : outfits) {
        Band().SetPortraitValdo(portrait);
        EXPECT_EQ(Band().GetValdoOutfit(), outfit) << portrait;
        EXPECT_EQ(Band().GetPortraitValdo(), portrait);
    }

    // The mask shows while it is worn, unless the game runs its own scene.
    Band().SetPortraitValdo(8);
    Band().Update(0);
    EXPECT_TRUE(Band().IsMaskShown());
    ScriptSetGlobalBool("FLFendralRunning", true);
    Band().Update(0);
    EXPECT_FALSE(Band().IsMaskShown());
}

TEST_F(GameInterfaceActionsTest, ThePlayersStateIsReadFromTheScriptsAndChangedThroughThem)
{
    Start();
    // The pairs sit on the edges of the ranges: 0 to 1 is level 0, 2 to 4 level 1, 5 to 8 level 2,
    // 9 to 13 level 3, 14 to 19 level 4, and 20 reaches 5. The half added below must be dropped,
    // not rounded: 1.5 stays at level 0, where 2 would give 1.
    const int babou[][2] = {{0, 0}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}, {13, 3}, {14, 4}, {19, 4}, {20, 5}};
    for (const auto& [value, level] : babou) {
        ScriptSetGlobalNumber("nBabouLevel", static_cast<float>(value) + 0.5f);
        EXPECT_EQ(Band().GetBabouLevel(), level) << value;
    }
    // The stage rises as the value falls, except at the top: 10 is stage 0, but 11 gives 1 just as
    // 3 does. Further down, 2 to -1 is stage 2, -2 to -9 stage 3, and -10 stage 4.
    const int stages[][2] = {{10, 0}, {3, 1}, {11, 1}, {2, 2}, {-1, 2}, {-2, 3}, {-9, 3}, {-10, 4}};
    for (const auto& [value, stage] : stages) {
        ScriptSetGlobalNumber("nAngeLevel", static_cast<float>(value));
        EXPECT_EQ(Band().GetAngeStage(), stage) << value;
        EXPECT_EQ(Band().GetAngeLevelNegated(), -value);
    }
    ScriptSetGlobalNumber("eRencontreBabouB", 1.0f);
    EXPECT_FALSE(Band().HasMetBabouB());
    ScriptSetGlobalNumber("eRencontreBabouB", 2.0f);
    EXPECT_TRUE(Band().HasMetBabouB());
    ScriptSetGlobalNumber("nOr", 12.7f);
    EXPECT_EQ(Band().GetMoney(), 12);

    // The sign chooses the action and the script gets the amount without it: 5 becomes AddOr 5 and
    // -2 becomes SubOr 2. Zero goes to the Sub side, as ChangeAngeLevel(0) shows. The reversed
    // call swaps the pair, so 3 subtracts and -1 adds 1.
    Band().ChangeMoney(5);
    Band().ChangeMoney(-2);
    Band().ChangeAngeLevel(0);
    Band().ChangeAngeLevelReversed(3);
    Band().ChangeAngeLevelReversed(-1);
    CInventory::ChangeBonus(4);
    Band().SoundEvent("Cloche", 7);
    // Nothing is written here: the script keeps its globals.
    EXPECT_EQ(Band().GetMoney(), 12);
    EXPECT_EQ(Events(), (Strings{"I AddOr Interface 5", "I SubOr Interface 2", "I SubAngeLevel Interface 0",
                                 "I SubAngeLevel Interface 3", "I AddAngeLevel Interface 1", "I AddBonus Interface 4",
                                 "I SoundEvent Cloche 7"}));
}

// Follows an object through the ways it can leave the cursor: a right click, a second link and
// LeaveDraggedItem. The first two report an undo to the scene, the last stays silent. Events()
// empties the table as it reads it, so each comparison covers what happened since the one before.
TEST_F(GameInterfaceActionsTest, ALinkedObjectRidesTheCursorUntilItIsGivenBack)
{
    Start();
    CSprItem* lantern = CoreSprite("Lantern", "Spr\\five.spr");
    CSprItem* shelf = CoreSprite("Shelf", "Spr\\three.spr");
    shelf->SetVisible(false);
    EXPECT_EQ(Answer("LinkItemToCursor", "Shelf unused Lantern"), "1");
    ASSERT_NE(Band().GetHeldObject(), nullptr);
    EXPECT_EQ(Band().GetHeldObject()->GetName(), "Lantern");
    EXPECT_EQ(Band().GetHeldRecord().text, "Lantern");
    EXPECT_EQ(Band().GetHeldRecord().startTime, clock.now.load());
    EXPECT_EQ(Band().GetHeldSource(), "Shelf");
    EXPECT_EQ(Band().GetDraggedItem(), Band().GetHeldObject());
    // Silent: the in-hand frame shows nothing.
    EXPECT_FALSE(Band().GetInHandFrame()->visible);
    auto* link = static_cast<CSprItem*>(game->GetCursorItem());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetName(), "MouseLink");
    EXPECT_EQ(link->GetCurFrame(), 3);
    EXPECT_FALSE(link->IsAnimating());
    EXPECT_TRUE(lantern->IsVisible());

    // A right click gives it back: the source shows again and the scene hears of it.
    game->GetPreviousMouseButtons() = CMouseButtons{};
    // A click is a change between two readings: no button before, the right one now. The buttons
    // are cleared after Update so that the click does not linger in the steps that follow.
    game->GetMouseButtons() = CMouseButtons{false, true, false};
    Band().Update(0);
    game->GetMouseButtons() = CMouseButtons{};
    EXPECT_EQ(Band().GetHeldObject(), nullptr);
    EXPECT_EQ(game->GetCursorItem(), nullptr);
    EXPECT_EQ(Band().GetDraggedItem(), nullptr);
    EXPECT_TRUE(Band().GetHeldRecord().IsEmpty());
    EXPECT_TRUE(shelf->IsVisible());
    EXPECT_EQ(Events(), (Strings{"UndoDrag Lantern 0"}));

    // "--" names no source; a second link returns the first.
    CoreSprite("Key", "Spr\\three.spr");
    Band().OnCommand("LinkItemToCursor", "-- x Lantern");
    EXPECT_EQ(Band().GetHeldSource(), "");
    // The lantern is still linked here, so it is returned and reported before the key takes its
    // place.
    Band().OnCommand("LinkItemToCursor", "Shelf x Key");
    EXPECT_EQ(Events(), (Strings{"UndoDrag Lantern 0"}));
    EXPECT_EQ(Band().GetHeldObject()->GetName(), "Key");
    EXPECT_EQ(static_cast<CSprItem*>(game->GetCursorItem())->GetCurFrame(), 0);

    // Used up: nothing comes back and nobody is told.
    shelf->SetVisible(false);
    EXPECT_EQ(Answer("LeaveDraggedItem", ""), "1");
    EXPECT_EQ(Band().GetHeldObject(), nullptr);
    EXPECT_EQ(game->GetCursorItem(), nullptr);
    EXPECT_FALSE(shelf->IsVisible());
    EXPECT_TRUE(Events().empty());

    // Nothing carried, and a name no core sprite has.
    Band().UndoDrag();
    // An undo with an empty hand is still announced, under the name noundodrag.
    EXPECT_EQ(Events(), (Strings{"UndoDrag noundodrag 0"}));
    Band().OnCommand("LinkItemToCursor", "Shelf x Nowhere");
    EXPECT_EQ(Band().GetHeldObject(), nullptr);
    EXPECT_TRUE(Band().GetHeldRecord().IsEmpty());
    EXPECT_EQ(game->GetCursorItem(), nullptr);
}

// Tells a change from a repeat by the focus-reset flag, which is cleared before the first two
// drops. Dropping the lantern into an empty hand sets it; dropping the same lantern again does
// not, even with the other second argument. Dropping null counts as a change and sets it.
TEST_F(GameInterfaceActionsTest, DroppingTheSameObjectAgainLeavesTheHoverAlone)
{
    Start();
    CSprItem* lantern = CoreSprite("Lantern", "Spr\\five.spr");
    game->SetFocusReset(false);
    Band().DropHeldObject(lantern, false);
    EXPECT_TRUE(game->IsFocusReset());
    EXPECT_TRUE(Band().GetInHandFrame()->visible);
    EXPECT_EQ(Band().GetInHandFrame()->item, lantern);
    EXPECT_TRUE(Band().GetInHandFrame()->IsHeld());
    game->SetFocusReset(false);
    Band().DropHeldObject(lantern, true);
    EXPECT_FALSE(game->IsFocusReset());
    Band().DropHeldObject(nullptr, true);
    EXPECT_TRUE(game->IsFocusReset());
    EXPECT_EQ(Band().GetDraggedItem(), nullptr);
}

TEST_F(GameInterfaceActionsTest, TheInventorysCallsReachTheScripts)
{
    Start();
    CSprItem* lamp = CoreSprite("Lampe", "Spr\\five.spr");
    // The three ids come back below from FindSlotChild, GetDescriptionTextId and GetThirdTextId,
    // in that order. Despite its name FindSlotChild answers a text id, and -1 for Miroir, which
    // was not added.
    lamp->SetTextIds(501, 502, 503);
    ASSERT_TRUE(Band().AddItem(lamp));
    // The interface answers for its item only while the player carries it.
    EXPECT_EQ(Band().FindItem("Lampe"), nullptr);
    EXPECT_EQ(Answer("AddItemToInventory", "Lampe"), "1");
    EXPECT_EQ(Band().GetLastAddedObject(), lamp);
    EXPECT_EQ(Band().FindItem("Lampe"), lamp);
    EXPECT_EQ(CInventory::FindSlotChild("Lampe"), 501);
    EXPECT_EQ(CInventory::GetDescriptionTextId("Lampe"), 502);
    EXPECT_EQ(CInventory::GetThirdTextId("Lampe"), 503);
    EXPECT_EQ(CInventory::FindSlotChild("Miroir"), -1);

    // The taken frame shows it with its name.
    EXPECT_EQ(Answer("DisplayTakenObject", ""), "(null)");
    CInfoObjArea* taken = Band().GetTakenFrame();
    EXPECT_TRUE(taken->visible);
    EXPECT_EQ(taken->item, lamp);
    taken->Update(100);
    EXPECT_STREQ(taken->GetCaption()->GetText(), "Lanterne ");

    // Into the hand, shown in the in-hand frame by a sprite of the object's own file.
    EXPECT_EQ(Answer("SetObjInvInHand", "Lampe"), "1");
    CSprItem* inHand = CInventory::GetCursorSprite();
    ASSERT_NE(inHand, nullptr);
    EXPECT_EQ(inHand->GetFileName(), "Spr\\five.spr");
    EXPECT_EQ(Band().GetInHandFrame()->item, inHand);
    EXPECT_EQ(Band().GetDraggedItem(), inHand);
    // An object in the hand still counts as carried, so the count stays at 1.
    EXPECT_EQ(Answer("CountInventoryItem", "Lampe"), "1");

    // Given back: to the inventory, its copy off the core's cursor, and the scene hears it
    // from both.
    CInventory::MouseLink(inHand);
    ASSERT_NE(game->GetCursorItem(), nullptr);
    Band().UndoDrag();
    EXPECT_EQ(CInventory::GetCursorSprite(), nullptr);
    EXPECT_EQ(game->GetCursorItem(), nullptr);
    EXPECT_EQ(CInventory::GetTab(0).at({0, 0}).text, "Lampe");
    EXPECT_EQ(Events(), (Strings{"UndoDrag Lampe 0", "UndoDrag Lampe 0"}));

    // Coins: back to the purse through the interface script.
    Band().OnCommand("SetObjInHand", "Or2");
    CInventory::GetCoinsInHand() = 2;
    Band().UndoDrag();
    EXPECT_EQ(Events(), (Strings{"I AddOr Interface 2", "UndoDrag Or2 0", "UndoDrag Or2 0"}));
    // The amount comes from the digit in the name: Or3 reaches the script as AddOr 3.
    EXPECT_EQ(Answer("AddItemToInventoryNoDisplay", "Or3"), "1");
    EXPECT_EQ(Events(), (Strings{"I AddOr Interface 3"}));

    EXPECT_EQ(Answer("RemItemFromInventory", "Lampe"), "1");
    EXPECT_EQ(Answer("CountInventoryItem", "Lampe"), "0");

    // Used up from the hand, the copy goes too.
    Band().OnCommand("SetObjInHand", "Lampe");
    // No slot holds the lamp by now, as the count of 0 shows, so the removal that follows has to
    // take it out of the hand, together with its copy on the core's cursor.
    CInventory::MouseLink(CInventory::GetCursorSprite());
    ASSERT_NE(game->GetCursorItem(), nullptr);
    EXPECT_EQ(Answer("RemItemFromInventory", "Lampe"), "1");
    EXPECT_EQ(CInventory::GetCursorSprite(), nullptr);
    EXPECT_EQ(game->GetCursorItem(), nullptr);
}

TEST_F(GameInterfaceActionsTest, TheNotebookThumbnailIsGreyWholeUntilTheNotebookDraws)
{
    Start();
    Tarnwel::CDirectDrawSurface* thumbnail = *CInventory::GetCarnetThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->width, 421u);
    EXPECT_EQ(thumbnail->height, 293u);
    EXPECT_EQ(thumbnail->format, game->GetScreenSurface()->format);
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(thumbnail, Tarnwel::SurfaceLockRead);
    ASSERT_NE(thumbnail->bits, nullptr);
    const std::size_t bytes = GetPixelFormat(thumbnail->format).BytesPerPixel();
    const auto* pixels = static_cast<const std::uint8_t*>(thumbnail->bits);
    // pitch counts pixels, so it is multiplied by the bytes per pixel to step between rows. The
    // last offset below is row 292 of 293 and column 420 of 421, which would expose a fill that
    // stops short of the end.
    const std::size_t pitch = static_cast<std::size_t>(thumbnail->pitch) * bytes;
    // The first bytes, and the last pixel of the last row.
    for (const std::size_t at : {std::size_t{0}, std::size_t{254}, 292 * pitch + 420 * bytes})
        EXPECT_EQ(pixels[at], 100) << at;
}

// Lampe goes into the hand first, then Pierre fills each slot of each tab, so neither a new object
// nor the one in the hand has anywhere to go. AddItemToInventory still answers "1": the answer
// does not tell whether the object was taken, while GetLastAddedObject stays null.
TEST_F(GameInterfaceActionsTest, AFullInventorySaysSoAndKeepsTheHand)
{
    Start();
    Band().SetDialogDisplayEnabled(true);
    Band().OnCommand("SetObjInHand", "Lampe");
    for (int tab = 0; tab < CInventory::TabCount; ++tab)
        for (int column = 0; column < CInventory::ColumnCount; ++column)
            for (int row = 0; row < CInventory::RowCount; ++row)
                CInventory::GetTab(tab)[{column, row}] = CSlotEntry{"Pierre", -1, 0, true};
    EXPECT_EQ(Answer("AddItemToInventory", "Plume"), "1");
    EXPECT_EQ(Band().GetLastAddedObject(), nullptr);
    EXPECT_EQ(Line(), "Plus de place");
    EXPECT_EQ(LineColour(), 0xFFFFFFFFu);
    EXPECT_EQ(Band().GetTextTimeoutDuration(), 4000);

    // Overwrites the line first, so that finding the message again proves UndoDrag wrote it.
    Band().DisplayString("", CGameInterface::White, 2);
    Band().UndoDrag();
    EXPECT_EQ(Line(), "Plus de place");
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Lampe");
    EXPECT_EQ(Band().GetDraggedItem(), CInventory::GetCursorSprite());
    // Nothing came back: the scene hears nothing.
    EXPECT_EQ(Events(), Strings{});
}

} // namespace

namespace {

// The game over a panorama scene "Landing" with the guard, a sprite character, whose place
// the test sets.
class GameLookAtTest : public GameInterfaceActionsTest {
protected:
    void Start()
    {
        CCoreServices& services = CCoreServices::Get();
        RegisterPanoramaServices(services);
        RegisterSpriteServices(services);
        // A loader already registered under one of these names, as after an earlier test in the
        // same process, stays in use: its service slot is emptied before the game starts, so that
        // it is not offered a second time.
        for (auto [name, slot] :
             {std::pair{"CWarpItem", CCoreServices::WarpLoader}, std::pair{"CSpwItem", CCoreServices::SpwLoader}})
            if (CItem::FindLoader(name))
                services.loaders[slot] = nullptr;
        GameInterfaceActionsTest::Start();
        for (const char* code : {"ft", "bk", "up", "dn", "lf", "rt"})
            Store(std::string("Warp\\c0") + code + "0000.tga", GreyFace());
        StoreSprite("Spr\\guard.spr", NumberedImages(4));
        Store("Scp\\Landing.scp", "LANDING = {}\nfunction LANDING.Initialize() end\n"
                                  "function LANDING.UnInitialize() end\n");
        Store("Lvl\\manor.lvl", LandingWithGuardLevel());
        game->PostLoadLevel("Lvl\\manor.lvl");
        game->PostSetCurLevel("Manor", "Hall", "Landing", "");
        // The two Post calls above leave requests behind; frames have to run before the new scene
        // is current and can be fetched.
        Frame();
        Frame();
        scene = game->GetCurScenePtr();
        ASSERT_NE(scene, nullptr);
        guard = dynamic_cast<CSpwItem*>(scene->FindItem("guard"));
        ASSERT_NE(guard, nullptr) << Log();
    }
    // ReleaseFaces is static, so what it frees belongs to the class and not to one scene, and
    // would otherwise outlast this test. The body runs before the base classes are destroyed,
    // while BandFolder's members still exist.
    ~GameLookAtTest() override { CWarpItem::ReleaseFaces(); }

    CScene* scene = nullptr;
    CSpwItem* guard = nullptr;
};

TEST_F(GameLookAtTest, TheCameraTurnsToFaceTheCharacter)
{
    Start();
    const C3DVector place(3.0f, -1.0f, 4.0f);
    guard->GetTransform().SetPosition(CTransform::Root, place);
    const CQuaternion own = guard->GetTransform().GetRotation(CTransform::Root);

    Band().OnCommand("ImmediateLookAt", "guard");
    const CViewDescription& target = Band().GetCameraTarget();
    // The camera stays where the panorama's view is and looks along the way to the guard.
    const C3DVector camera = scene->GetDecor()->SetWarpView().GetPosition(CTransform::Root);
    EXPECT_NEAR(target.position.x, camera.x, 1e-5);
    EXPECT_NEAR(target.position.z, camera.z, 1e-5);
    EXPECT_NEAR(target.fieldOfView, 76.0f * 3.14159265f / 180.0f, 1e-5);
    const CQuaternion facing(place - camera, C3DVector(0.0f, -1.0f, 0.0f));
    // A quaternion and its negative describe the same turn, so the two rotations are compared by
    // the size of their dot product: for unit quaternions 1 means equal, whichever the sign.
    const float dot = facing.x * target.rotation.x + facing.y * target.rotation.y + facing.z * target.rotation.z +
                      facing.w * target.rotation.w;
    EXPECT_NEAR(std::abs(dot), 1.0f, 1e-4);
    CQuaternion shown;
    scene->GetCameraRotation(shown);
    const float shownDot = shown.x * facing.x + shown.y * facing.y + shown.z * facing.z + shown.w * facing.w;
    EXPECT_NEAR(std::abs(shownDot), 1.0f, 1e-4);
    // The guard himself does not turn.
    const CQuaternion after = guard->GetTransform().GetRotation(CTransform::Root);
    EXPECT_FLOAT_EQ(after.w, own.w);
    EXPECT_FLOAT_EQ(after.y, own.y);

    // Another name, no name at all, and a character where the camera stands change nothing.
    const CQuaternion before = target.rotation;
    // Standing at the camera, the guard gives a direction of length zero, from which no rotation
    // can be made, so the target has to keep its old one.
    guard->GetTransform().SetPosition(CTransform::Root, camera);
    for (const char* name : {"pano", "nobody", "", "guard"}) {
        Band().OnCommand("LookAt", name);
        EXPECT_FLOAT_EQ(Band().GetCameraTarget().rotation.w, before.w) << name;
        EXPECT_FLOAT_EQ(Band().GetCameraTarget().rotation.y, before.y) << name;
    }
}

} // namespace
