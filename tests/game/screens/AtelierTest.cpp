// The inventory screen over the started game: the areas it makes, the portrait and companion,
// the slots with the object in hand, the scrolling of the object's text, the event dispatch,
// the purse, gauge, digits and bonus, the found sheets dropped on the notebook, dressing the
// character, closing, and a display reset.

#include "AtelierFolder.h"

#include "core/world/Scene.h"
#include "items/WarpItem.h"
#include "sound/SoundManagerEx.h"
#include "game/interface/DialogArea.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <tuple>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Index = CAtelierInterface::AreaIndex;

// Compares whole strings, so the number at the end of an event has to match as well.
bool Has(const Strings& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

int Count(const Strings& events, const std::string& event)
{
    return int(std::count(events.begin(), events.end(), event));
}

class AtelierTest : public testing::Test, public AtelierFolder {
protected:
    // The objects need a running game, so they come after the start. The globals then get a fixed
    // state: the character in the basic dress, the companion met, five coins, no bonus and the
    // gauge in the middle.
    void SetUp() override
    {
        ASSERT_TRUE(StartSettled()) << Log();
        MakeObjects();
        SetGlobal("nPortraitValdo", 0.0f);
        SetGlobal("eRencontreBabouB", 2.0f);
        SetGlobal("nBabouLevel", 0.0f);
        SetGlobal("nOr", 5.0f);
        SetGlobal("nBonus", 0.0f);
        SetGlobal("nAngeLevel", 0.0f);
    }
    void TearDown() override { CloseAtelier(); }

    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. Dropping the
    // opening's events lets each test count only its own.
    CAtelierInterface& Open()
    {
        EXPECT_NE(OpenAtelier(), nullptr) << Log();
        Events();
        return Screen();
    }
    CLayoutArea* Area(Index index) const { return Screen().GetArea(index); }
    // Calls the screen's handler straight, with no mouse position or hit test on the way. Code
    // that looks at the mouse itself needs Mouse() and a Frame() first.
    void Notify(Index index, std::uint32_t event, std::uintptr_t button = CInterface::LeftButton)
    {
        Screen().OnItemNotify(Area(index), event, button);
    }
    void NotifySlot(int column, int row, std::uint32_t event)
    {
        Screen().OnItemNotify(SlotArea(column, row), event, CInterface::LeftButton);
    }
    // Casts to the sprite base class, so that it reads buttons as well as plain sprites; -1 means
    // that the area has no such item.
    std::int32_t ShownFrame(Index index) const
    {
        const auto* sprite = dynamic_cast<const CSprItemBase*>(Area(index)->item);
        return sprite ? sprite->GetCurFrame() : -1;
    }
    // Every module ended, frame by frame, the world current again.
    void EndModules()
    {
        // Serves what is already posted first, so that a module about to open is current and gets
        // ended too. Otherwise a notebook opened by one case could appear in the next.
        game->ServeCommands();
        for (int i = 0; i < 6 && game->GetCurModule(); ++i) {
            game->PostEndModule();
            Frame();
        }
        atelier = nullptr;
    }
    // Notifications wait in the script manager until flushed, so they have to be flushed before
    // the recorded events are read. Reading also empties the record, which is why later counts
    // start again from 0.
    Strings Notified()
    {
        game->GetScriptManager().FlushNotifications();
        return Events();
    }
};

TEST_F(AtelierTest, AScreenThatCannotBeMadeLeavesThePanoramaFreeAndTheSoundsUp)
{
    // The table is never closed, so the script does not load and the interface cannot be made.
    Store("Scp\\AtelierInterface.scp", "BROKEN = {\n");
    // Both values are read before the attempt, because opening the screen is what would change
    // them.
    const std::array<float, 4> deadScreen = CWarpItem::GetCameraDeadScreen();
    CSoundManagerEx* bank = game->GetMainInterface()->GetSoundBank();
    ASSERT_NE(bank, nullptr);
    const float volume = bank->GetSfx3dVolume();
    EXPECT_EQ(OpenAtelier(), nullptr);
    // Leaves time for anything posted by the failed opening to take effect before the values are
    // compared.
    Frames(3);
    EXPECT_EQ(CWarpItem::GetCameraDeadScreen(), deadScreen);
    EXPECT_FLOAT_EQ(bank->GetSfx3dVolume(), volume);
}

TEST_F(AtelierTest, CreateMakesTheAreasOfTheTableInOrder)
{
    CAtelierInterface& screen = Open();
    // One row for an area: where it lies, as fractions of the screen, its caption's text id, the
    // name of its item and its first state. An empty item name stands for an area with no item.
    struct Case {
        Index index;
        const char* name;
        float x, y, width, height;
        std::int32_t caption;
        const char* item;
        bool enabled, visible;
    };
    // Sizes below 0 in the table come from the picture: 120 x 200 pixels for the portrait.
    const Case cases[] = {
        {CAtelierInterface::ValdoArea, "Valdo", 0.800781f, 0.145833f, 120 / 1024.0f, 200 / 768.0f, -1, "SPR_Valdo",
         true, true},
        {CAtelierInterface::BabouNeutreArea, "BabouNeutre", 0.78418f, 0.164062f, 30 / 1024.0f, 30 / 768.0f, -1,
         "SPR_Babou_Neutre", false, true},
        {CAtelierInterface::BabouPourpointArea, "BabouPourpoint", 0.78418f, 0.164062f, 30 / 1024.0f, 30 / 768.0f, -1,
         "SPR_Babou", false, false},
        {CAtelierInterface::ValdoTubaArea, "ValdoTuba", 0.836914f, 0.136719f, 40 / 1024.0f, 40 / 768.0f, -1,
         "SPR_ValdoTuba", true, false},
        {CAtelierInterface::GaugeArea, "AngeDemonJauge", 0.0878906f, 0.140625f, 60 / 1024.0f, 100 / 768.0f, -1,
         "SPR_AngeDemonJauge", true, true},
        {CAtelierInterface::BonusAngeArea, "BonusAnge", 0.147461f, 0.326823f, 20 / 1024.0f, 20 / 768.0f, -1,
         "SPR_BonusAnge", false, true},
        {CAtelierInterface::BonusCentArea, "SPR_BonusCent", 0.106445f, 0.371094f, 0.0185547f, 0.0351562f, -1,
         "SPR_BonusCent", true, true},
        {CAtelierInterface::OrPlusArea, "OrPlus", 0.883789f, 0.567708f, 16 / 1024.0f, 16 / 768.0f, -1, "BOrPlus", false,
         true},
        {CAtelierInterface::OrDizArea, "SPR_OrDiz", 0.904297f, 0.602865f, 0.0126953f, 0.0260417f, 67, "SPR_BonusDiz",
         true, true},
        {CAtelierInterface::OrUnitArea, "SPR_OrUnit", 0.917969f, 0.602865f, 0.0126953f, 0.0260417f, 67, "SPR_BonusUnit",
         true, true},
        {CAtelierInterface::MenuArea, "Menu", 0.84375f, 0.710938f, 0.0839844f, 0.110677f, 39, "MenuButton", true, true},
        {CAtelierInterface::JournalArea, "Journal", 0.827148f, 0.398438f, 0.151367f, 0.16276f, 4, "JournalButton", true,
         true},
        {Index(CAtelierInterface::FirstTabArea + 3), "Inv0", 0.0449219f, 0.653646f, 0.0595703f, 0.0677083f, -1, "Inv0",
         true, true},
        {CAtelierInterface::CarnetArea, "Carnet", 0.268555f, 0.0494792f, 0.412109f, 0.38151f, -1, "", true, true},
    };
    // Positions come straight from the table and must agree closely. Sizes may differ by 1e-4, a
    // tenth of a pixel on a width of 1024, since some are worked out from a picture's pixels.
    for (const Case& c : cases) {
        const CLayoutArea* area = screen.GetArea(c.index);
        ASSERT_NE(area, nullptr) << c.name;
        EXPECT_EQ(area->GetName(), c.name);
        EXPECT_NEAR(area->GetX(), c.x, 1e-6f) << c.name;
        EXPECT_NEAR(area->GetY(), c.y, 1e-6f) << c.name;
        EXPECT_NEAR(area->GetWidth(), c.width, 1e-4f) << c.name;
        EXPECT_NEAR(area->GetHeight(), c.height, 1e-4f) << c.name;
        EXPECT_EQ(area->GetTextId(), c.caption) << c.name;
        EXPECT_EQ(area->item ? area->item->GetName() : std::string(), c.item) << c.name;
        EXPECT_EQ(area->enabled, c.enabled) << c.name;
        EXPECT_EQ(area->visible, c.visible) << c.name;
    }
    // The tab buttons stay pressed, the current tab's selected.
    for (int tab = 0; tab < CAtelierInterface::TabCount; ++tab) {
        // All five tabs are toggle buttons and exactly one may be latched, here tab 0, the current
        // one.
        const auto* button = dynamic_cast<const CButtonItem2*>(screen.GetTab(tab)->item);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetToggle(), CButtonItem2::Toggle);
        EXPECT_EQ(button->IsLatched(), tab == 0) << tab;
    }
    EXPECT_EQ(CInventory::GetOpenScreen(), &screen);
    EXPECT_EQ(screen.GetCursorMode(), CAtelierInterface::NormalCursor);
    EXPECT_TRUE(screen.IsInputEnabled());
    EXPECT_EQ(Band().GetDialogMode(), CGameInterface::PanelMode);
    EXPECT_TRUE(Band().IsBackToGameShown());
    ASSERT_NE(screen.GetBackground(), nullptr);
    EXPECT_EQ(game->FindCoreItem("JPG_AtelierFOND"), screen.GetBackground());
    EXPECT_NE(game->FindCoreItem("SPR_Humeur"), nullptr);
}

