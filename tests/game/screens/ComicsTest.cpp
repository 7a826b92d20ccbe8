// The comics screen over the started game: a comic described by its own script through the
// game's words, its panels advanced by their times and by clicks, the track moved on by a
// click, its lines, its end and "ComicsEnd"; the words with another module current.

#include "ScreensFolder.h"

#include "core/CoreCommand.h"
#include "ui/fades/Fader.h"
#include "game/screens/comics/Comics.h"
#include "game/screens/comics/ComicsInterface.h"
#include "game/screens/msgbox/MsgBoxModule.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/SprItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

using Strings = std::vector<std::string>;

// Three panels of 2000 ms and the track; extra lines describe more.
std::string ComicScript(const std::string& extra, const char* sprite = "Spr\\Comic.spr")
{
    return std::string("SendCommand('SetComicsName', [[") + sprite +
           "]])\nSendCommand('SetComicsSnd', [[WAV\\Comic.wav]])\n"
           "SendCommand('SetComicsFrameTime', '0 2000')\nSendCommand('SetComicsFrameTime', '1 2000')\n"
           "SendCommand('SetComicsFrameTime', '2 2000')\n" +
           extra;
}

class ComicsTest : public testing::Test, public ScreensFolder {
protected:
    void SetUp() override { ASSERT_TRUE(StartSettled()) << Log(); }

    // The comic of that script, started and past its first frame.
    CComicsInterface& Play(const std::string& script)
    {
        // The end of a comic before starts a transition, which the next one waits for.
        for (int i = 0; i < 100 && game->IsTransitionRunning(); ++i)
            Frame();
        Store("Scp\\Comic1.scp", script);
        comic = game->PlayComics("scp\\Comic1.scp");
        EXPECT_NE(comic, nullptr);
        Frame();
        EXPECT_EQ(game->GetCurModule(), comic);
        Frame();
        EXPECT_TRUE(Strip().IsStarted());
        Events();
        return Strip();
    }
    CComicsInterface& Strip()
    {
        // A comic that ended too soon fails its test here rather than being read after it.
        if (!Running())
            throw std::runtime_error("the comic has ended");
        return *comic->GetInterface();
    }
    bool Running() const { return game->GetCurModule() == comic && comic; }
    // Frames for that long, at most until the comic ends.
    void Wait(std::uint32_t ms)
    {
        for (std::uint32_t spent = 0; spent < ms && Running(); spent += 20)
            Frame();
    }
    void LeftClick()
    {
        Mouse(10, 10, true);
        Frame();
        Mouse(10, 10);
        if (Running())
            Frame();
    }
    // The "ComicsEnd" notifications delivered so far.
    Strings Ends()
    {
        Strings ends;
        for (const std::string& event : Notified())
            if (event.find("|ComicsEnd") != std::string::npos)
                ends.push_back(event);
        return ends;
    }
    bool TrackPlaying() { return Strip().GetSoundBank()->IsSndPlaying("WAV\\Comic.wav"); }

    CComics* comic = nullptr;
};

TEST_F(ComicsTest, PanelsWaitForAClickThenFollowEachOtherAndTheComicEnds)
{
    Play(ComicScript(""));
    EXPECT_EQ(comic->GetSpriteName(), "Spr\\Comic.spr");
    EXPECT_TRUE(TrackPlaying());
    // Frame -1 has no duration: only a click shows the first panel.
    Wait(3000);
    EXPECT_EQ(Strip().GetCurrentFrame(), -1);
    LeftClick();
    EXPECT_EQ(Strip().GetCurrentFrame(), 0);
    Wait(1900);
    EXPECT_EQ(Strip().GetCurrentFrame(), 0);
    Wait(200);
    EXPECT_EQ(Strip().GetCurrentFrame(), 1);
    Wait(2000);
    EXPECT_EQ(Strip().GetCurrentFrame(), 2);
    EXPECT_EQ(Ends(), Strings{});
    Wait(2100);
    EXPECT_FALSE(Running());
    Frame();
    EXPECT_EQ(game->GetCurModule(), nullptr);
    EXPECT_EQ(game->GetCurInterface(), game->GetMainInterface());
    EXPECT_EQ(Ends(), Strings{"scp\\Comic1.scp|ComicsEnd"});
}

