// The older menu's interface over a started game on a 1024 x 768 screen, made directly and
// stepped by its own updates: the word splitter and the commands, the opening and the
// B3DDepth toggle, the button animation, the volume slider with the profile, the idle sprites
// and the monkey on a seeded random source, the start-up countdown and the lists it gives
// the core.

#include "game/GameFolder.h"
#include "core/FrameInput.h"
#include "support/JpegFixture.h"
#include "ui/WidgetCore.h"

#include "core/ui/LayoutContainer.h"
#include "game/interface/TVolume.h"
#include "game/screens/older/MenuInterface.h"
#include "platform/win32/Time.h"
#include "sound/SoundFiles.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/LstBoxItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

// Every notification is appended to MActions as "name|action", so a test compares plain strings
// such as "Play|Clic"; the object and number arguments are dropped. Initialize does nothing.
const char* const MenusInterfaceScript = R"lua(
MENUSINTERFACE = {}
MActions = {}
function MENUSINTERFACE.Initialize() end
function MENUSINTERFACE.ActionNotify(name, action, object, number)
  table.insert(MActions, name .. '|' .. action)
end
)lua";

// The value every draw returns until a test changes it. The idle sprite and monkey tests write it
// before each update, so one case decides one draw.
int g_randomValue = 32767;
int SeededRandom() { return g_randomValue; }

// Each test gets a started game with one menu made directly and set as the current interface. The
// game's own frame loop is not run: time passes only through Advance, which steps this menu alone,
// so a test controls exactly which update sees which moment.
class MenuInterface : public testing::Test, public GameFolder {
protected:
    // Texts, script and sprites are written before StartGame and before the menu is created, so
    // both find them in place. The menu comes last because it needs the running game, the test
    // clock and the seeded random source.
    void SetUp() override
    {
        Set("bScreenResolution", "2");
        std::vector<StringTableEntry> texts = GameTexts;
        // Ids 300 and 301 are added after the common texts; the buttons and texts below name them
        // in their commands, so id 300 shows as "Play" and 301 as "Quit".
        texts.push_back({300, "Play", ""});
        texts.push_back({301, "Quit", ""});
        WriteTexts(texts);
        Store("Scp\\MenusInterface.scp", MenusInterfaceScript);
        // A button's looks: normal, over, disabled, pressed, then twelve opening frames.
        StoreSprite("Spr\\Button.spr", NumberedImages(16, 60, 20));
        StoreSprite("Spr\\Knob.spr", NumberedImages(1, 20, 20));
        // Three images make frame 2 the last one, which the idle sprite test counts on.
        StoreSprite("Spr\\Idle.spr", NumberedImages(3, 4, 4));
        // Frames 0 to 520, enough for the highest frame the monkey test sets, 519.
        StoreSprite("Spr\\Monkey.spr", NumberedImages(521, 1, 1));
        ASSERT_TRUE(StartGame()) << Log();
        // The closing pause moves this clock on instead of waiting.
        SetTestClock(&m_clock);
        // Slider positions below are worked out in pixels of a 1024 wide screen, so another
        // resolution stops the test here.
        ASSERT_EQ(game->GetScreenWidth(), 1024u);
        // The function replaced here is kept and put back in TearDown, since the random source
        // belongs to CCore and outlives the fixture.
        m_random = CCore::SetRandomFunction(SeededRandom);
        menu = std::make_unique<CMenuInterface>(1024, 768);
        ASSERT_TRUE(menu->Create("scp\\MenusInterface.scp"));
        game->SetCurInterface(menu.get());
    }
    // The main interface is made current before the menu is destroyed, so the game is not left
    // with a pointer to a dead menu. Tests that destroy the menu themselves follow the same order;
    // the second reset then finds an empty pointer and does nothing.
    void TearDown() override
    {
        game->SetCurInterface(game->GetMainInterface());
        menu.reset();
        CCore::SetRandomFunction(m_random);
        SetTestClock(nullptr);
    }

