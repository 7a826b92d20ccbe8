// The in-game interface: the band it builds, the right click, the back-to-game animation and
// the text time-out on the injected clock, the display state a screen borrows, and the save
// notifications.

#include "game/interface/BandFolder.h"

#include "core/save/SaveManager.h"
#include "core/ui/LayoutContainer.h"
#include "game/GameDialogManager.h"
#include "game/interface/DialogArea.h"
#include "game/interface/InfoObjArea.h"
#include "sound/SoundFiles.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/ButtonItem.h"
#include "ui/widgets/SprItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Fixture for the band itself. Start brings the game up with the click sound in place, and
// RightClick plays the mouse for one Update. AtelierOpened searches the g_calls log, which keeps
// older entries, so a test that clicks more than once clears it before the click it asks about.
class GameInterfaceTest : public testing::Test, public BandFolder {
protected:
    void Start()
    {
        const Bytes click = WaveFile(Tone(400, 1), 1, 22050);
        Store("wav\\clic_retour.wav", std::string(click.begin(), click.end()));
        ASSERT_TRUE(StartGame()) << Log();
        ASSERT_NE(dynamic_cast<CGameInterface*>(game->GetMainInterface()), nullptr);
    }
    // A new right click, the left button up, as the core reads it.
    void RightClick(std::uint32_t time)
    {
        // The click is a change from no button to the right one, so the previous state is emptied
        // first. After Update the states move on as they would in the next frame, which keeps the
        // same click from being seen twice.
        game->GetPreviousMouseButtons() = CMouseButtons{};
        game->GetMouseButtons() = CMouseButtons{false, true, false};
        Band().Update(time);
        game->GetPreviousMouseButtons() = game->GetMouseButtons();
        game->GetMouseButtons() = CMouseButtons{};
    }
    bool AtelierOpened() const
    {
        return std::find(g_calls.begin(), g_calls.end(), "CreateModule Atelier") != g_calls.end();
    }
    CSprItem* BackToGameSprite() const { return static_cast<CButtonItem*>(Area("BackToGame")->item)->GetSprite(); }
};

// Marks a size the table leaves open. NaN equals nothing, itself included, so the loop has to ask
// isnan instead of comparing with Skip.
constexpr float Skip = NAN;

struct AreaRow {
    const char* name;
    const char* parent;
    float x, y, width, height;
    bool visible;
    bool enabled;
    std::int32_t caption;
};