// A click during panel 1 shows panel 2 at once; the track, moved to panel 1's end, plays on.
TEST_F(ComicsTest, AClickShowsTheNextPanelAtOnceAndMovesTheTrackToThePanelsEnd)
{
    Play(ComicScript(""));
    LeftClick();
    Wait(2100);
    ASSERT_EQ(Strip().GetCurrentFrame(), 1);
    EXPECT_TRUE(TrackPlaying());
    Mouse(10, 10, true);
    Frame();
    EXPECT_EQ(Strip().GetCurrentFrame(), 2);
    Mouse(10, 10);
    EXPECT_TRUE(TrackPlaying());
}

TEST_F(ComicsTest, AVoiceOverOnTheLastPanelHoldsTheEndUntilItsEndVoixOff)
{
    Play(ComicScript("SendCommand('SetComicsFrameText', '2 300 off')\n"));
    LeftClick();
    Wait(4100);
    ASSERT_EQ(Strip().GetCurrentFrame(), 2);
    EXPECT_EQ(Strip().GetLineState(), VoiceText);
    Wait(3000);
    EXPECT_TRUE(Running());
    EXPECT_EQ(Strip().GetCurrentFrame(), 3);
    // Another line's end changes nothing.
    Strip().OnCommand("EndVoixOff", "301");
    Frame();
    EXPECT_TRUE(Running());
    Strip().OnCommand("EndVoixOff", "300");
    Frame();
    // Ended in that frame, gone at the next.
    Frame();
    EXPECT_FALSE(Running());
    EXPECT_EQ(Ends(), Strings{"scp\\Comic1.scp|ComicsEnd"});
}

TEST_F(ComicsTest, ACaptionOnTheLastPanelEndsWithTheNextAdvance)
{
    Play(ComicScript("SendCommand('SetComicsFrameText', '2 301 text')\n"));
    LeftClick();
    Wait(4100);
    ASSERT_EQ(Strip().GetCurrentFrame(), 2);
    EXPECT_EQ(Strip().GetLineState(), CComicsInterface::CaptionShown);
    Wait(2100);
    EXPECT_FALSE(Running());
}

// A comic whose panels cannot be loaded, or whose script is missing, ends at its first
// advance.
TEST_F(ComicsTest, AComicWithoutPanelsEndsAtItsFirstAdvance)
{
    for (const std::string& script : {ComicScript("", "Spr\\Missing.spr"), std::string("error(")}) {
        SCOPED_TRACE(script);
        Play(script);
        Wait(500);
        EXPECT_TRUE(Running());
        LeftClick();
        EXPECT_FALSE(Running());
        Frame();
        EXPECT_EQ(game->GetCurModule(), nullptr);
        Events();
    }
}

// Panels build up in the lower right of the screen's middle; the screen around them is
// cleared to black, or shows the game behind them when the comic says so.
TEST_F(ComicsTest, TheClearFlagDecidesWhatIsBehindThePanels)
{
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        Play(ComicScript(clear ? "" : "SendCommand('SetComicsClear', '0')\n"));
        LeftClick();
        Wait(2100);
        ASSERT_EQ(Strip().GetCurrentFrame(), 1);
        Wait(1000);
        ClearScreen(CColor(0xFFFFFFFFu));
        Frame();
        EXPECT_EQ(BackBufferPixel(ScreenWidth / 2 + 5, ScreenHeight / 2 + 5) & 0xFFFFFF, PanelColours[1] & 0xFFFFFF);
        EXPECT_EQ(BackBufferPixel(100, 300) & 0xFFFFFF, clear ? 0u : 0xFFFFFFu);
        game->PostEndModule();
        Frame();
        Frame();
        Events();
    }
}

// The newest panel fades in over the older ones, which stay opaque.
TEST_F(ComicsTest, TheNewestPanelFadesInStepByStep)
{
    Play(ComicScript(""));
    LeftClick();
    std::vector<std::int32_t> levels;
    // Under 2000 ms: still the first panel.
    for (int i = 0; i < 38; ++i) {
        Frame(50);
        levels.push_back(Strip().GetFadeLevel());
    }
    ASSERT_EQ(Strip().GetCurrentFrame(), 0);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    EXPECT_LT(levels.front(), 5);
    EXPECT_EQ(levels.back(), CComicsInterface::Opaque);
}