    // Gives back the command's own answer: "0" or "1" for IsMenuReady, null for the building
    // commands.
    const char* Send(const char* command, const char* argument) { return menu->OnCommand(command, argument); }
    std::size_t AreaCount() const { return menu->GetMenuContainer()->GetChildCount(); }
    // Null when no area has the name, which is how a refused command shows.
    CLayoutArea* Area(const char* name) const { return menu->FindMenuArea(name); }
    // The area must exist, as it is dereferenced unchecked; an item of another class gives null
    // from the cast.
    CButtonItem2* Button(const char* name) const { return dynamic_cast<CButtonItem2*>(Area(name)->item); }
    CSprItem* Sprite(const char* name) const { return dynamic_cast<CSprItem*>(Area(name)->item); }
    // The game clock moved on by ms, then the menu's update at the game time.
    void Advance(std::uint32_t ms)
    {
        // The clock counts in seconds as a floating value while the menu works in milliseconds.
        // The conversion can be off by one, hence the tolerance of 1 on the remaining time.
        g_gameSeconds += ms / 1000.0;
        menu->Update(game->GetGameTime());
    }
    // The two start-up frames, the transition ended, then the 500 ms opening.
    void OpenMenu()
    {
        // The order matters: two updates use up the start-up frames, the third, after the
        // transition, restarts the 500 ms clock, and only then does 520 ms carry the menu past its
        // opening. A failed assertion here leaves this helper only, not the test that called it.
        Advance(20);
        Advance(20);
        game->EndTransitionNow();
        Advance(20);
        Advance(520);
        ASSERT_TRUE(menu->IsOpened());
    }
    std::string StoredVolume()
    {
        std::string value;
        game->GetProfileVar(game->GetProfileName(), "nVolume", value);
        return value;
    }

    std::unique_ptr<CMenuInterface> menu;

private:
    CCore::RandomFunction m_random = nullptr;
    // Registered by address, so TearDown unregisters it before the fixture's members are
    // destroyed.
    TestClock m_clock;
};

TEST(MenuWords, ArgumentsAreCutAtEachRunOfBlanksKeepingEmptyWordsAtTheEdges)
{
    struct Case {
        const char* text;
        Words words;
    };
    // Only the space cuts: in "a  \t b" the tab survives as a word. A run at either edge leaves
    // one empty word, however long it is, and an empty text still gives one word. The list stops
    // at 16 words, so the 17th is dropped.
    const Case cases[] = {
        {"a b", {"a", "b"}},
        {" a", {"", "a"}},
        {"a ", {"a", ""}},
        {"a  \t b", {"a", "\t", "b"}},
        {"a   ", {"a", ""}},
        {"", {""}},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMenuInterface::SplitWords(c.text), c.words) << '"' << c.text << '"';
}

TEST_F(MenuInterface, CommandsBuildAreasOnlyWithTheirOwnWordCount)
{
    struct Case {
        const char* command;
        const char* argument;
        bool builds;
    };
    // The trailing blank of "Slot2 100 200 " adds an empty fourth word, so SaveItem, which takes
    // three, builds nothing. AddBouton2 needs ten words and AddAnimSprite five; one fewer is
    // refused. Command names match in any case, as "saveitem" and "addbouton" show, and an unknown
    // command is ignored.
    const Case cases[] = {
        {"SaveItem", "Slot 100 200", true},
        {"SaveItem", "Slot2 100 200 ", false},
        {"saveitem", "Slot3 100 200", true},
        {"AddBouton2", "Play Spr\\Button.spr 300 100 200 0 1 -1 0 0", true},
        {"AddBouton2", "Play2 Spr\\Button.spr 300 100 200 0 1 -1 0", false},
        {"addbouton", "Old Spr\\Button.spr 301 100 300 0 10 1024 768 0 -1", true},
        {"AddImage", "Pic Jpg\\none.jpg 0 0", true},
        {"AddSprite", "Cat Spr\\Idle.spr 60 10 10 1024 768 1 -1", true},
        {"AddAnimSprite", "Papillon Spr\\Idle.spr 100 100 0", true},
        {"AddAnimSprite", "Papillon2 Spr\\Idle.spr 100 100", false},
        {"AddWhatever", "X 1 2", false},
    };
    for (const Case& c : cases) {
        // Counted anew for each case because areas built by earlier cases stay in the container.
        const std::size_t before = AreaCount();
        EXPECT_EQ(Send(c.command, c.argument), nullptr) << c.command;
        EXPECT_EQ(AreaCount(), before + (c.builds ? 1 : 0)) << c.command << " " << c.argument;
    }
    const CLayoutArea* slot = Area("Slot");
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(dynamic_cast<const TVolume*>(slot), nullptr);
    EXPECT_FALSE(slot->enabled);
    // SaveItem's position is in thousandths of the screen: 100 becomes 0.1 and 200 becomes 0.2.
    EXPECT_NEAR(slot->GetX(), 0.1f, 1e-6f);
    EXPECT_NEAR(slot->GetY(), 0.2f, 1e-6f);
    EXPECT_EQ(slot->item->GetName(), "SAV_Slot");
    EXPECT_EQ(Area("Play")->item->GetName(), "BT_Play");
    EXPECT_TRUE(Area("Play")->enabled);
    EXPECT_EQ(Area("Old")->item->GetName(), "BT_Old");
    EXPECT_TRUE(static_cast<TVolume*>(Area("Pic"))->IsLeftAligned());
    // The last word of AddAnimSprite is the loop flag, 0 here.
    EXPECT_FALSE(Sprite("Papillon")->IsLooping());
}

