// The profile screen over the started game: the two logo movies through the core's video
// slot, nothing drawn before they are over, then the background and five lines whose focus
// follows the mouse and whose press is reported; the labels after a display reset.

#include "ScreensFolder.h"

#include "core/ui/LayoutContainer.h"
#include "game/screens/profiles/Profiles.h"
#include "game/screens/profiles/ProfilesInterface.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

class ProfilesTest : public testing::Test, public ScreensFolder {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSettled()) << Log();
        g_video.frames = 3;
    }
    CProfiles& Open()
    {
        profiles = dynamic_cast<CProfiles*>(game->CreateModule("Profiles"));
        EXPECT_NE(profiles, nullptr);
        Frame();
        EXPECT_EQ(game->GetCurModule(), profiles);
        return *profiles;
    }
    // Frames until the countdown has run out.
    void PastLogos()
    {
        for (int i = 0; i < 30 && profiles->GetLogoCountdown() >= 0; ++i)
            Frame();
        ASSERT_LT(profiles->GetLogoCountdown(), 0);
        Frame();
    }
    CProfilesInterface& Lines() { return *profiles->GetInterface(); }
    // The lines that hold the focus sprite.
    std::vector<int> Focused()
    {
        std::vector<int> lines;
        for (int i = 0; i < CProfilesInterface::LineCount; ++i)
            if (Lines().GetLineArea(i)->item == Lines().GetFocus())
                lines.push_back(i + 1);
        return lines;
    }
    static bool IsBackground(DWORD pixel)
    {
        return Near(int((pixel >> 16) & 0xFF), 40) && Near(int((pixel >> 8) & 0xFF), 80) &&
               Near(int(pixel & 0xFF), 160);
    }

    CProfiles* profiles = nullptr;
};

// Each logo is queued in one frame and played in the following ones; the module's next update
// comes after it, so the second follows the first and the cursor the second.
TEST_F(ProfilesTest, TheTwoLogosPlayOneAfterTheOtherCentredThenTheLinesShow)
{
    g_calls.clear();
    Open();
    EXPECT_FALSE(game->GetCursorState().IsShown());
    EXPECT_EQ(profiles->GetLogoCountdown(), 1);
    bool drawnDuringLogos = false;
    for (int i = 0; i < 30 && profiles->GetLogoCountdown() >= 0; ++i) {
        ClearScreen(CColor(0xFF000000u));
        Frame();
        // The frame in which the countdown runs out draws the lines.
        if (profiles->GetLogoCountdown() >= 0)
            drawnDuringLogos = drawnDuringLogos || IsBackground(BackBufferPixel(20, 20));
    }
    EXPECT_FALSE(drawnDuringLogos);
    const Strings created = Only(g_calls, {"Video::Create"});
    ASSERT_EQ(created.size(), 2u);
    EXPECT_NE(created[0].find("VID\\ZOR.QMV"), std::string::npos) << created[0];
    EXPECT_NE(created[1].find("VID\\OSTREL.QMV"), std::string::npos) << created[1];
    // Centred, 640 by 480.
    for (const std::string& call : created)
        EXPECT_NE(call.find(" -1 -1 640 480 "), std::string::npos) << call;
    EXPECT_TRUE(game->GetCursorState().IsShown());
    ClearScreen(CColor(0xFF000000u));
    Frame();
    EXPECT_TRUE(IsBackground(BackBufferPixel(20, 20))) << std::hex << BackBufferPixel(20, 20);
    // The screen shows the menu's cursor while it is open, and the game's own once it is gone.
    EXPECT_TRUE(game->IsMenuCursorMode());
    EXPECT_EQ(game->GetMenuCursor(), CProfilesInterface::MenuCursor);
    game->PostEndModule();
    Frame();
    EXPECT_NE(game->GetCurModule(), profiles);
    EXPECT_FALSE(game->IsMenuCursorMode());
}

TEST_F(ProfilesTest, AMissingLogoFailsItsPlayAndTheCountdownGoesOn)
{
    g_video.opens = [](const char* file) { return std::string(file).find("zor") == std::string::npos; };
    Open();
    PastLogos();
    EXPECT_EQ(Only(g_calls, {"Video::Create"}).size(), 2u);
    EXPECT_TRUE(game->GetCursorState().IsShown());
}

TEST_F(ProfilesTest, TheFocusFollowsTheMouseAndAPressWithEitherButtonIsReported)
{
    Open();
    PastLogos();
    Events();
    struct Step {
        int line; // 0: off the lines
        bool left;
        bool right;
        std::vector<int> focused;
        Strings notified;
    };
    const Step steps[] = {
        {1, false, false, {1}, {}}, {4, false, false, {4}, {}},
        {0, false, false, {}, {}},  {3, true, false, {3}, {"Profile3|Profile"}},
        {3, false, false, {3}, {}}, {5, false, true, {5}, {"Profile5|Profile"}},
        {5, false, false, {5}, {}}, {2, false, false, {2}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        if (step.line == 0) {
            Mouse(10, 10);
        } else {
            const CLayoutArea& area = *Lines().GetLineArea(step.line - 1);
            Mouse(MiddleX(area), MiddleY(area), step.left, step.right);
        }
        Frame();
        EXPECT_EQ(Focused(), step.focused);
        EXPECT_EQ(Notified(), step.notified);
        // A press shows the sprite's second image.
        if (step.left || step.right) {
            EXPECT_EQ(Lines().GetFocus()->GetCurFrame(), 1);
        }
    }
}

TEST_F(ProfilesTest, TheLabelsComeBackAsTheyWereAfterADisplayReset)
{
    Open();
    PastLogos();
    struct Label {
        std::string text;
        float x;
        float y;
        std::uint32_t colour;
    };
    auto labels = [&] {
        std::vector<Label> all;
        for (int i = 0; i < CProfilesInterface::LineCount; ++i) {
            CTxtItem& label = *Lines().GetLabel(i);
            all.push_back({label.GetText() ? label.GetText() : "", label.GetX(), label.GetY(), label.GetColour()});
        }
        return all;
    };
    const std::vector<Label> before = labels();
    ASSERT_EQ(before[2].text, "Player 3");
    EXPECT_NEAR(before[2].y, 0.5583333f, 1e-5f);
    EXPECT_EQ(before[0].colour, CProfilesInterface::LabelColour);
    Lines().Release();
    Lines().Refresh();
    const std::vector<Label> after = labels();
    for (int i = 0; i < CProfilesInterface::LineCount; ++i) {
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_FLOAT_EQ(after[i].x, before[i].x);
        EXPECT_FLOAT_EQ(after[i].y, before[i].y);
        EXPECT_EQ(after[i].colour, before[i].colour);
    }
    EXPECT_EQ(Lines().GetFocus()->GetFrameCount(), 2);
    EXPECT_FALSE(Lines().GetFocus()->IsLooping());
}

} // namespace