TEST_F(GameInterfaceTest, CreateBuildsTheBandAndTheOverlaysAreas)
{
    Start();
    // Places and sizes are fractions of the parent, so areas in the band divide heights by B and
    // areas under the root by H. BackToGame lies at 19 / 138, about 0.138 of the band; the band is
    // 138 / 768 of the screen, which puts the button 19 pixels down.
    constexpr float W = 1024.0f, H = 768.0f, B = 138.0f;
    const AreaRow rows[] = {
        {"BaseInterf", "Root", 0, 0, 1, B / H, true, true, -1},
        {"FondDuTexte", "BaseInterf", 102 / W, 5 / B, Skip, Skip, false, false, -1},
        {"Dialogue1", "BaseInterf", 0, 0, 1, 1, false, false, -1},
        {"Dialogue2", "BaseInterf", 87 / W, 18 / B, 672 / W, 84 / B, false, false, -1},
        {"Dialogue3", "BaseInterf", 0, 0, 1, 1, false, false, -1},
        {"BackToGame", "BaseInterf", 894 / W, 19 / B, Skip, Skip, false, true, 40},
        {"Taken", "Root", 874 / W, 0, 149 / W, 145 / H, false, false, -1},
        {"InHand", "Root", 0, 0, 149 / W, 145 / H, false, false, -1},
        {"TxtPgUp", "BaseInterf", 778 / W, -2 / B, 30 / W, 30 / B, false, true, 34},
        {"TxtUp", "BaseInterf", 778 / W, 35 / B, 30 / W, 30 / B, false, true, 33},
        {"TxtDown", "BaseInterf", 778 / W, 70 / B, 30 / W, 30 / B, false, true, 32},
        {"TxtPgDown", "BaseInterf", 778 / W, 105 / B, 30 / W, 30 / B, false, true, 35},
        {"BoutonWarpQuitter", "Root", 877 / W, 632 / H, 117 / W, 117 / H, false, false, -1},
        {"W70_AppeauZ1", "Root", 403 / W, 620 / H, 55 / W, 46 / H, false, false, -1},
        {"W70_AppeauZ2", "Root", 496 / W, 624 / H, 55 / W, 46 / H, false, false, -1},
        {"W70_AppeauZ3", "Root", 579 / W, 632 / H, 55 / W, 46 / H, false, false, -1},
        {"W70_AppeauZ4", "Root", 667 / W, 637 / H, 55 / W, 46 / H, false, false, -1},
        {"W70_AppeauZ5", "Root", 768 / W, 644 / H, 55 / W, 46 / H, false, false, -1},
    };
    // Each parent lists its children in the order they were built.
    Strings rootOrder;
    Strings bandOrder;
    for (const AreaRow& row : rows)
        (std::string(row.parent) == "Root" ? rootOrder : bandOrder).push_back(row.name);
    // The table starts with BaseInterf so that the band comes before its children, but the root
    // holds it third. It is taken off the front and put back at index 2, which gives Taken,
    // InHand, BaseInterf, BoutonWarpQuitter and then the W70 areas.
    rootOrder.erase(rootOrder.begin());
    rootOrder.insert(rootOrder.begin() + 2, "BaseInterf");
    const auto names = [](const CLayoutContainer& parent) {
        Strings list;
        for (std::size_t i = 0; i < parent.GetChildCount(); ++i)
            list.push_back(parent.GetChild(i)->GetName());
        return list;
    };
    EXPECT_EQ(names(*Band().GetRoot()), rootOrder);
    EXPECT_EQ(names(*Band().GetBand()), bandOrder);

    for (const AreaRow& row : rows) {
        // A container answers for its children, never for itself.
        CLayoutArea* area = std::string(row.name) == "BaseInterf" ? Band().GetBand() : Area(row.name);
        ASSERT_NE(area, nullptr) << row.name;
        EXPECT_NEAR(area->GetX(), row.x, 1e-5) << row.name;
        EXPECT_NEAR(area->GetY(), row.y, 1e-5) << row.name;
        if (!std::isnan(row.width)) {
            EXPECT_NEAR(area->GetWidth(), row.width, 1e-5) << row.name;
            EXPECT_NEAR(area->GetHeight(), row.height, 1e-5) << row.name;
        }
        EXPECT_EQ(area->visible, row.visible) << row.name;
        EXPECT_EQ(area->enabled, row.enabled) << row.name;
        EXPECT_EQ(area->GetTextId(), row.caption) << row.name;
        EXPECT_EQ(area->IsResizable(), std::string(row.name) != "BaseInterf") << row.name;
    }
    EXPECT_EQ(Area("BaseInterf"), nullptr);
    EXPECT_EQ(Band().GetBand()->GetAnchor(), 11u);
    EXPECT_EQ(dynamic_cast<CDialogArea*>(Area("Dialogue2")), Band().GetTextArea(1));
    EXPECT_EQ(dynamic_cast<CInfoObjArea*>(Area("Taken")), Band().GetTakenFrame());
    EXPECT_EQ(Band().GetItemCapacity(), 500u);
    EXPECT_EQ(Band().GetDialogMode(), 0);
    EXPECT_EQ(Band().GetCurrentTextArea(), Band().GetTextArea(0));
    EXPECT_TRUE(Band().GetSoundBank()->HasSound("MI_SndBack"));
    ASSERT_NE(Band().GetMaskSprite(), nullptr);
    EXPECT_FALSE(Band().GetMaskSprite()->IsVisible());
    EXPECT_FALSE(Band().GetBirdCallSprite()->IsVisible());
}

TEST_F(GameInterfaceTest, TheBandsItemsTalkToTheInterfaceScript)
{
    Start();
    const struct {
        const char* area;
        const char* item;
        bool notifies;
    } rows[] = {
        {"FondDuTexte", "SPR_FondText", false},
        {"Dialogue1", "DialogArea", true},
        {"Dialogue2", "DialogArea2", true},
        {"Dialogue3", "MultipleChoiceArea", true},
        {"BackToGame", "ButtonBackToGame", true},
        {"TxtPgUp", "SPR_TxtPgUp", true},
        {"TxtUp", "SPR_TxtUp", true},
        {"TxtDown", "SPR_TxtDown", true},
        {"TxtPgDown", "SPR_TxtPgDown", true},
        {"BoutonWarpQuitter", "SPR_BoutonWarpQuitter", true},
    };
    for (const auto& row : rows) {
        CItem* item = Area(row.area)->item;
        ASSERT_NE(item, nullptr) << row.area;
        EXPECT_EQ(item->GetName(), row.item);
        EXPECT_EQ(item->IsNotifying(), row.notifies) << row.area;
        // The script handle is compared with the row's notifies flag, so one line checks both
        // ways: a notifying item must point at the interface's script, and SPR_FondText must not.
        EXPECT_EQ(item->GetScriptItem() == Band().GetScriptHandle(), row.notifies) << row.area;
    }
    EXPECT_FALSE(Area("FondDuTexte")->autoPlace);
    EXPECT_TRUE(Area("Dialogue1")->item->IsEnabled());
}

