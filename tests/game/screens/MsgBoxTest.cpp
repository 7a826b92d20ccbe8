// The message box over the started game: its layout from the four text ids, its opening
// (which waits for a running transition), its veil, and its buttons reporting to the script
// of the interface below it; "MsgBox" and ShowMsgBox reaching the box in order.

#include "ScreensFolder.h"

#include "core/CoreCommand.h"
#include "core/ui/LayoutContainer.h"
#include "game/screens/msgbox/MsgBoxInterface.h"
#include "game/screens/msgbox/MsgBoxModule.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <array>
#include <memory>

namespace {

using Strings = std::vector<std::string>;
using Ids = std::array<std::int32_t, 4>;

class MsgBoxTest : public testing::Test, public ScreensFolder {
protected:
    void SetUp() override { ASSERT_TRUE(StartSettled()) << Log(); }

    // The box of the ids, started by the core at the next frame.
    CMsgBoxInterface& Open(const Ids& ids)
    {
        module = game->ShowMsgBox(ids[0], ids[1], ids[2], ids[3]);
        EXPECT_NE(module, nullptr);
        Frame();
        EXPECT_EQ(game->GetCurModule(), module);
        return *module->GetInterface();
    }
    CMsgBoxInterface& Box() { return *module->GetInterface(); }
    std::vector<std::string> ChildNames()
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < Box().GetPopup()->GetChildCount(); ++i)
            names.push_back(Box().GetPopup()->GetChild(i)->GetName());
        return names;
    }
    std::int32_t ButtonFrame(int index)
    {
        auto* button = static_cast<CButtonItem2*>(Box().GetButtonArea(index)->item);
        return button->GetSprite()->GetCurFrame();
    }
    // Frames until the box is ready.
    void OpenFully()
    {
        for (int i = 0; i < 40 && !Box().IsReady(); ++i)
            Frame();
        ASSERT_TRUE(Box().IsReady());
    }
    void PressButton(int index, bool down)
    {
        const CLayoutArea& area = *Box().GetButtonArea(index);
        Mouse(MiddleX(area, Box().GetPopup()), MiddleY(area, Box().GetPopup()), down);
        Frame();
    }
    bool Playing(const char* sound) { return Box().GetSoundBank()->IsSndPlaying(sound); }

    CMsgBoxModule* module = nullptr;
};

TEST_F(MsgBoxTest, TheIdsDecideWhichButtonsAndTextThePopupHolds)
{
    struct Case {
        Ids ids;
        Strings children;
    };
    const Case cases[] = {
        {{MessageText, -1, -1, -1}, {"MsgBox_Txt"}},
        {{MessageText, YesText, NoText, YesText}, {"MsgBox_Button1", "MsgBox_Button2", "MsgBox_Button3", "MsgBox_Txt"}},
        {{-1, YesText, -1, NoText}, {"MsgBox_Button1", "MsgBox_Button3"}},
        {{-1, -1, -1, -1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.children));
        Open(c.ids);
        EXPECT_EQ(ChildNames(), c.children);
        CLayoutContainer& popup = *Box().GetPopup();
        EXPECT_EQ(popup.GetName(), "MessageBox");
        EXPECT_FALSE(popup.enabled);
        EXPECT_NEAR(popup.GetX() + popup.GetWidth() / 2, 0.5f, 1e-5f);
        EXPECT_NEAR(popup.GetWidth(), float(PopupWidth) / ScreenWidth, 1e-5f);
        EXPECT_EQ(game->GetMenuCursor(), CMsgBoxInterface::MenuCursor);
        EXPECT_TRUE(game->IsMenuCursorMode());
        EXPECT_TRUE(game->GetCursorState().IsShown());
        game->PostEndModule();
        Frame();
        EXPECT_EQ(game->GetCurModule(), nullptr);
        EXPECT_EQ(game->GetCurInterface(), game->GetMainInterface());
        EXPECT_FALSE(game->IsMenuScreenMode());
        EXPECT_FALSE(game->IsMenuCursorMode());
    }
}