// One screen stays open for all the rows, so each row also shows that the globals are read again
// at every frame.
TEST_F(AtelierTest, ThePortraitAndCompanionFollowTheScriptGlobals)
{
    struct Case {
        float met;
        float worn;
        float babouLevel;
        std::int32_t portraitFrame;
        Index shownCompanion;
        std::int32_t companionFrame;
        bool companionShown;
    };
    // The companion appears only above 1.0: at 1.0 it is hidden, at 1.5 shown. The dress picks
    // which of the three pictures is used, and a value of 3 falls back to portrait frame 0 and the
    // neutral companion. Levels 0, 4.9 and 20 give frames 0, 1 and 5, the last of six.
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f, 1, CAtelierInterface::BabouGardeArea, 0, false},
        {1.5f, 1.0f, 0.0f, 1, CAtelierInterface::BabouGardeArea, 0, true},
        {1.5f, 3.0f, 4.9f, 0, CAtelierInterface::BabouNeutreArea, 1, true},
        {2.0f, 2.0f, 20.0f, 2, CAtelierInterface::BabouPourpointArea, 5, true},
    };
    CAtelierInterface& screen = Open();
    for (const Case& c : cases) {
        SetGlobal("eRencontreBabouB", c.met);
        SetGlobal("nPortraitValdo", c.worn);
        SetGlobal("nBabouLevel", c.babouLevel);
        Frame();
        EXPECT_EQ(ShownFrame(CAtelierInterface::ValdoArea), c.portraitFrame) << c.worn;
        // Checks all three pictures, since the one of the previous row has to be hidden again.
        for (Index companion : {CAtelierInterface::BabouNeutreArea, CAtelierInterface::BabouGardeArea,
                                CAtelierInterface::BabouPourpointArea})
            EXPECT_EQ(screen.GetArea(companion)->visible, companion == c.shownCompanion && c.companionShown)
                << c.met << " " << c.worn;
        EXPECT_EQ(ShownFrame(c.shownCompanion), c.companionFrame) << c.babouLevel;
    }
}