TEST_F(MenuInterface, TextsTakeExactAlignmentWordsAndColoursOutsideTheRangeAs255)
{
    struct Case {
        const char* argument;
        bool builds;
        std::uint32_t colour;
        std::uint32_t horizontal, vertical;
    };
    // Each component outside 0 to 255 becomes 255 by itself: 300 -1 255 gives white, and 0 256 0
    // gives pure green. Alignment words are compared with their case, so HA_Left or va_center
    // refuses the whole text and no area is made.
    const Case cases[] = {
        {"T1 300 1 100 100 10 20 30 HA_LEFT VA_TOP 1", true, 0xFF0A141E, 0, 0},
        {"T2 300 1 100 100 300 -1 255 HA_CENTER VA_BOTTOM 0", true, 0xFFFFFFFF, 2, 1},
        {"T3 300 1 100 100 0 256 0 HA_DEFAULT VA_JUSTIFY 1", true, 0xFF00FF00, 4, 3},
        {"T4 300 1 100 100 0 0 0 HA_Left VA_TOP 1", false, 0, 0, 0},
        {"T5 300 1 100 100 0 0 0 HA_RIGHT va_center 1", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Every argument starts with a two-character name, which finds the area again.
        const std::string name(c.argument, 2);
        Send("AddText", c.argument);
        CLayoutArea* area = Area(name.c_str());
        ASSERT_EQ(area != nullptr, c.builds) << c.argument;
        if (!area)
            continue;
        auto* text = dynamic_cast<CTxtItem*>(area->item);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetName(), "TXT_" + name);
        EXPECT_STREQ(text->GetText(), "Play");
        EXPECT_EQ(text->GetColour(), c.colour) << c.argument;
        EXPECT_EQ(text->GetHorizontalAlignment(), c.horizontal) << c.argument;
        EXPECT_EQ(text->GetVerticalAlignment(), c.vertical) << c.argument;
        EXPECT_TRUE(text->HasShadow());
        EXPECT_EQ(text->GetShadowColour(), 0xFF808080u);
    }
    // The last word of AddText enables the area: 1 for T1, 0 for T2.
    EXPECT_TRUE(Area("T1")->enabled);
    EXPECT_FALSE(Area("T2")->enabled);

    // ChgString takes the text itself, ChgText an id looked up in the string table.
    Send("ChgString", "T1 Hello");
    EXPECT_STREQ(dynamic_cast<CTxtItem*>(Area("T1")->item)->GetText(), "Hello");
    Send("ChgText", "T1 301");
    EXPECT_STREQ(dynamic_cast<CTxtItem*>(Area("T1")->item)->GetText(), "Quit");
    // Another class's area changes nothing.
    Send("SaveItem", "Slot 0 0");
    Send("ChgText", "Slot 301");
}