TEST_F(MsgBoxTest, ButtonsStandOnTheirLineWithTheirCaptions)
{
    Open({MessageText, YesText, NoText, NoText});
    const float w = float(ButtonWidth) / PopupWidth;
    const float h = float(ButtonHeight) / PopupHeight;
    // Centres at 0.28 and 0.5 across the popup, the third against 0.9.
    const float lefts[] = {0.28f - w / 2, 0.5f - w / 2, 0.9f - w};
    const char* captions[] = {"Yes", "No", "No"};
    for (int i = 0; i < 3; ++i) {
        const CLayoutArea& area = *Box().GetButtonArea(i);
        EXPECT_NEAR(area.GetWidth(), w, 1e-4f);
        EXPECT_NEAR(area.GetX(), lefts[i], 1e-4f);
        EXPECT_NEAR(area.GetY(), 0.85f - h * 2 / 3, 1e-4f);
        auto* button = static_cast<CButtonItem2*>(area.item);
        ASSERT_NE(button->GetText(), nullptr);
        EXPECT_STREQ(button->GetText()->GetText(), captions[i]);
        EXPECT_EQ(button->GetText()->GetFont(), CMsgBoxInterface::Font);
    }
    CLayoutArea& text = *Box().GetTextArea();
    EXPECT_FALSE(text.enabled);
    EXPECT_NEAR(text.GetX(), 0.1f, 1e-5f);
    EXPECT_NEAR(text.GetY(), 0.24f, 1e-5f);
    EXPECT_STREQ(static_cast<CTxtItem*>(text.item)->GetText(), "Fendral test");
}

// The opening waits for the transition, then runs the button images 4 to 15 over half a
// second, the opening sound once, and ends on image 0.
TEST_F(MsgBoxTest, TheOpeningRunsAfterTheTransitionThroughImagesFourToFifteen)
{
    game->StartTransition(1);
    ASSERT_TRUE(game->IsTransitionRunning());
    Open({MessageText, YesText, NoText, -1});
    std::vector<std::int32_t> frames;
    int waited = 0;
    while (game->IsTransitionRunning() && waited++ < 40) {
        EXPECT_EQ(Box().GetRemaining(), CMsgBoxInterface::OpeningTime);
        EXPECT_FALSE(Box().WasOpeningSoundPlayed());
        Frame();
    }
    ASSERT_FALSE(game->IsTransitionRunning());
    bool soundSeen = false;
    for (int i = 0; i < 40 && !Box().IsReady(); ++i) {
        Frame();
        if (!Box().IsReady())
            frames.push_back(ButtonFrame(0));
        if (Box().WasOpeningSoundPlayed() && !soundSeen) {
            soundSeen = true;
            EXPECT_TRUE(Playing(CMsgBoxInterface::OpeningSound));
            Box().GetSoundBank()->StopSound(CMsgBoxInterface::OpeningSound);
        }
        // Played once: stopped, it is not played again.
        EXPECT_TRUE(!soundSeen || !Playing(CMsgBoxInterface::OpeningSound));
    }
    ASSERT_TRUE(Box().IsReady());
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), 4);
    EXPECT_EQ(frames.back(), 15);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    EXPECT_EQ(ButtonFrame(0), 0);
    EXPECT_EQ(ButtonFrame(1), 0);
}

// The time since the box was made chooses the image: 4 + 11 x (500 - remaining) / 500.
TEST_F(MsgBoxTest, TheTimeOfTheOpeningChoosesTheButtonImage)
{
    CMsgBoxModule direct;
    direct.SetParams(MessageText, YesText, -1, NoText);
    const std::uint32_t start = game->GetGameTime();
    ASSERT_TRUE(direct.Start());
    module = &direct;
    struct Step {
        std::uint32_t elapsed;
        std::int32_t frame;
        bool ready;
    };
    const Step steps[] = {{20, 4, false}, {250, 9, false}, {480, 14, false}, {500, 15, false}, {501, 0, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.elapsed);
        Box().Update(start + step.elapsed);
        EXPECT_EQ(Box().IsReady(), step.ready);
        EXPECT_EQ(ButtonFrame(0), step.frame);
        EXPECT_EQ(ButtonFrame(2), step.frame);
    }
    module = nullptr;
}