// Follows the slots from the inventory to their areas: an area's name tells what it holds and
// where, as in "objinv(Cle 2 1)" for an object and "voidinv(1 0)" for an empty slot.
TEST_F(AtelierTest, TheSlotsShowTheCurrentTabAndAreRebuiltEveryFrame)
{
    Put(0, 0, 0, "Lanterne");
    Put(0, 2, 1, "Cle");
    // No core item: the slot stays, with its caption and no picture.
    Put(0, 6, 2, "Fantome");
    Put(1, 0, 0, "Parchemin");
    Open();
    EXPECT_EQ(SlotName(0, 0), "objinv(Lanterne 0 0)");
    EXPECT_EQ(SlotName(2, 1), "objinv(Cle 2 1)");
    EXPECT_EQ(SlotName(1, 0), "voidinv(1 0)");
    EXPECT_EQ(SlotName(6, 2), "objinv(Fantome 6 2)");
    EXPECT_EQ(SlotArea(6, 2)->item, nullptr);
    EXPECT_EQ(SlotArea(0, 0)->GetTextId(), LanternText);
    EXPECT_EQ(SlotArea(1, 0)->GetTextId(), -1);
    EXPECT_EQ(SlotFrame(0, 0), 1);
    // In design pixels the first slot is at 0.150390625 * 1024 = 154 and the step is 95, so column
    // 2 starts at 344. Row 1 starts at 354 + 95 = 449.
    EXPECT_NEAR(SlotArea(2, 1)->GetX(), 0.150390625f + 2 * 0.0927734375f, 1e-6f);
    EXPECT_NEAR(SlotArea(2, 1)->GetY(), 0.4609375f + 0.12369792f, 1e-6f);
    // A change of the tab by the model shows at the next frame.
    Put(0, 1, 0, "Cle");
    Frame();
    EXPECT_EQ(SlotName(1, 0), "objinv(Cle 1 0)");
    // Another tab rebuilds the 21 areas.
    Screen().SwitchTab(Screen().GetTab(1));
    // No frame runs between the switch and these checks: SwitchTab rebuilds the areas itself and
    // does not wait for the next update.
    EXPECT_EQ(CInventory::GetCurrentTab(), 1);
    EXPECT_EQ(SlotName(0, 0), "objinv(Parchemin 0 0)");
    EXPECT_EQ(SlotName(2, 1), "voidinv(2 1)");
    EXPECT_TRUE(dynamic_cast<CButtonItem2*>(Screen().GetTab(1)->item)->IsLatched());
    EXPECT_FALSE(dynamic_cast<CButtonItem2*>(Screen().GetTab(0)->item)->IsLatched());
}

// The picture and the cursor change at once on entering, but the object's text is worked out by
// the next frame, hence the Frame() before each look at it.
TEST_F(AtelierTest, PointingAtASlotShowsItsSecondFrameAndTheObjectsText)
{
    Put(0, 0, 0, "Lanterne");
    Put(0, 1, 0, "Cle");
    Open();
    NotifySlot(0, 0, CInterface::EventEnter);
    EXPECT_EQ(SlotFrame(0, 0), 2);
    EXPECT_EQ(Screen().GetCursorMode(), CAtelierInterface::ActionCursor);
    Frame();
    // The frame survives the rebuild of the slots.
    EXPECT_EQ(SlotFrame(0, 0), 2);
    EXPECT_EQ(CInventory::GetObjectText(), "Lantern\r\nAn old lantern");
    NotifySlot(0, 0, CInterface::EventLeave);
    // Leaving puts back the resting image and forgets the pointed object, again without a frame.
    EXPECT_EQ(SlotFrame(0, 0), 1);
    EXPECT_EQ(Screen().GetCursorMode(), CAtelierInterface::NormalCursor);
    EXPECT_EQ(CInventory::GetPointedObject(), "");
    // A description beginning with "~" is left out.
    NotifySlot(1, 0, CInterface::EventEnter);
    Frame();
    EXPECT_EQ(CInventory::GetObjectText(), "Key");
}

// Taking moves the entry out of its slot into the hand and remembers where it came from as column,
// row and tab, here {2, 1, 0}. That place is what UndoDrag uses.
TEST_F(AtelierTest, TakingAndPuttingMoveTheObjectBetweenSlotsAndTheHand)
{
    Put(0, 2, 1, "Lanterne");
    Put(1, 0, 0, "Cle");
    Open();
    NotifySlot(2, 1, CInterface::EventClic);
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Lanterne");
    ASSERT_NE(CInventory::GetCursorSprite(), nullptr);
    EXPECT_EQ(SlotName(2, 1), "voidinv(2 1)");
    EXPECT_TRUE(Entry(0, 2, 1).IsEmpty());
    EXPECT_EQ(CInventory::GetReturnSlot(), (CInventory::Place{2, 1, 0}));
    EXPECT_EQ(Screen().GetCursorMode(), CAtelierInterface::SpriteCursor);
    ASSERT_NE(game->GetCursorItem(), nullptr);
    EXPECT_EQ(game->GetCursorItem()->GetName(), "MouseLink");
    // A second object is not taken while one is held.
    Screen().SwitchTab(Screen().GetTab(1));
    NotifySlot(0, 0, CInterface::EventClic);
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Lanterne");
    // Given back with no engine drag running, it goes home.
    CInventory::UndoDrag();
    // Tab 1 is shown at this point, yet the lantern returns to tab 0: the remembered place counts,
    // not the tab on the screen.
    EXPECT_EQ(Entry(0, 2, 1).text, "Lanterne");
    EXPECT_TRUE(CInventory::GetObjectInHand().IsEmpty());
}

