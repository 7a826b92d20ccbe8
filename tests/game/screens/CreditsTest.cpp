// The older credits over the started game: the order and the times of the cards with the
// game's transitions and the test's clock, the first card's own time, a card of -1, a list of
// one card, the quit on release with the music's fade, and the commands.

#include "ScreensFolder.h"
#include "core/FrameInput.h"

#include "display/input/KeyTable.h"
#include "game/screens/older/CreditRecord.h"
#include "game/screens/older/Credits.h"
#include "game/screens/older/CreditsInterface.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Cards = std::vector<std::uint32_t>;

std::string CreditsScript(const std::vector<std::string>& cards)
{
    std::string script = "CREDITS = {}\nfunction CREDITS.Initialize()\n";
    for (const std::string& card : cards)
        script += "  SendCommandInterface('AddCredit', [[" + card + "]])\n";
    return script + "  return 1\nend\n";
}

class CreditsTest : public testing::Test, public ScreensFolder {
protected:
    CreditsTest()
    {
        Store("Scp\\CreditsInterface.scp", ActionRecordingScript("CREDITSINTERFACE"));
        for (int i = 0; i < 3; ++i) {
            const std::vector<std::uint8_t> card = FlatJpeg(ScreenWidth, ScreenHeight, 40 * i, 80, 120);
            Store("Jpg\\Card" + std::to_string(i) + ".jpg", std::string(card.begin(), card.end()));
        }
        const Bytes music = EncodeVorbis(Tone(SoundRate * 20, 1), 1, SoundRate);
        Store("ogg\\M_Xolb_Credits.ogg", std::string(music.begin(), music.end()));
    }
    void SetUp() override { ASSERT_TRUE(StartSettled()) << Log(); }
    CCreditsInterface& Open(const std::vector<std::string>& cards, int displayScore)
    {
        Store("Scp\\Credits.scp", CreditsScript(cards));
        game->GetScriptManager().ExecuteString(("bDisplayScore = " + std::to_string(displayScore)).c_str());
        credits = new CCredits;
        game->PostStartModule(credits);
        Frame();
        if (game->GetCurModule() != credits)
            throw std::runtime_error("the credits did not start");
        return *credits->GetInterface();
    }
    bool Running() const { return game->GetCurModule() == credits; }
    // The cards shown in ms of frames, each with the time since the card before.
    void Watch(std::uint32_t ms)
    {
        CCreditsInterface& view = *credits->GetInterface();
        for (std::uint32_t spent = 0; spent < ms && Running(); spent += 20) {
            const std::uint32_t before = view.GetPosition();
            Frame();
            if (view.GetPosition() != before || shown.empty()) {
                shown.push_back(view.GetPosition() - 1);
                gaps.push_back(spent - last);
                last = spent;
            }
        }
    }
    static void HoldKey(const char* name, bool down)
    {
        g_keyboard.keyState[g_keyboard.deviceCode[GetKeyCode(name)]] = down ? 0x80 : 0;
        CFrameInput::Get().Sample();
    }
    // The frames a transition started now runs for.
    std::uint32_t TransitionTime()
    {
        std::uint32_t spent = 0;
        game->StartTransition(CCreditsInterface::CardTransition);
        for (; game->IsTransitionRunning() && spent < 5000; spent += 20)
            Frame();
        return spent;
    }

    CCredits* credits = nullptr;
    Cards shown;
    std::vector<std::uint32_t> gaps;
    std::uint32_t last = 0;
};

const std::vector<std::string> ThreeCards = {"Jpg\\Card0.jpg 300 0 1000", "Jpg\\Card1.jpg 301 1 1500",
                                             "Jpg\\Card2.jpg 1579 0 -1"};

// Each card stays for its time after its transition; the first 8000 ms, a card of -1 too.
TEST_F(CreditsTest, TheCardsFollowEachOtherAndLoopFromTheSecond)
{
    const std::uint32_t transition = TransitionTime();
    ASSERT_GT(transition, 0u);
    struct Case {
        int displayScore;
        Cards order;
        std::vector<std::int32_t> times;
    };
    const Case cases[] = {
        {1, {0, 1, 2, 1, 2}, {8000, 1500, 8000, 1500}},
        {0, {1, 2, 1, 2}, {8000, 8000, 1500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayScore);
        shown.clear();
        gaps.clear();
        last = 0;
        CCreditsInterface& view = Open(ThreeCards, c.displayScore);
        EXPECT_EQ(view.GetCredits()[2].displayTime, 8000);
        Watch(30000);
        ASSERT_GE(shown.size(), c.order.size());
        EXPECT_EQ(Cards(shown.begin(), shown.begin() + std::ptrdiff_t(c.order.size())), c.order);
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            // The card's time does not run while its transition does (the first card's began
            // a frame before the watch).
            EXPECT_GE(gaps[i + 1], std::uint32_t(c.times[i]) + transition - 40) << i;
            EXPECT_LE(gaps[i + 1], std::uint32_t(c.times[i]) + transition + 60) << i;
        }
        game->PostEndModule();
        Frame();
        Frame();
    }
}