TEST_F(MsgBoxTest, OnlyAReleaseOnAButtonOfAReadyBoxReachesTheScriptBelow)
{
    Open({MessageText, YesText, NoText, -1});
    Events();
    // Clicks during the opening do nothing.
    PressButton(0, true);
    EXPECT_FALSE(Playing(CMsgBoxInterface::ChoiceSound));
    PressButton(0, false);
    EXPECT_EQ(Notified(), Strings{});
    OpenFully();

    // A press plays the choice, only the release tells the interface below.
    PressButton(0, true);
    EXPECT_TRUE(Playing(CMsgBoxInterface::ChoiceSound));
    EXPECT_EQ(Notified(), Strings{});
    PressButton(0, false);
    EXPECT_EQ(Notified(), Strings{"MsgBox_Button1|Clic"});

    // Released away from the button, nothing.
    PressButton(1, true);
    Mouse(5, 5, true);
    Frame();
    Mouse(5, 5);
    Frame();
    EXPECT_EQ(Notified(), Strings{});
    PressButton(1, true);
    PressButton(1, false);
    EXPECT_EQ(Notified(), Strings{"MsgBox_Button2|Clic"});
}

TEST_F(MsgBoxTest, ABoxWithoutButtonsAnswersNoClick)
{
    Open({MessageText, -1, -1, -1});
    OpenFully();
    Events();
    for (int y : {200, 384, 500}) {
        Mouse(512, y, true);
        Frame();
        Mouse(512, y);
        Frame();
    }
    EXPECT_EQ(Notified(), Strings{});
}

// The screen below is darkened by the veil; the popup is drawn clear over it.
TEST_F(MsgBoxTest, TheVeilDarkensTheScreenAndThePopupStaysClear)
{
    Open({MessageText, YesText, NoText, -1});
    OpenFully();
    Mouse(0, 0);
    ClearScreen(CColor(0xFFFFFFFFu));
    Frame();
    const DWORD outside = BackBufferPixel(500, 40);
    // White under black at alpha 120: 255 x (1 - 120 / 255).
    EXPECT_NEAR(int(outside & 0xFF), 135, 3) << std::hex << outside;
    EXPECT_NEAR(int((outside >> 16) & 0xFF), 135, 3);
    // The popup's corner, away from its text and buttons.
    const int left = (ScreenWidth - PopupWidth) / 2;
    const int top = (ScreenHeight - PopupHeight) / 2;
    EXPECT_EQ(BackBufferPixel(left + 3, top + 3) & 0xFFFFFF, PopupColour & 0xFFFFFF);
}

TEST_F(MsgBoxTest, TheCommandAndShowMsgBoxHandTheIdsOverInOrder)
{
    struct Case {
        const char* argument;
        Ids ids;
    };
    // A number the text does not give is 0.
    const Case cases[] = {
        {"57 185 186 187", {57, 185, 186, 187}},
        {"10 185 186 -1", {10, 185, 186, -1}},
        {"-1 -1 -1 -1", {-1, -1, -1, -1}},
        {"57 185", {57, 185, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_STREQ(game->OnCommand("msgbox", c.argument), "1");
        ASSERT_FALSE(game->GetCommands().empty());
        const CCoreCommand& posted = game->GetCommands().back();
        EXPECT_EQ(posted.type, CCoreCommand::StartModule);
        auto* box = dynamic_cast<CMsgBoxModule*>(posted.module.get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ((Ids{box->GetMessageId(), box->GetButtonId(0), box->GetButtonId(1), box->GetButtonId(2)}), c.ids);
    }
    CMsgBoxModule* shown = game->ShowMsgBox(1, 2, 3, 4);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ((Ids{shown->GetMessageId(), shown->GetButtonId(0), shown->GetButtonId(1), shown->GetButtonId(2)}),
              (Ids{1, 2, 3, 4}));
}

// Closing the box pauses 100 ms on the test clock, forgets the typed keys and gives the
// interface below back.
TEST_F(MsgBoxTest, ClosingPausesOnTheClockAndGivesTheInterfaceBack)
{
    Open({MessageText, YesText, -1, -1});
    const DWORD before = clock.now;
    game->PostEndModule();
    game->Step();
    EXPECT_GE(clock.now - before, CMsgBoxInterface::ClosingPause);
    EXPECT_EQ(game->GetCurInterface(), game->GetMainInterface());
    EXPECT_EQ(game->GetCurModule(), nullptr);
}

} // namespace