TEST_F(AtelierTest, AnObjectTakenFromOneTabCanBePutIntoAnother)
{
    Put(1, 0, 0, "Lanterne");
    // GetCurrentTab() gives the variable itself. It is set before opening, so the screen comes up
    // on tab 1.
    CInventory::GetCurrentTab() = 1;
    Open();
    NotifySlot(0, 0, CInterface::EventClic);
    Screen().SwitchTab(Screen().GetTab(3));
    NotifySlot(4, 2, CInterface::EventClic);
    EXPECT_EQ(Entry(3, 4, 2).text, "Lanterne");
    EXPECT_TRUE(Entry(1, 0, 0).IsEmpty());
    EXPECT_EQ(SlotName(4, 2), "objinv(Lanterne 4 2)");
    EXPECT_EQ(SlotFrame(4, 2), 1);
    EXPECT_EQ(CInventory::GetCursorSprite(), nullptr);
    EXPECT_EQ(game->GetCursorItem(), nullptr);
    EXPECT_EQ(Screen().GetCursorMode(), CAtelierInterface::NormalCursor);
    // The remembered place still names the slot the object was taken from, even after it has been
    // put elsewhere.
    EXPECT_EQ(CInventory::GetReturnSlot(), (CInventory::Place{0, 0, 1}));
}

// The object is taken first, so its text stays up while the buttons are used. The frame after the
// click is what splits the text into lines.
TEST_F(AtelierTest, TheScrollButtonsMoveThroughALongText)
{
    Put(0, 0, 0, "Parchemin");
    Open();
    NotifySlot(0, 0, CInterface::EventClic);
    Frame();
    ASSERT_EQ(Screen().GetTextLineCount(), 10);
    // The Part's 10-line case, one step after the other.
    struct Step {
        const char* area;
        int to;
    };
    // Each step starts from the line where the last one ended, so the order matters: 0 to 6, 6 to
    // 8, 8 to 3, 3 to 0, and then 0 stays 0. ScrollText is called directly, so a disabled button
    // does not hold it back: the second step goes on to 8 although TxtDown is disabled at 6, as
    // checked below.
    const Step steps[] = {{"TxtDown", 6}, {"TxtDown", 8}, {"TxtPgDown", 3}, {"TxtUp", 0}, {"TxtUp", 0}, {"TxtPgUp", 0}};
    CLayoutContainer* band = Band().GetBand();
    for (const Step& step : steps) {
        Screen().ScrollText(band->FindByName(step.area), CInterface::EventRelease, CInterface::LeftButton);
        EXPECT_EQ(Screen().GetFirstTextLine(), step.to) << step.area;
    }
    // Goes from 0 to 6 again, to a point where there is text above and the button for going down
    // is closed.
    Screen().ScrollText(band->FindByName("TxtDown"), CInterface::EventRelease, CInterface::LeftButton);
    // With the hand held, up is open past the first line and down before the last page.
    Screen().UpdateTextScrollButtons();
    EXPECT_TRUE(band->FindByName("TxtUp")->enabled);
    EXPECT_FALSE(band->FindByName("TxtDown")->enabled);
    Screen().ScrollText(band->FindByName("TxtPgUp"), CInterface::EventRelease, CInterface::LeftButton);
    Screen().UpdateTextScrollButtons();
    EXPECT_FALSE(band->FindByName("TxtPgUp")->enabled);
    EXPECT_TRUE(band->FindByName("TxtPgDown")->enabled);
}

TEST_F(AtelierTest, TheEventsReachTheirHandlers)
{
    Put(0, 0, 0, "Lanterne");
    // Each row sends one event to one area and tells what must follow: the screen closing, a
    // module waiting to open, or nothing at all.
    struct Case {
        const char* what;
        Index area;
        std::uint32_t event;
        std::uintptr_t button;
        bool inputEnabled;
        bool modal;
        bool closes;
        const char* pending;
    };
    const Case cases[] = {
        {"right click closes", CAtelierInterface::GaugeArea, CInterface::EventClic, CInterface::RightButton, true,
         false, true, ""},
        {"not over a modal interface", CAtelierInterface::GaugeArea, CInterface::EventClic, CInterface::RightButton,
         true, true, false, ""},
        {"journal opened", CAtelierInterface::JournalArea, CInterface::EventRelease, CInterface::LeftButton, true,
         false, false, "Journal"},
        {"menus opened", CAtelierInterface::MenuArea, CInterface::EventRelease, CInterface::LeftButton, true, false,
         false, "Menus"},
        {"notebook opened", CAtelierInterface::CarnetArea, CInterface::EventRelease, CInterface::LeftButton, true,
         false, false, "Carnet"},
        {"a right release does nothing", CAtelierInterface::JournalArea, CInterface::EventRelease,
         CInterface::RightButton, true, false, false, ""},
        {"a press on the journal opens nothing", CAtelierInterface::JournalArea, CInterface::EventClic,
         CInterface::LeftButton, true, false, false, ""},
    };
    for (const Case& c : cases) {
        Open();
        // Empties the queue first, so that any command found after the event was posted by the
        // event.
        game->ServeCommands();
        if (c.modal)
            // A voice line holds the world.
            Band().ResolveVoiceFile("", 0, 999, 0, nullptr);
        // Makes sure the case is set up as meant: the interface kept under the screen is modal
        // only while the voice line holds the world.
        ASSERT_EQ(Screen().GetKeptInterface()->IsModal(), c.modal) << c.what;
        Screen().OnItemNotify(Screen().GetArea(c.area), c.event, c.button);
        EXPECT_EQ(Screen().GetPendingModule(), c.pending) << c.what;
        // Closing and opening a module both post a command for the next frame.
        EXPECT_EQ(!game->GetCommands().empty(), c.closes || *c.pending) << c.what;
        // Gives the world back before the modules end, or the hold would last into the next row.
        if (c.modal)
            Band().EnableWorldItems();
        // CloseAtelier would not do here, since it acts only while the inventory screen is
        // current, and some rows have another module on its way in.
        EndModules();
    }
}