TEST_F(MenuInterface, TheButtonsOpenOverHalfASecondAndRestOnTheirFirstFrame)
{
    Send("AddBouton2", "Play Spr\\Button.spr 300 100 200 0 1 -1 0 0");
    Send("AddBouton2", "Retour Spr\\Button.spr 301 100 300 0 1 -1 0 0");
    // The seventh word is 0 here and 1 for the others: this button is disabled, and shows image 2
    // during the opening instead of the opening frames.
    Send("AddBouton2", "Off Spr\\Button.spr 301 100 400 0 0 -1 0 0");
    Send("AddSprite", "VolumeBT Spr\\Knob.spr -1 0 500 1024 768 1 -1");
    // A new button already stands on frame 4, the first opening image, before any update.
    EXPECT_EQ(Button("Retour")->GetSprite()->GetCurFrame(), 4);
    EXPECT_STREQ(Send("IsMenuReady", ""), "0");
    // The game's two start-up frames: no drawing, no opening clock.
    Advance(20);
    Advance(20);
    EXPECT_EQ(game->GetStartUpFrames(), 0);
    EXPECT_EQ(menu->GetRemaining(), 500);
    game->EndTransitionNow();
    Advance(20);
    // The last start-up frame restarts the opening clock.
    EXPECT_EQ(game->GetStartUpFrames(), -1);
    EXPECT_EQ(menu->GetRemaining(), 500);
    Advance(250);
    EXPECT_NEAR(menu->GetRemaining(), 250, 1);
    // Half of the 500 ms has passed, so 11 x 250 / 500 = 5.5, cut to 5 steps after frame 4.
    EXPECT_EQ(Button("Play")->GetSprite()->GetCurFrame(), 4 + 5);
    EXPECT_FALSE(Button("Play")->GetText()->IsVisible());
    EXPECT_EQ(Button("Off")->GetSprite()->GetCurFrame(), 2);
    EXPECT_FALSE(Sprite("VolumeBT")->IsVisible());
    // 250 + 251 = 501 ms, just past the end. The button then drops from its opening images to
    // frame 0, and the caption and volume knob, hidden so far, appear.
    Advance(251);
    EXPECT_TRUE(menu->IsOpened());
    EXPECT_STREQ(Send("IsMenuReady", ""), "1");
    EXPECT_EQ(Button("Play")->GetSprite()->GetCurFrame(), 0);
    EXPECT_TRUE(Button("Play")->GetText()->IsVisible());
    EXPECT_TRUE(Sprite("VolumeBT")->IsVisible());
    EXPECT_TRUE(game->GetCursorState().IsShown());
}

TEST_F(MenuInterface, AnimateButtonStepsFromFrame4To15OpeningAndBackClosing)
{
    Send("AddBouton2", "Play Spr\\Button.spr 300 100 200 0 1 -1 0 0");
    CButtonItem2& button = *Button("Play");
    struct Case {
        bool closing, enabled;
        std::int32_t remaining;
        std::int32_t frame;
    };
    // Opening follows 4 + 11 x (500 - remaining) / 500 in whole numbers: 4, 9, 15. The closing
    // values fit 14 minus the same steps: 14, 14 - 5 = 9, 14 - 11 = 3. A disabled button shows 2
    // while opening, but closing with no time left gives 3 for it too.
    const Case cases[] = {
        {false, true, 500, 4}, {false, true, 250, 9}, {false, true, 0, 15},   {true, true, 500, 14},
        {true, true, 250, 9},  {true, true, 0, 3},    {false, false, 250, 2}, {true, false, 0, 3},
    };
    for (const Case& c : cases) {
        button.SetEnabled(c.enabled);
        // Frame and caption are set to values AnimateButton must change, so a call that did
        // nothing would fail.
        button.GetSprite()->SetCurFrame(0);
        button.GetText()->SetVisible(true);
        CMenuInterface::AnimateButton(button, c.closing, c.remaining);
        EXPECT_EQ(button.GetSprite()->GetCurFrame(), c.frame) << c.closing << c.enabled << c.remaining;
        EXPECT_FALSE(button.GetText()->IsVisible());
    }
}

