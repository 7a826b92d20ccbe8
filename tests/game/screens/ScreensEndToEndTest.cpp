// The message box as the program runs it, headless: scheduler passes in which the window task
// reads the mouse fed as SDL events and the frame task runs a frame on the software device.
// A script asks for the box while a transition runs; the box opens after it, darkens the
// screen, and a click on its first button reaches the in-game interface's script.

#include "ScreensFolder.h"

#include "../SchedulerPasses.h"

#include "core/ui/LayoutContainer.h"
#include "game/screens/msgbox/MsgBoxInterface.h"
#include "game/screens/msgbox/MsgBoxModule.h"
#include "ui/ButtonItem2.h"
#include "ui/SprItem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Strings = std::vector<std::string>;

class ScreensEndToEndTest : public testing::Test, public ScreensFolder, public SchedulerPasses {
protected:
    ScreensEndToEndTest() : SchedulerPasses(g_gameSeconds) {}
    void SetUp() override { ASSERT_TRUE(StartSettled()) << Log(); }

    void Push(SDL_Event event) { SchedulerPasses::Push(game->GetWindowHandle(), event); }
    // The mouse moved to (x, y) by one motion event, read at the next pass.
    void MoveTo(int x, int y)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = x - int(g_mouse.x);
        motion.motion.yrel = y - int(g_mouse.y);
        Push(motion);
        Pass();
    }
    void SetLeftButton(bool down)
    {
        SDL_Event press{};
        press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        press.button.button = SDL_BUTTON_LEFT;
        Push(press);
        Pass();
    }
};

TEST_F(ScreensEndToEndTest, AScriptsMessageBoxOpensAfterTheTransitionAndReportsItsButton)
{
    SetLeftButton(false);
    // What a scene script would send, while a transition runs.
    game->GetScriptManager().ExecuteString("StartTransition(1) SendCommand('MsgBox', '57 185 186 -1')");
    ASSERT_TRUE(game->IsTransitionRunning());
    Pass();
    auto* box = dynamic_cast<CMsgBoxModule*>(game->GetCurModule());
    ASSERT_NE(box, nullptr) << Log();
    CMsgBoxInterface& popup = *box->GetInterface();
    auto* button = static_cast<CButtonItem2*>(popup.GetButtonArea(0)->item);
    std::vector<std::int32_t> images;
    for (int i = 0; i < 60 && !popup.IsReady(); ++i) {
        const bool waiting = game->IsTransitionRunning();
        Pass();
        if (waiting)
            EXPECT_EQ(popup.GetRemaining(), CMsgBoxInterface::OpeningTime);
        else if (!popup.IsReady())
            images.push_back(button->GetSprite()->GetCurFrame());
    }
    ASSERT_TRUE(popup.IsReady());
    ASSERT_FALSE(images.empty());
    EXPECT_GE(images.front(), 4);
    EXPECT_EQ(images.back(), 15);
    EXPECT_TRUE(std::is_sorted(images.begin(), images.end()));

    // Outside the popup the screen is darkened.
    MoveTo(5, 5);
    ClearScreen(CColor(0xFFFFFFFFu));
    Pass();
    EXPECT_NEAR(int(BackBufferPixel(500, 40) & 0xFF), 135, 3);

    Events();
    const CLayoutArea& area = *popup.GetButtonArea(0);
    MoveTo(MiddleX(area, popup.GetPopup()), MiddleY(area, popup.GetPopup()));
    SetLeftButton(true);
    SetLeftButton(false);
    Pass();
    EXPECT_EQ(Events(), Strings{"MsgBox_Button1|Clic"});
}

} // namespace