TEST_F(AtelierTest, TheCommandsGoToTheBandFirstAndExitIsToldToTheScene)
{
    // Enters a scene that records its notifications, without which the exit command would have
    // nobody to tell.
    EnterRecordingRoom();
    Open();
    // The command is written in small letters and still recognised; the scene hears of it in its
    // usual spelling, with the number 0.
    EXPECT_EQ(Screen().OnCommand("exitpuzzleatelier", ""), nullptr);
    EXPECT_TRUE(Has(Events(), "ExitPuzzleAtelier ExitPuzzleAtelier 0"));
    EXPECT_EQ(Screen().OnCommand("AddItemToInventoryNoDisplay", "Cle"), nullptr);
    EXPECT_EQ(CInventory::Count("Cle"), 1);
}

// The coins in the hand are one object named after their number, from Or1 to Or3. Each coin moved
// sends a SubOr or AddOr to the interface script, and the counts show that a refused click sends
// none.
TEST_F(AtelierTest, ThePurseHandsOutAtMostThreeCoins)
{
    Open();
    Notify(CAtelierInterface::OrArea, CInterface::EventRelease);
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Or1");
    EXPECT_EQ(CInventory::GetCoinsInHand(), 1);
    // Notified() empties the record, so each count below covers only the clicks since the one
    // before.
    EXPECT_EQ(Count(Notified(), "Interface|SubOr"), 1);
    // The plus button is closed when the screen opens and is opened by an update once a coin is
    // held.
    Frame();
    EXPECT_TRUE(Area(CAtelierInterface::OrPlusArea)->enabled);
    Notify(CAtelierInterface::OrPlusArea, CInterface::EventRelease);
    Notify(CAtelierInterface::OrPlusArea, CInterface::EventRelease);
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Or3");
    // The third press finds three coins in the hand: the two presses before it account for both
    // SubOr events, although the purse holds five.
    Notify(CAtelierInterface::OrPlusArea, CInterface::EventRelease);
    EXPECT_EQ(CInventory::GetCoinsInHand(), 3);
    EXPECT_EQ(Count(Notified(), "Interface|SubOr"), 2);
    Notify(CAtelierInterface::OrMinusArea, CInterface::EventRelease);
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Or2");
    EXPECT_EQ(Count(Notified(), "Interface|AddOr"), 1);
    // Coins never go into a slot.
    NotifySlot(3, 0, CInterface::EventClic);
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Or2");
    EXPECT_TRUE(Entry(0, 3, 0).IsEmpty());
    // With the hand full a purse click takes no coin.
    Notify(CAtelierInterface::OrArea, CInterface::EventRelease);
    EXPECT_EQ(CInventory::GetCoinsInHand(), 2);
    // Two coins are left, so two presses empty the hand and take the cursor sprite away. The third
    // press has no coin to give back, and the count of AddOr stays at 2.
    Notify(CAtelierInterface::OrMinusArea, CInterface::EventRelease);
    Notify(CAtelierInterface::OrMinusArea, CInterface::EventRelease);
    EXPECT_TRUE(CInventory::GetObjectInHand().IsEmpty());
    EXPECT_EQ(CInventory::GetCursorSprite(), nullptr);
    Notify(CAtelierInterface::OrMinusArea, CInterface::EventRelease);
    EXPECT_EQ(Count(Notified(), "Interface|AddOr"), 2);
}

TEST_F(AtelierTest, TheGaugeDigitsAndBonusFollowTheGlobals)
{
    // One row sets the three globals and lists the frames expected of the gauge and the digits,
    // and which of the two bonus buttons is open.
    struct Case {
        float angel, bonus, money;
        std::int32_t gauge;
        bool angelButton, demonButton;
        std::int32_t bonusDigits[3];
        std::int32_t moneyDigits[2];
    };
    // The gauge has 21 frames and shows the level plus 10: 10 gives frame 20 and -10 gives frame
    // 0. A bonus of 12 shows the digits 0, 1, 2. A bonus button is open at 12 and at 10 but not at
    // 9, and the one that would push the gauge past its end stays closed. The last row relies on
    // the one before it: 11 would be frame 21, so the gauge stays on 10.
    const Case cases[] = {
        {10.0f, 12.0f, 123.0f, 20, false, true, {0, 1, 2}, {1, 2}},
        {-10.0f, 10.0f, 7.0f, 0, true, false, {0, 1, 0}, {0, 7}},
        {0.0f, 9.0f, 45.0f, 10, false, false, {0, 0, 9}, {4, 5}},
        // Out of the frames or below 0: the frames stay, the digits show 0.
        {11.0f, -5.0f, -5.0f, 10, false, false, {0, 0, 0}, {0, 0}},
    };
    Open();
    for (const Case& c : cases) {
        SetGlobal("nAngeLevel", c.angel);
        SetGlobal("nBonus", c.bonus);
        SetGlobal("nOr", c.money);
        Frame();
        EXPECT_EQ(ShownFrame(CAtelierInterface::GaugeArea), c.gauge) << c.angel;
        EXPECT_EQ(Area(CAtelierInterface::BonusAngeArea)->enabled, c.angelButton) << c.angel;
        EXPECT_EQ(Area(CAtelierInterface::BonusDemonArea)->enabled, c.demonButton) << c.angel;
        EXPECT_EQ(ShownFrame(CAtelierInterface::BonusCentArea), c.bonusDigits[0]) << c.bonus;
        EXPECT_EQ(ShownFrame(CAtelierInterface::BonusDizArea), c.bonusDigits[1]) << c.bonus;
        EXPECT_EQ(ShownFrame(CAtelierInterface::BonusUnitArea), c.bonusDigits[2]) << c.bonus;
        EXPECT_EQ(ShownFrame(CAtelierInterface::OrDizArea), c.moneyDigits[0]) << c.money;
        EXPECT_EQ(ShownFrame(CAtelierInterface::OrUnitArea), c.moneyDigits[1]) << c.money;
    }
    SetGlobal("nAngeLevel", 0.0f);
    // Level 0 has room on both sides and 12 is enough for a bonus button, so either one can be
    // pressed.
    SetGlobal("nBonus", 12.0f);
    Frame();
    Events();
    Notify(CAtelierInterface::BonusAngeArea, CInterface::EventRelease);
    Notify(CAtelierInterface::BonusDemonArea, CInterface::EventRelease);
    const Strings told = Notified();
    // Each press pays from the bonus, hence two SubBonus, and moves the level one way, hence one
    // event for each direction.
    EXPECT_EQ(Count(told, "Interface|SubBonus"), 2);
    EXPECT_EQ(Count(told, "Interface|AddAngeLevel"), 1);
    EXPECT_EQ(Count(told, "Interface|SubAngeLevel"), 1);
}