TEST_F(MenuInterface, EnableItemOnB3DDepthRunsItsToggleAnimation)
{
    Send("AddBouton2", "B3DDepth Spr\\Button.spr 300 100 200 0 1 -1 0 0");
    OpenMenu();
    struct Case {
        const char* argument;
        bool enabled;
        std::int32_t toggle;
        std::int32_t frameMidway;
        bool textAfter;
    };
    // The button starts enabled, so it is disabled first and then enabled again. Both directions
    // pass through frame 9 at half time, so the frame alone cannot tell them apart; the pending
    // toggle and the caption at the end do.
    const Case cases[] = {
        {"B3DDepth 0", false, CMenuInterface::ClosingToggle, 4 + 5, false},
        {"B3DDepth 1", true, CMenuInterface::OpeningToggle, 4 + 5, true},
    };
    for (const Case& c : cases) {
        Send("EnableItem", c.argument);
        EXPECT_EQ(Area("B3DDepth")->enabled, c.enabled);
        EXPECT_EQ(Button("B3DDepth")->IsEnabled(), c.enabled);
        // The toggle is pending as soon as the command returns, before any update; it is cleared
        // once its own 500 ms have run.
        EXPECT_EQ(menu->GetPendingToggle(), c.toggle);
        Advance(250);
        EXPECT_NEAR(menu->GetRemaining(), 250, 1);
        EXPECT_EQ(Button("B3DDepth")->GetSprite()->GetCurFrame(), c.frameMidway) << c.argument;
        Advance(251);
        EXPECT_EQ(menu->GetPendingToggle(), CMenuInterface::NoToggle);
        EXPECT_EQ(Button("B3DDepth")->GetText()->IsVisible(), c.textAfter) << c.argument;
    }
}

TEST_F(MenuInterface, TheSliderHoldsTheMouseInItsBandAndMenu3StoresTheVolume)
{
    Send("AddSprite", "VolumeBT Spr\\Knob.spr -1 400 500 1024 768 1 -1");
    Send("AddText", "Label 300 1 100 100 0 0 0 HA_LEFT VA_TOP 1");
    OpenMenu();
    CLayoutArea* knob = Area("VolumeBT");
    struct Case {
        long mouseX;
        std::int32_t menuNumber;
        const char* stored;
        long heldX;
        float gain;
    };
    // The band runs from pixel 400 to 595, 195 long, and the mouse is held inside it: 0 becomes
    // 400 and 2000 becomes 595. At 497 the gain is 97 / 195 = 0.497, stored as "50". The cases
    // depend on their order: on menu 1 the gain changes but the profile still holds the "100" of
    // the case before.
    const Case cases[] = {
        {0, 3, "0", 400, 0.0f},
        {2000, 3, "100", 595, 1.0f},
        {497, 1, "100", 497, 97.0f / 195.0f},
        {497, 3, "50", 497, 97.0f / 195.0f},
    };
    for (const Case& c : cases) {
        Send("SetMenu", std::to_string(c.menuNumber).c_str());
        g_mouse.x = 420;
        g_mouse.y = 505;
        // Sampled so that the click sees the mouse at 420, 505; that height is kept for the whole
        // drag, and the later move to y = 100 is pulled back to it.
        CFrameInput::Get().Sample();
        menu->OnItemNotify(knob, CInterface::EventClic, CInterface::LeftButton);
        ASSERT_TRUE(menu->IsDragging());
        EXPECT_EQ(menu->GetDragHeight(), 505);
        g_mouse.x = c.mouseX;
        g_mouse.y = 100;
        CFrameInput::Get().Sample();
        Advance(20);
        EXPECT_EQ(g_mouse.x, c.heldX) << c.mouseX;
        EXPECT_EQ(g_mouse.y, 505);
        EXPECT_NEAR(DSoundOutput::GetMasterGain(), c.gain, 0.01f) << c.mouseX;
        EXPECT_NEAR(knob->GetX(), (400.0f + 195.0f * c.gain) / 1024.0f, 1e-4f);
        // The release comes on another area than the knob and must still end the drag.
        menu->OnItemNotify(Area("Label"), CInterface::EventRelease, CInterface::LeftButton);
        EXPECT_FALSE(menu->IsDragging());
        EXPECT_EQ(StoredVolume(), c.stored) << c.mouseX;
    }
    // Menu 3 is still set from the last case, and a release stores the volume even with no drag
    // running. 50.5 is rounded to 51, where cutting would give 50.
    menu->SetVolume(0.505f);
    menu->OnItemNotify(Area("Label"), CInterface::EventRelease, CInterface::LeftButton);
    EXPECT_EQ(StoredVolume(), "51");
}