TEST_F(GameInterfaceTest, ARightClickOpensTheInventoryOnlyInTheFreeWorld)
{
    Start();
    CGameDialogManager& dialogs = *game->GetDialogManager();
    const struct {
        const char* scenario;
        std::function<void(GameInterfaceTest&)> prepare;
        bool opens;
    } cases[] = {
        {"free world", [](GameInterfaceTest&) {}, true},
        {"cursor hidden", [](GameInterfaceTest& t) { t.Band().ShowCursor(false); }, false},
        {"modal", [](GameInterfaceTest& t) { t.Band().ResolveVoiceFile("", 0, 999, 0, nullptr); }, false},
        {"subject list", [](GameInterfaceTest& t) { t.Band().ShowSubjects(); }, false},
    };
    for (const auto& c : cases) {
        g_calls.clear();
        c.prepare(*this);
        RightClick(5000);
        EXPECT_EQ(AtelierOpened(), c.opens) << c.scenario;
        // The cases share one interface, so the obstacle a case set up is lifted here before the
        // next one runs. Without this a hidden cursor would still block the click in the modal
        // case and hide what that case is about.
        Band().EnableWorldItems();
        Band().ShowCursor(true);
    }
    (void)dialogs;
}

TEST_F(GameInterfaceTest, ARightClickWhileDraggingGivesTheObjectBack)
{
    Start();
    CSprItem object;
    object.Create("Key", "spr\\A_prise_objet.SPR", -1, 0, 0, 1024, 768, false, 0);
    Band().StartDrag(&object);
    ASSERT_EQ(game->GetCurInterface(), &Band());
    g_calls.clear();
    RightClick(5000);
    EXPECT_FALSE(AtelierOpened());
    // The dragged sprite is a local of this test, so the band must hold no pointer to it once the
    // test ends.
    Band().StartDrag(nullptr);
}

TEST_F(GameInterfaceTest, OpeningTheInventoryEmptiesTheTakenFrameAndHidesTheText)
{
    Start();
    Band().SetDialogDisplayEnabled(true);
    Band().DisplayString("Hello", CGameInterface::White, 2);
    CSprItem object;
    Band().GetTakenFrame()->ShowObject(&object, false);
    RightClick(5000);
    EXPECT_TRUE(AtelierOpened());
    EXPECT_EQ(Band().GetTakenFrame()->item, nullptr);
    EXPECT_FALSE(Band().GetCurrentTextArea()->visible);
    EXPECT_FALSE(game->GetMouseButtons().right);
}

TEST_F(GameInterfaceTest, ARightClickInTheSubjectListLeavesOnlyOnceAToldSubjectIsOffered)
{
    Start();
    CGameDialogManager& dialogs = *game->GetDialogManager();
    dialogs.AddSubject("Q_Hello", 300, false);
    Band().ShowSubjects();
    RightClick(5000);
    EXPECT_TRUE(Band().IsMultipleChoiceOpen());

    dialogs.SetRetortTold("Q_Hello");
    // The first click was ignored because the one subject on offer had not been told. The list is
    // shown anew after SetRetortTold, and the told subject in it makes WasToldSubjectOffered true.
    // The next click then closes the list and frees the world, and it is used up by that: the
    // inventory does not open as well.
    Band().ShowSubjects();
    EXPECT_TRUE(Band().WasToldSubjectOffered());
    RightClick(5100);
    EXPECT_FALSE(Band().IsMultipleChoiceOpen());
    EXPECT_FALSE(Band().IsModal());
    EXPECT_FALSE(Band().IsWorldLocked());
    EXPECT_FALSE(AtelierOpened());
}

TEST_F(GameInterfaceTest, BackToGameStepsThroughItsLastImagesEvery67Milliseconds)
{
    Start();
    Band().DisplayBackToGame(true);
    EXPECT_TRUE(Area("BackToGame")->visible);
    EXPECT_EQ(BackToGameSprite()->GetCurFrame(), 5);
    // The wait is measured on the injected clock, not by the argument of UpdateBackToGame, which
    // stays 0. After 66 ms image 5 still shows; one more makes 67 and brings image 6, and another
    // 67 brings 7. Then 30 is too short, but 30 + 40 = 70 is enough for 8. The wait of 200 reaches
    // 9, where the animation ends, and a further 500 changes nothing.
    const struct {
        std::uint32_t advance;
        std::int32_t image;
        bool running;
    } steps[] = {{66, 5, true}, {1, 6, true},    {67, 7, true},  {30, 7, true},
                 {40, 8, true}, {200, 9, false}, {500, 9, false}};
    for (const auto& step : steps) {
        clock.now += step.advance;
        Band().UpdateBackToGame(0);
        EXPECT_EQ(BackToGameSprite()->GetCurFrame(), step.image) << clock.now;
        EXPECT_EQ(Band().IsBackToGameRunning(), step.running) << clock.now;
    }
}