// Made again in place (a reload), the interface starts with transition 32000 when the comic
// clears the screen; its end starts transition 25.
TEST_F(ComicsTest, AReloadedComicStartsWithItsTransitionAndItsEndWithAnother)
{
    Play(ComicScript(""));
    ASSERT_FALSE(game->IsTransitionRunning());
    Strip().Reload();
    Frame();
    ASSERT_TRUE(game->IsTransitionRunning());
    EXPECT_EQ(dynamic_cast<CFader&>(*game->GetTransition()).GetDuration(), 700);
    EXPECT_FALSE(Strip().IsPlaying());
    for (int i = 0; i < 100 && game->IsTransitionRunning(); ++i)
        Frame();
    Frame();
    EXPECT_TRUE(Strip().IsPlaying());
    game->PostEndModule();
    Frame();
    ASSERT_TRUE(game->IsTransitionRunning());
    EXPECT_EQ(dynamic_cast<CFader&>(*game->GetTransition()).GetDuration(), 350);
    EXPECT_TRUE(game->GetCursorState().IsShown());
}

TEST_F(ComicsTest, TheComicsWordsDescribeTheCurrentComic)
{
    Play(ComicScript(""));
    struct Case {
        const char* word;
        const char* argument;
        std::function<void(const CComics&)> check;
    };
    const Case cases[] = {
        {"SetComicsColorTxt", "300 0 10", [](const CComics& c) { EXPECT_EQ(c.GetTextColour(), 0xFFFF000Au); }},
        {"setcomicscolortxt", "1 2 -3", [](const CComics& c) { EXPECT_EQ(c.GetTextColour(), 0xFF0102FFu); }},
        {"SetComicsFrameText", "1 42 Dial", [](const CComics& c) { EXPECT_EQ(c.GetLine(1).kind, CComics::Dialogue); }},
        {"SetComicsFrameText", "1 43 OFF",
         [](const CComics& c) {
             EXPECT_EQ(c.GetLine(1).kind, CComics::VoiceOver);
             EXPECT_EQ(c.GetLine(1).textId, 43);
         }},
        {"SetComicsFrameText", "1 44 words", [](const CComics& c) { EXPECT_EQ(c.GetLine(1).kind, CComics::Caption); }},
        {"SetComicsClear", "2", [](const CComics& c) { EXPECT_FALSE(c.IsClear()); }},
        {"SetComicsClear", "1", [](const CComics& c) { EXPECT_TRUE(c.IsClear()); }},
        {"SetComicsFrameTime", "3 500",
         [](const CComics& c) {
             std::int32_t end = 0;
             EXPECT_TRUE(c.GetEndTime(3, end));
             EXPECT_EQ(end, 6500);
         }},
        {"SetComicsSnd", "wav\\b.wav  more", [](const CComics& c) { EXPECT_EQ(c.GetSoundName(), "wav\\b.wav"); }},
        {"SetComicsName", "spr\\b.spr", [](const CComics& c) { EXPECT_EQ(c.GetSpriteName(), "spr\\b.spr"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // They act, then go on to the core, which does not know them.
        EXPECT_EQ(game->OnCommand(c.word, c.argument), nullptr);
        c.check(*comic);
    }
    // A frame without a duration has no end time.
    std::int32_t end = 0;
    EXPECT_FALSE(comic->GetEndTime(-1, end));
    EXPECT_FALSE(comic->GetDuration(7, end));
}

// With the message box current the words only go on: the box is not taken for a comic.
TEST_F(ComicsTest, TheComicsWordsOnlyGoOnWithAnotherModuleCurrent)
{
    CMsgBoxModule* box = game->ShowMsgBox(MessageText, -1, -1, -1);
    Frame();
    ASSERT_EQ(game->GetCurModule(), box);
    for (const char* word : {"SetComicsName", "SetComicsSnd", "SetComicsFrameTime", "SetComicsFrameText",
                             "SetComicsClear", "SetComicsColorTxt"})
        EXPECT_EQ(game->OnCommand(word, "1 2 3"), nullptr) << word;
    EXPECT_EQ(game->GetCurModule(), box);
    EXPECT_EQ(box->GetMessageId(), MessageText);
}

TEST_F(ComicsTest, PlayComicsPostsTheNamedComic)
{
    EXPECT_EQ(game->OnCommand("playcomics", "scp\\Other.scp"), nullptr);
    ASSERT_FALSE(game->GetCommands().empty());
    auto* posted = dynamic_cast<CComics*>(game->GetCommands().back().module.get());
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(posted->GetName(), "scp\\Other.scp");
}

} // namespace