TEST_F(MenuInterface, TheVolumeComesFromTheProfileAndReleasesTellTheScript)
{
    // Written before the second menu is created, as Create reads the volume: "40" becomes 0.4.
    game->SetProfileVar(game->GetProfileName(), "nVolume", "40");
    CMenuInterface second(1024, 768);
    ASSERT_TRUE(second.Create("scp\\MenusInterface.scp"));
    EXPECT_NEAR(second.GetVolume(), 0.4f, 1e-6f);
    EXPECT_NEAR(second.GetSliderLeft(), 400.0f / 1024.0f, 1e-7f);
    EXPECT_NEAR(second.GetSliderLength(), 195.0f / 1024.0f, 1e-7f);
    second.Destroy();

    Send("AddBouton2", "Play Spr\\Button.spr 300 100 200 0 1 -1 0 0");
    // The menu has not opened yet, so this release must not reach the script.
    menu->OnItemNotify(Area("Play"), CInterface::EventRelease, CInterface::LeftButton);
    EXPECT_TRUE(TakeScriptList(game->GetScriptManager(), "MActions").empty());
    OpenMenu();
    menu->OnItemNotify(Area("Play"), CInterface::EventRelease, CInterface::LeftButton);
    menu->OnItemNotify(Area("Play"), CInterface::EventRelease, CInterface::RightButton);
    menu->OnItemNotify(menu->GetRoot(), CInterface::EventRelease, CInterface::LeftButton);
    // Three releases leave one entry: the right button and the root area report nothing. Taking
    // the list also empties it, which the last check relies on.
    EXPECT_EQ(TakeScriptList(game->GetScriptManager(), "MActions"), Words{"Play|Clic"});
    // Another interface current: nothing.
    game->SetCurInterface(game->GetMainInterface());
    menu->OnItemNotify(Area("Play"), CInterface::EventRelease, CInterface::LeftButton);
    EXPECT_TRUE(TakeScriptList(game->GetScriptManager(), "MActions").empty());
}

TEST_F(MenuInterface, IdleSpritesStartAtRandomAndStopOnTheirLastFrame)
{
    Send("AddAnimSprite", "Papillon Spr\\Idle.spr 100 100 0");
    Send("AddAnimSprite", "Lezard Spr\\Idle.spr 100 100 1");
    Send("AddAnimSprite", "Other Spr\\Idle.spr 100 100 0");
    OpenMenu();
    struct Case {
        int random;
        std::int32_t frame;
        bool animating;
        std::int32_t frameAfter;
    };
    // A source value of 100 gives Random(300) 0; 200 gives 1.
    const Case cases[] = {
        {200, 0, false, 0},
        {100, 0, true, 0},
        {200, 2, false, 0},
        {200, 1, true, 1},
    };
    for (const Case& c : cases) {
        g_randomValue = c.random;
        for (const char* name : {"Papillon", "Lezard", "Other"}) {
            // Only the case already under way is set running by hand; when the sprite rests on
            // frame 0, the start must come from the menu's update.
            Sprite(name)->AnimSprite(c.animating && c.frame != 0);
            Sprite(name)->SetCurFrame(c.frame);
        }
        // No time passes, so the sprite's own animation cannot move the frame and any change comes
        // from the menu.
        Advance(0);
        EXPECT_EQ(Sprite("Papillon")->IsAnimating(), c.animating) << c.random << " " << c.frame;
        EXPECT_EQ(Sprite("Papillon")->GetCurFrame(), c.frameAfter);
        // A looping sprite and another name are left to their own animation.
        EXPECT_EQ(Sprite("Lezard")->GetCurFrame(), c.frame);
        EXPECT_EQ(Sprite("Other")->GetCurFrame(), c.frame);
    }
}

TEST_F(MenuInterface, TheMonkeyPlaysSegmentZeroBetweenRandomOnes)
{
    Send("AddAnimSprite", "Singe Spr\\Monkey.spr 0 0 1");
    OpenMenu();
    CSprItem& monkey = *Sprite("Singe");
    // The sprite's own animation is stopped, so its frame changes only through SetCurFrame and the
    // menu.
    monkey.AnimSprite(false);
    struct Case {
        int random;
        std::int32_t frame;
        std::int32_t segment;
        std::int32_t frameAfter;
    };
    // The segment carries over from case to case, so the order counts. Frame 141 ends segment 0
    // and the draw picks the next: 13108, just over two fifths of 32768, gives segment 2 from
    // frame 229, and 32767 gives segment 4 from frame 435. Frames 308 and 519 end those two and
    // lead back to segment 0 at frame 0. Frames 100 and 200 end nothing, so they stay.
    const Case cases[] = {
        {13108, 100, 0, 100}, {13108, 141, 2, 229}, {0, 200, 2, 200}, {0, 308, 0, 0},
        {32767, 141, 4, 435}, {0, 519, 0, 0},       {0, 141, 0, 0},
    };
    for (const Case& c : cases) {
        g_randomValue = c.random;
        monkey.SetCurFrame(c.frame);
        Advance(0);
        EXPECT_EQ(menu->GetMonkeySegment(), c.segment) << c.random << " " << c.frame;
        EXPECT_EQ(monkey.GetCurFrame(), c.frameAfter) << c.random << " " << c.frame;
    }
}