TEST_F(AtelierTest, ASheetDroppedOnTheNotebookIsAddedAndOpensIt)
{
    // The pairs are sheet index and state, before and after the drop; spread is the current sheet
    // expected afterwards.
    struct Case {
        const char* object;
        std::vector<std::pair<int, std::int32_t>> before;
        std::vector<std::pair<int, std::int32_t>> after;
        std::int32_t spread;
        bool opens;
    };
    // Names count sheets from 1 and the index from 0, so Feuillet7Verso changes sheet 6, from 2 to
    // 3. CarteRoulee changes two sheets at once, 9 and 8. The lantern is no sheet: nothing
    // changes, it stays in the hand and the notebook remains closed.
    const Case cases[] = {
        {"Feuillet7Verso", {{6, 2}}, {{6, 3}}, 7, true},
        {"CarteRoulee", {{9, 0}, {8, 2}}, {{9, 2}, {8, 3}}, 9, true},
        {"Feuillet3", {{2, 0}}, {{2, 3}}, 2, true},
        {"Lanterne", {{2, 0}}, {{2, 0}}, 0, false},
    };
    for (const Case& c : cases) {
        // Sets all ten sheets and the current one again, since the inventory outlives the screen
        // and would carry over the previous row's result. The row's own states are written on top.
        SetSheets({3, 3, 0, 0, 0, 0, 0, 0, 0, 0}, 0);
        for (const auto& [sheet, state] : c.before)
            *CInventory::GetSheetState(sheet) = state;
        Put(0, 0, 0, c.object);
        Open();
        NotifySlot(0, 0, CInterface::EventClic);
        ASSERT_EQ(CInventory::GetObjectInHand().text, c.object);
        Notify(CAtelierInterface::CarnetArea, CInterface::EventRelease);
        for (const auto& [sheet, state] : c.after)
            EXPECT_EQ(*CInventory::GetSheetState(sheet), state) << c.object << " " << sheet;
        EXPECT_EQ(*CInventory::GetCurrentSheet(), c.spread) << c.object;
        EXPECT_EQ(Screen().GetPendingModule(), c.opens ? "Carnet" : "") << c.object;
        EXPECT_EQ(CInventory::GetObjectInHand().IsEmpty(), c.opens) << c.object;
        // The lantern is still held at the end of its row; letting go of it and clearing the tab
        // leaves nothing over for a later opening.
        CInventory::LeaveDraggedItem();
        EndModules();
        CInventory::GetTab(0).clear();
    }
}

TEST_F(AtelierTest, DroppingClothingOnThePortraitDressesTheCharacter)
{
    // worn is a sum: 0, 1 or 2 picks the clothes, and 4, 8 and 16 add the reeds, the mask and the
    // gloves. after is the same sum once the object has been dropped.
    struct Case {
        int worn;
        const char* object;
        int after;
        const char* givenBack;
        const char* sound;
    };
    // Clothes replace each other and the old ones come back: 0 with Pourpoint gives 1 and returns
    // VesteCuir. The reeds and the mask exclude each other, so 4 + 1 with the mask gives 8 + 1 and
    // returns Roseaux. Gloves join what is worn: 8 becomes 24. Clothes already worn are used up
    // with nothing given back, while reeds already worn come back.
    const Case cases[] = {
        {0, "Pourpoint", 1, "VesteCuir", nullptr},
        {1, "Pourpoint", 1, nullptr, nullptr},
        {2, "VesteCuir", 0, "HabitGarde", nullptr},
        {3, "VesteCuir", 0, nullptr, nullptr},
        {1, "HabitGarde", 2, "Pourpoint", nullptr},
        {4 + 1, "MasqueApiculteur", 8 + 1, "Roseaux", "I_MettreMasqueApiculteur"},
        {8, "Roseaux", 4, "MasqueApiculteur", "I_MettreTuba"},
        {4, "Roseaux", 4, "Roseaux", "I_MettreTuba"},
        {8, "Gants", 24, nullptr, "I_MettreGant"},
    };
    for (const Case& c : cases) {
        // Clears every tab, because the garment given back may lie in any slot and the count below
        // looks for exactly one.
        for (auto& tab : {0, 1, 2, 3, 4})
            CInventory::GetTab(tab).clear();
        Band().SetPortraitValdo(c.worn);
        Put(0, 6, 2, c.object);
        Open();
        NotifySlot(6, 2, CInterface::EventClic);
        Notify(CAtelierInterface::ValdoArea, CInterface::EventRelease);
        EXPECT_EQ(Band().GetPortraitValdo(), c.after) << c.worn << " " << c.object;
        EXPECT_TRUE(CInventory::GetObjectInHand().IsEmpty()) << c.object;
        // With nothing to give back, it checks that the dropped object itself is gone from the
        // inventory.
        EXPECT_EQ(CInventory::Count(c.givenBack ? c.givenBack : c.object), c.givenBack ? 1 : 0)
            << c.worn << " " << c.object;
        const Strings events = Events();
        // The && keeps a null sound from being added to a string; such a row compares false with
        // false.
        EXPECT_EQ(c.sound != nullptr && Has(events, std::string("sound|") + c.sound), c.sound != nullptr) << c.object;
        CloseAtelier();
    }
    // Anything else stays in the hand.
    Band().SetPortraitValdo(0);
    Put(0, 5, 2, "Lanterne");
    Open();
    NotifySlot(5, 2, CInterface::EventClic);
    Notify(CAtelierInterface::ValdoArea, CInterface::EventRelease);
    EXPECT_EQ(CInventory::GetObjectInHand().text, "Lanterne");
    EXPECT_EQ(Band().GetPortraitValdo(), 0);
}