TEST_F(GameInterfaceTest, BackToGameOfFiveImagesStopsAtOnceAndKeepsItsImage)
{
    StoreSprite("Spr\\quitter.SPR", NumberedImages(5, 20, 20));
    Start();
    // The animation would begin at image 5, but five images are numbered 0 to 4. Image 2 is set
    // beforehand so that an unwanted jump to the first or last image would show. DisplayBackToGame
    // leaves it alone, and the first update ends the run.
    BackToGameSprite()->SetCurFrame(2);
    Band().DisplayBackToGame(true);
    EXPECT_EQ(BackToGameSprite()->GetCurFrame(), 2);
    clock.now += 100;
    Band().UpdateBackToGame(0);
    EXPECT_FALSE(Band().IsBackToGameRunning());
    EXPECT_EQ(BackToGameSprite()->GetCurFrame(), 2);
}

// The limit itself still counts as showing time: at exactly 500 ms the text stays, at 501 it goes,
// and the start time falls back to -1. A plain DisplayString after a timed text also calls off the
// pending time-out, so "Kept" is still there 1000 ms later.
TEST_F(GameInterfaceTest, ATimedTextIsClearedOnceItsDurationHasPassed)
{
    Start();
    Band().SetDialogDisplayEnabled(true);
    Band().DisplayTimedText("Taken!", 500, CGameInterface::White);
    CLayoutArea* line = Band().GetCurrentTextArea();
    EXPECT_TRUE(line->visible);
    clock.now += 500;
    Band().UpdateTextTimeout(0);
    EXPECT_TRUE(line->visible);
    clock.now += 1;
    Band().UpdateTextTimeout(0);
    EXPECT_FALSE(line->visible);
    EXPECT_EQ(Band().GetTextTimeoutStart(), -1);

    Band().DisplayTimedText("Again", 500, CGameInterface::White);
    Band().DisplayString("Kept", CGameInterface::White, 2);
    clock.now += 1000;
    Band().UpdateTextTimeout(0);
    EXPECT_TRUE(line->visible);
}

TEST_F(GameInterfaceTest, AScreenBorrowsTheBandAndGivesItBack)
{
    Start();
    for (const bool clear : {true, false}) {
        CGameInterface* main = dynamic_cast<CGameInterface*>(game->GetMainInterface());
        ASSERT_NE(main, nullptr);
        main->SetDialogDisplayEnabled(true);
        main->SetDialogMode(1);
        Area("TxtUp")->SetVisible(true);
        Area("BackToGame")->SetVisible(false);
        CLayoutContainer screenRoot("Root", 0, 0, 1, 1, 0, CLayoutArea::NoText, true, false);
        CGameDisplayState state;
        // Saving does two things at once: it notes the mode and what was visible, and it moves the
        // dialogue areas under the screen's own root. Mode 1 shows Dialogue2, hence the visible
        // panel and the hidden line in the state.
        main->SaveDisplayState(&screenRoot, state);
        EXPECT_EQ(screenRoot.FindByName("Dialogue2"), Area("Dialogue2"));
        EXPECT_EQ(state.displayMode, 1);
        EXPECT_TRUE(state.panelAreaVisible);
        EXPECT_FALSE(state.lineAreaVisible);
        EXPECT_TRUE(state.txtUpVisible);
        EXPECT_FALSE(state.txtDownVisible);
        EXPECT_FALSE(state.backToGameVisible);

        // The screen uses the band its own way.
        main->SetDialogMode(0);
        main->DisplayString("The screen's text", CGameInterface::White, 2);
        Area("TxtUp")->SetVisible(false);
        Area("BackToGame")->SetVisible(true);

        // Restoring moves the areas back and leaves the screen's root empty, which matters because
        // that root is a local destroyed at the end of this pass. The last argument decides
        // whether the dialogue area comes back hidden or as it was.
        main->RestoreDisplayState(&screenRoot, state, clear);
        EXPECT_EQ(screenRoot.GetChildCount(), 0u);
        EXPECT_EQ(main->GetDialogMode(), 1);
        EXPECT_TRUE(Area("TxtUp")->visible);
        EXPECT_FALSE(Area("BackToGame")->visible);
        EXPECT_EQ(Area("Dialogue2")->visible, !clear) << clear;
        EXPECT_EQ(Band().GetRoot()->FindByName("Dialogue2"), Area("Dialogue2"));
        // Setting the mode that is already current does nothing, so the mode returns to 0 here.
        // Otherwise SetDialogMode(1) in the second pass would be ignored and Dialogue2, hidden by
        // the clearing restore, would not be visible when the state is saved.
        main->SetDialogMode(0);
    }
}