TEST_F(CreditsTest, TheFirstCardShowsItsPictureAndTextOnItsSide)
{
    CCreditsInterface& view = Open(ThreeCards, 1);
    Frame();
    ASSERT_NE(view.GetRoot()->item, nullptr);
    EXPECT_EQ(view.GetRoot()->item->GetName(), "FondUsers");
    CLayoutArea* area = view.GetTextArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetName(), "wTxtCredits");
    EXPECT_FLOAT_EQ(area->GetX(), 0.03f);
    auto* text = dynamic_cast<CTxtItem*>(area->item);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), "TxtCredits");
    EXPECT_STREQ(text->GetText(), "Once upon a time");
    view.ShowCredit(view.GetCredits()[1]);
    EXPECT_FLOAT_EQ(view.GetTextArea()->GetX(), 0.53f);
    EXPECT_EQ(view.GetRoot()->GetChildCount(), 1u);
    EXPECT_TRUE(view.IsMusicStarted());
    EXPECT_TRUE(game->GetSoundBank()->HasSound("Credits"));
    EXPECT_FALSE(game->GetCursorState().IsShown());
}

// With one card the loop has no second card to go back to: the time runs on, and without the
// score the card is never shown.
TEST_F(CreditsTest, AListOfOneCardShowsItOnceAndRunsOn)
{
    for (int displayScore : {1, 0}) {
        SCOPED_TRACE(displayScore);
        CCreditsInterface& view = Open({"Jpg\\Card0.jpg 300 0 500"}, displayScore);
        EXPECT_EQ(view.GetRoot()->item != nullptr, displayScore == 1);
        Watch(12000);
        EXPECT_TRUE(Running());
        EXPECT_EQ(view.GetPosition(), 1u);
        EXPECT_LT(view.GetRemaining(), 0);
        game->PostEndModule();
        Frame();
        Frame();
    }
}

// Space held from the start asks nothing until the second card is shown; its release then
// ends the screen with the music fading out.
TEST_F(CreditsTest, AKeyHeldPastTheFirstCardEndsTheScreenOnItsRelease)
{
    HoldKey("space", true);
    CCreditsInterface& view = Open(ThreeCards, 1);
    Watch(5000);
    EXPECT_TRUE(Running());
    EXPECT_FALSE(view.IsQuitRequested());
    Watch(5000);
    ASSERT_EQ(view.GetPosition(), 2u);
    EXPECT_TRUE(view.IsQuitRequested());
    EXPECT_TRUE(Running());
    HoldKey("space", false);
    Frame();
    const auto& fades = game->GetSoundBank()->GetFades();
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_LT(fades[0].rate, 0.0f);
    EXPECT_NEAR(fades[0].rate, -100.0f, 1.0f);
    Frame();
    EXPECT_FALSE(Running());
    EXPECT_TRUE(game->GetCursorState().IsShown());
    EXPECT_TRUE(game->IsTransitionRunning());
}

TEST_F(CreditsTest, TheCommandsAddCardsAndQuit)
{
    CCreditsInterface& view = Open({}, 0);
    const std::string longPicture(64, 'p');
    view.OnCommand("addcredit", (longPicture + " 300 0 1000").c_str());
    view.OnCommand("AddCredit", nullptr);
    EXPECT_TRUE(view.GetCredits().empty());
    view.OnCommand("AddCredit", "Jpg\\Card1.jpg 301");
    ASSERT_EQ(view.GetCredits().size(), 1u);
    EXPECT_EQ(view.GetCredits()[0].textId, 301);
    EXPECT_EQ(view.GetCredits()[0].displayTime, 8000);
    view.OnCommand("SaveScore", "12");
    EXPECT_EQ(view.GetCredits().size(), 1u);
    view.OnCommand("QUITCREDITS", nullptr);
    Frame();
    EXPECT_FALSE(Running());
}

} // namespace