TEST_F(AtelierTest, TheCursorShowsTheActionOverAWornAccessory)
{
    // The gloves' opaque pixels begin at (825, 184); the test looks 42 and 20 pixels up left.
    struct Case {
        int worn;
        int x, y;
        int cursor;
    };
    // In the first row the screen looks at (830, 204), which is 5 pixels into the gloves and so in
    // their opaque left half. The third row looks 30 pixels in, where the picture is transparent,
    // and the second has the same point as the first with no gloves worn.
    const Case cases[] = {
        {16, 825 + 5 + 42, 184 + 20 + 20, CAtelierInterface::ActionCursor},
        {0, 825 + 5 + 42, 184 + 20 + 20, CAtelierInterface::NormalCursor},
        {16, 825 + 30 + 42, 184 + 20 + 20, CAtelierInterface::NormalCursor},
    };
    Open();
    for (const Case& c : cases) {
        Band().SetPortraitValdo(c.worn);
        // The cursor is chosen during the update from the mouse position, so the mouse is set
        // before the frame.
        Mouse(c.x, c.y);
        Frame();
        EXPECT_EQ(Screen().GetCursorMode(), c.cursor) << c.worn << " " << c.x;
    }
    // Away from the portrait the mode is left as it was.
    Screen().SetCursorMode(CAtelierInterface::ActionCursor);
    Mouse(240, 300);
    Frame();
    EXPECT_EQ(Screen().GetCursorMode(), CAtelierInterface::ActionCursor);
}

TEST_F(AtelierTest, ClosingHandsTheObjectBackAndTellsTheSceneOfAChange)
{
    EnterRecordingRoom();
    Put(0, 0, 0, "Lanterne");
    struct Case {
        bool take;
        bool told;
    };
    // The order of the rows matters: the first leaves the lantern in its slot for the second to
    // take, and the second leaves it in the hand for the opening after the loop.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        Open();
        if (c.take)
            NotifySlot(0, 0, CInterface::EventClic);
        // Drops the events of taking, so that only what the closing tells remains.
        Events();
        Screen().Close();
        // Close() only asks for the end; the frame carries it out and makes the band current.
        Frame();
        EXPECT_FALSE(IsAtelierOpen());
        EXPECT_EQ(game->GetCurInterface(), &Band());
        const Strings told = Notified();
        EXPECT_EQ(Has(told, "ObjectInHandChanged Lanterne 0"), c.told) << c.take;
        if (c.take) {
            EXPECT_EQ(Band().GetDraggedObject(), CInventory::GetCursorSprite());
            EXPECT_EQ(CInventory::GetObjectInHand().text, "Lanterne");
        }
        atelier = nullptr;
    }
    // Opened with the object in hand and closed with it, nothing is told.
    Open();
    // The screen keeps the name held when it opened and compares it at closing. It is Lanterne
    // both times here, so the scene hears nothing.
    EXPECT_EQ(CInventory::GetNameAtOpening(), "Lanterne");
    EXPECT_EQ(Screen().GetCursorMode(), CAtelierInterface::SpriteCursor);
    Events();
    Screen().Close();
    Frame();
    EXPECT_FALSE(Has(Notified(), "ObjectInHandChanged Lanterne 0"));
    // The inventory is shared by all tests, so the lantern must not stay in the hand.
    CInventory::UndoDrag();
}

TEST_F(AtelierTest, ADisplayResetTakesANewSnapshotAtTheNextDraw)
{
    Open();
    // A freshly opened screen has already asked for its snapshot, so the flag has to be seen to
    // drop before it can be seen to rise again.
    ASSERT_TRUE(CInventory::IsSnapshotPending());
    // Release and Refresh are the two halves of a display reset: the first lets go of the
    // thumbnail, the second makes a new one and withdraws the pending request.
    Screen().Release();
    EXPECT_EQ(*CInventory::GetCarnetThumbnail(), nullptr);
    Screen().Refresh();
    ASSERT_NE(*CInventory::GetCarnetThumbnail(), nullptr);
    EXPECT_FALSE(CInventory::IsSnapshotPending());
    // The thumbnail made again is grey all over until the snapshot the next draw asks for.
    Frame();
    EXPECT_TRUE(CInventory::IsSnapshotPending());
    // Looks near the middle and near the lower right corner, to see that the whole thumbnail is
    // filled.
    EXPECT_EQ(Pixel(480, 180), 0xFF646464u);
    EXPECT_EQ(Pixel(690, 325), 0xFF646464u);
    // Leaves a few frames for the notebook to be drawn into the thumbnail and the inventory screen
    // to come back.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(IsAtelierOpen());
    EXPECT_TRUE(SameColour(Pixel(480, 180), CarnetBackgroundPixel()));
}