TEST_F(GameInterfaceTest, ModeChangesShowNothingBeforeTheBandIsEnabled)
{
    Start();
    const auto shown = [this] {
        return std::vector<bool>{Area("Dialogue1")->visible, Area("Dialogue2")->visible, Area("Dialogue3")->visible};
    };
    // The round ends on 0, so that mode 1, the first of the cases below, is a real change.
    for (int mode : {1, 2, 0})
        Band().SetDialogMode(mode);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    Band().SetDialogDisplayEnabled(true);
    const struct {
        int mode;
        std::vector<bool> visible;
    } cases[] = {
        {1, {false, true, false}}, {2, {false, false, true}}, {0, {true, false, false}}, {7, {true, false, false}}};
    // Modes 1 and 2 have an area of their own; 7 shows Dialogue1 just as 0 does, yet GetDialogMode
    // still returns 7 and not 0.
    for (const auto& c : cases) {
        Band().SetDialogMode(c.mode);
        EXPECT_EQ(shown(), c.visible) << c.mode;
        EXPECT_EQ(Band().GetDialogMode(), c.mode);
    }
    // The same mode again changes nothing, not even the visibility.
    Area("Dialogue1")->SetVisible(false);
    Band().SetDialogMode(7);
    EXPECT_FALSE(Area("Dialogue1")->visible);
}

TEST_F(GameInterfaceTest, TheItemListGrowsPastItsCapacity)
{
    Start();
    std::vector<std::unique_ptr<CSprItem>> items;
    for (int i = 0; i < 510; ++i) {
        items.push_back(std::make_unique<CSprItem>());
        EXPECT_TRUE(Band().AddItem(items.back().get()));
    }
    EXPECT_EQ(Band().GetItems().size(), 510u);
    EXPECT_FALSE(Band().AddItem(nullptr));
    // The vector owns the sprites and is destroyed when the test ends, before the fixture. The
    // band has to forget its pointers first, or its list would name deleted items.
    Band().ClearItems();
}

TEST_F(GameInterfaceTest, TheSaveListNotificationsCountTheListedSaves)
{
    Store("Scp\\Interface.scp", "INTERFACE = {}\nEvents = Events or {}\nfunction INTERFACE.Initialize() end\n"
                                "function INTERFACE.ActionNotify(name, action, object, number)\n"
                                "  table.insert(Events, name .. ' ' .. action .. ' ' .. number) return 1\nend\n");
    Start();
    CSaveManager& saves = *game->GetSaveManager();
    const struct {
        int saves;
        Strings events;
    } cases[] = {
        {0, {"Interface Save 1"}},
        {1, {"Interface Save 2", "Interface Load 1"}},
        {3, {"Interface Save 4", "Interface Load 3"}},
    };
    int made = 0;
    // Save carries the number of saves plus one and Load the number itself, so three saves give
    // Save 4 and Load 3. With none, Load is not sent at all, although NotifyLoad still returns
    // true. made runs on from case to case, so the last one adds only saves 2 and 3.
    for (const auto& c : cases) {
        while (made < c.saves) {
            ++made;
            ASSERT_TRUE(saves.SaveGame(made, ("Save " + std::to_string(made)).c_str(), 0)) << Log();
        }
        // Drops what the script heard while the saves were made, so that only the two calls below
        // are compared.
        Events();
        EXPECT_TRUE(Band().NotifySave());
        EXPECT_TRUE(Band().NotifyLoad());
        EXPECT_EQ(Events(), c.events) << c.saves;
        EXPECT_EQ(saves.GetProfile(), "Profile1");
    }
}

TEST_F(GameInterfaceTest, SavingTheCursorStateKeepsTheLastShownValue)
{
    Start();
    Band().ShowCursor(false);
    // The saved value is a copy: showing the cursor afterwards changes the current state but not
    // the hidden one noted here.
    Band().SaveCursorState();
    Band().ShowCursor(true);
    EXPECT_FALSE(Band().IsSavedCursorVisible());
    EXPECT_TRUE(Band().IsCursorVisible());
}

} // namespace