TEST_F(MenuInterface, TheMenuMusicStartsOnceOnMenu1AfterTheStartUpFrames)
{
    const Bytes theme = VorbisFile(Tone(SoundRate, 1), 1, static_cast<long>(SoundRate));
    Store("OGG\\M_Interface.ogg", std::string(theme.begin(), theme.end()));
    Advance(20);
    Advance(20);
    // Two updates use up the start-up frames without a sound; the third one loads the music. No
    // SetMenu is sent, so the menu is still on its initial number.
    EXPECT_FALSE(game->GetSoundBank()->HasSound("MusiqueInterface"));
    Advance(20);
    ASSERT_TRUE(game->GetSoundBank()->HasSound("MusiqueInterface")) << Log();
    float playing = 0;
    ScriptGetGlobalNumber("bMusiqueInterfacePlaying", playing);
    EXPECT_EQ(playing, 1.0f);
    // A single fade, towards 30, shows that the music was started once.
    ASSERT_EQ(game->GetSoundBank()->GetFades().size(), 1u);
    EXPECT_EQ(game->GetSoundBank()->GetFades()[0].target, 30u);
}

TEST_F(MenuInterface, AListUnderAnyNameIsGivenToTheCoreAndDestroyedThroughItOnce)
{
    for (const char* sprite : {"Spr\\I_save_slide_top.SPR", "Spr\\I_save_slide_bas.SPR", "Spr\\I_save_slider.SPR"})
        StoreSprite(sprite, NumberedImages(1, 10, 10));
    StoreSprite("Spr\\List.spr", NumberedImages(1, 300, 200));
    // The game has core items of its own, so the lists are counted against this number.
    const std::size_t coreItems = game->GetCoreItems().size();
    Send("AddList", "Liste Spr\\List.spr 0 100 100 300 200");
    Send("AddList", "Saves Spr\\List.spr 0 100 400 300 200");
    ASSERT_EQ(menu->GetRegisteredLists().size(), 2u);
    EXPECT_EQ(game->GetCoreItems().size(), coreItems + 2);
    auto* list = dynamic_cast<CLstBoxItem*>(Area("Saves")->item);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetName(), "LST_Saves");
    EXPECT_NE(list->GetScrollBar(), nullptr);
    EXPECT_NE(list->GetBackground(), nullptr);
    EXPECT_EQ(list->GetScriptItem(), menu->GetScriptHandle());
    game->SetCurInterface(game->GetMainInterface());
    menu.reset();
    // Back to the starting count: a list left behind would make it higher, and one removed twice
    // could not match it.
    EXPECT_EQ(game->GetCoreItems().size(), coreItems);
}

TEST_F(MenuInterface, CreationHidesTheCursorAndABackgroundBecomesTheMenusItem)
{
    const std::vector<std::uint8_t> back = FlatJpeg(64, 48, 1, 2, 3);
    Store("Jpg\\Back.jpg", std::string(back.begin(), back.end()));
    Send("SetBackGround", "Jpg\\Back.jpg");
    EXPECT_EQ(menu->GetMenuContainer()->item->GetName(), "FondUsers");
    // No update has run yet, so the start-up count is still at its full value.
    EXPECT_EQ(game->GetStartUpFrames(), CGame::StartUpFrames);
    EXPECT_EQ(game->GetMenuCursor(), CMenuInterface::MenuCursor);
    EXPECT_TRUE(game->IsMenuCursorMode());
    EXPECT_FALSE(game->GetCursorState().IsShown());
    game->SetCurInterface(game->GetMainInterface());
    menu.reset();
    // The cursor mode taken at creation is given up when the menu is destroyed.
    EXPECT_FALSE(game->IsMenuCursorMode());
}

} // namespace