TEST_F(AtelierTest, TheScreenDrawsTheBackgroundSlotsAndThumbnail)
{
    Put(0, 0, 0, "Lanterne");
    Open();
    Frame();
    // The background picture is loaded at the screen's size (its pixels are left to the
    // tests run alone: a display left by an earlier test can cover them).
    ASSERT_NE(Screen().GetBackground(), nullptr);
    EXPECT_EQ(Screen().GetBackground()->GetPictureWidth(), 1024u);
    EXPECT_TRUE(Screen().GetBackground()->IsCreated());
    // These are the first and last pixels of the 64 x 64 picture, (154, 354) and (217, 417). Both
    // match only if the object, drawn around its point, fills its slot exactly.
    EXPECT_EQ(Pixel(154, 354), ObjectColour(0, 1));
    EXPECT_EQ(Pixel(154 + 63, 354 + 63), ObjectColour(0, 1));
    // The notebook's background fills the thumbnail.
    EXPECT_TRUE(SameColour(Pixel(480, 180), CarnetBackgroundPixel()));
    // The thumbnail starts at (275, 38), so (276, 39) is just inside and x = 274 is one pixel
    // outside its left edge.
    EXPECT_TRUE(SameColour(Pixel(276, 39), CarnetBackgroundPixel()));
    EXPECT_FALSE(SameColour(Pixel(274, 180), CarnetBackgroundPixel()));
}

// Taking off by a click on the accessory's opaque pixels, on the screen sizes the game allows.
class AtelierTakeOffTest : public testing::TestWithParam<int>, public AtelierFolder {
protected:
    void SetUp() override
    {
        // The setting has to be written before the game starts, since the screen is made at its
        // start: "1" goes with a width of 800 and "2" with 1024.
        Set("bScreenResolution", GetParam() == 800 ? "1" : "2");
        // The accessories' files hold design pixels on every screen (the folder's own pictures).
        ASSERT_TRUE(StartSettled()) << Log();
        MakeObjects();
        SetGlobal("eRencontreBabouB", 0.0f);
    }
    void TearDown() override { CloseAtelier(); }
    // A design pixel on this screen.
    int X(int design) const { return design * int(game->GetScreenWidth()) / 1024; }
    // Divides last and drops the remainder: on a screen 600 high, design row 204 gives 204 * 600 /
    // 768 = 159.
    int Y(int design) const { return design * int(game->GetScreenHeight()) / 768; }
};

TEST_P(AtelierTakeOffTest, TheFirstAccessoryHitDecides)
{
    // In design pixels; the click lands on the screen pixel drawn from that point.
    const int glovesX = int(0.805664f * 1024.0f + 0.5f);
    const int glovesY = int(0.239583f * 768.0f + 0.5f);
    struct Case {
        int worn;
        int x, y;
        int after;
        const char* givenBack;
    };
    // The first point is 5 pixels into the gloves, in the opaque half; the second is column 35 of
    // 40, in the transparent half. In the third only the reeds are worn, so a hit on the gloves
    // takes off nothing and the sum stays 4.
    const Case cases[] = {
        {16, glovesX + 5, glovesY + 20, 0, "Gants"},
        // The transparent half of the gloves lets nothing through.
        {16, glovesX + AccessorySide - 5, glovesY + 20, 16, nullptr},
        // Hit but not worn: nothing.
        {4, glovesX + 5, glovesY + 20, 4, nullptr},
    };
    for (const Case& c : cases) {
        // Gloves given back by an earlier row would otherwise be counted again.
        CInventory::GetTab(0).clear();
        ScriptSetGlobalNumber("nPortraitValdo", float(c.worn));
        ASSERT_NE(OpenAtelier(), nullptr);
        // The event below carries no position: the screen compares the mouse itself with the
        // accessory's pixels. Unlike the cursor test, the point is used here with no offset of 42
        // and 20.
        Mouse(X(c.x), Y(c.y));
        Frame();
        Screen().OnItemNotify(Screen().GetArea(CAtelierInterface::ValdoGantsArea), CInterface::EventRelease,
                              CInterface::LeftButton);
        EXPECT_EQ(Band().GetPortraitValdo(), c.after) << GetParam() << " " << c.x;
        EXPECT_EQ(CInventory::Count("Gants"), c.givenBack ? 1 : 0) << GetParam() << " " << c.x;
        CloseAtelier();
    }
}

// right and bottom are the last pixels inside, hence the - 1. At a width of 1024 the rectangle
// runs from 275 to 696; at 800 it runs from 275 * 800 / 1024 = 214 to 544 - 1 = 543.
TEST_P(AtelierTakeOffTest, TheThumbnailFitsTheScreen)
{
    ASSERT_NE(OpenAtelier(), nullptr);
    const CClipRect rect = Screen().ThumbnailRect();
    EXPECT_EQ(rect.left, X(275));
    EXPECT_EQ(rect.top, Y(38));
    EXPECT_EQ(rect.right, X(697) - 1);
    EXPECT_EQ(rect.bottom, Y(332) - 1);
    Frame();
    EXPECT_TRUE(SameColour(BackBufferPixel(X(480), Y(180)) | 0xFF000000u, CarnetBackgroundPixel()));
}

// Runs every test of the fixture once for each width; SetUp turns the number into the game's
// setting.
INSTANTIATE_TEST_SUITE_P(Screens, AtelierTakeOffTest, testing::Values(1024, 800));

} // namespace
