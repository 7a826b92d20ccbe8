// The message box and the comics as the program runs them, headless:
// scheduler passes in which the window task reads the mouse fed as SDL events and the frame
// task runs a frame on the software device, over the stepped sound output. A script asks for
// the box while a transition runs; the box opens after it, darkens the screen, and a click on
// its first button reaches the in-game interface's script. A comic builds its panels up over
// its track (from the WAVE writer), which a click moves on, and ends only once its voice-over
// (from the Vorbis writer) has ended. The profile screen plays its two logos, movies from the
// movie writer, before its lines take the mouse.

#include "ScreensFolder.h"

#include "../SchedulerPasses.h"

#include "apcenc/ApcEncoder.h"
#include "apcenc/VorbisWriter.h"
#include "app/WidgetServices.h"
#include "core/ui/LayoutContainer.h"
#include "game/screens/comics/Comics.h"
#include "game/screens/comics/ComicsInterface.h"
#include "game/screens/msgbox/MsgBoxInterface.h"
#include "game/screens/msgbox/MsgBoxModule.h"
#include "game/screens/profiles/Profiles.h"
#include "game/screens/profiles/ProfilesInterface.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/SprItem.h"
#include "ui/TestMovies.h"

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
    // A pass with the clock behind timeGetTime moved on too (the comic and the movies read
    // it); the loudest sample mixed before it.
    int Tick()
    {
        clock.now += 20;
        return Pass();
    }
    static std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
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

// The profile screen over the real video item and the sound output's own clock: a movie paces
// the frames by the frames its player decodes on that clock, which the stepped output would
// only move between frames.
class ProfileLogosEndToEndTest : public ScreensEndToEndTest {
protected:
    void SetUp() override
    {
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
        RegisterWidgetServices(CCoreServices::Get());
        ScreensEndToEndTest::SetUp();
    }
};

// The logos are movies of one colour each: each shows centred on the back buffer in its turn,
// the first before the second, and a press on the third line after them is posted.
TEST_F(ProfileLogosEndToEndTest, BothLogoMoviesShowInTurnThenAPressOnALineIsPosted)
{
    const MovieColour first{200, 40, 40};
    const MovieColour second{40, 200, 40};
    for (auto [file, colour] : {std::pair{"Vid\\zor.qmv", first}, {"Vid\\ostrel.qmv", second}}) {
        const std::vector<std::uint8_t> movie =
            MakeTestMovie(CProfiles::LogoWidth, CProfiles::LogoHeight, 12, false, {colour});
        Store(file, Text(movie));
    }
    const auto shows = [](DWORD pixel, MovieColour c) {
        return Near(int(pixel >> 16 & 0xFF), c.r) && Near(int(pixel >> 8 & 0xFF), c.g) && Near(int(pixel & 0xFF), c.b);
    };
    SetLeftButton(false);
    game->GetScriptManager().ExecuteString("StartPuzzle('Profiles')");
    Tick();
    auto* profiles = dynamic_cast<CProfiles*>(game->GetCurModule());
    ASSERT_NE(profiles, nullptr) << Log();
    // The frames in which each logo's colour was in the middle of the screen.
    std::vector<int> firstShown, secondShown;
    bool outsideLogo = false;
    for (int frame = 0; frame < 200 && profiles->GetLogoCountdown() >= 0; ++frame) {
        ClearScreen(CColor(0xFF000000u));
        Tick();
        const DWORD middle = BackBufferPixel(ScreenWidth / 2, ScreenHeight / 2);
        if (shows(middle, first))
            firstShown.push_back(frame);
        if (shows(middle, second))
            secondShown.push_back(frame);
        // Centred 640 by 480: the corner of the screen is left alone.
        const DWORD corner = BackBufferPixel(10, 10);
        outsideLogo = outsideLogo || shows(corner, first) || shows(corner, second);
    }
    ASSERT_LT(profiles->GetLogoCountdown(), 0) << Log();
    ASSERT_FALSE(firstShown.empty()) << Log();
    ASSERT_FALSE(secondShown.empty()) << Log();
    EXPECT_LT(firstShown.back(), secondShown.front());
    EXPECT_FALSE(outsideLogo);

    Tick();
    Events();
    const CLayoutArea& third = *profiles->GetInterface()->GetLineArea(2);
    MoveTo(MiddleX(third), MiddleY(third));
    SetLeftButton(true);
    SetLeftButton(false);
    game->GetScriptManager().FlushNotifications();
    EXPECT_EQ(Events(), Strings{"Profile3|Profile"});
}

// The comic's track: silent for its first four seconds, loud from there on.
std::vector<std::uint8_t> ComicTrack()
{
    PcmWave wave;
    wave.rate = ScreensFolder::SoundRate;
    wave.channels = 1;
    for (std::uint32_t i = 0; i < wave.rate * 7; ++i)
        wave.samples.push_back(i < wave.rate * 4 ? 0 : std::int16_t(i % 40 < 20 ? 6000 : -6000));
    return WritePcmWave(wave);
}

// A quieter tone of three seconds.
std::vector<std::uint8_t> ComicVoice()
{
    std::vector<std::int16_t> samples;
    for (std::uint32_t i = 0; i < ScreensFolder::SoundRate * 3; ++i)
        samples.push_back(std::int16_t(i % 60 < 30 ? 2000 : -2000));
    return EncodeVorbis(samples, 1, long(ScreensFolder::SoundRate));
}

TEST_F(ScreensEndToEndTest, AComicBuildsItsPanelsUpMovesItsTrackOnAClickAndEndsAfterItsVoiceOver)
{
    Store("WAV\\Comic.wav", Text(ComicTrack()));
    Store("OGG\\" + std::string(VoiceName) + ".ogg", Text(ComicVoice()));
    Store("Scp\\Comic.scp", "SendCommand('SetComicsName', [[Spr\\Comic.spr]])\n"
                            "SendCommand('SetComicsSnd', [[WAV\\Comic.wav]])\n"
                            "SendCommand('SetComicsFrameTime', '0 2000')\n"
                            "SendCommand('SetComicsFrameTime', '1 2000')\n"
                            "SendCommand('SetComicsFrameTime', '2 2000')\n"
                            "SendCommand('SetComicsFrameText', '2 300 off')\n");
    // The interface script ends the voice-over when its voice has ended, as the game's do.
    Store("Scp\\ComicsInterface.scp", ActionRecordingScript("COMICSINTERFACE") +
                                          "function COMICSINTERFACE.SoundNotify(name, repeated, ended, category)\n"
                                          "  if name == '300' and ended == 1 then\n"
                                          "    table.insert(Events, 'voice ended')\n"
                                          "    SendCommandInterface('EndVoixOff', name)\n"
                                          "  end\nend\n");
    SetLeftButton(false);
    MoveTo(10, 10);
    game->GetScriptManager().ExecuteString("SendCommand('PlayComics', 'Scp\\\\Comic.scp')");
    Tick();
    auto* comic = dynamic_cast<CComics*>(game->GetCurModule());
    ASSERT_NE(comic, nullptr) << Log();
    CComicsInterface& strip = *comic->GetInterface();
    for (int i = 0; i < 100 && !strip.IsStarted(); ++i)
        Tick();
    ASSERT_TRUE(strip.IsStarted());
    const auto panel = [this] { return BackBufferPixel(ScreenWidth / 2 + 5, ScreenHeight / 2 + 5) & 0xFFFFFF; };
    SetLeftButton(true);
    SetLeftButton(false);
    ASSERT_EQ(strip.GetCurrentFrame(), 0);

    // Panel 1 fades in over panel 0, which stays behind it.
    for (int i = 0; i < 110 && strip.GetCurrentFrame() < 1; ++i)
        Tick();
    ASSERT_EQ(strip.GetCurrentFrame(), 1);
    for (int i = 0; i < 8; ++i)
        Tick();
    ASSERT_GT(strip.GetFadeLevel(), 0);
    ASSERT_LT(strip.GetFadeLevel(), CComicsInterface::Opaque);
    const DWORD fading = panel();
    EXPECT_GT((fading >> 16) & 0xFF, 0x40u) << std::hex << fading;
    EXPECT_GT((fading >> 8) & 0xFF, 0x10u) << std::hex << fading;
    int loudest = 0;
    for (int i = 0; i < 25; ++i)
        loudest = std::max(loudest, Tick());
    EXPECT_LT(loudest, 500) << "the track's first seconds are silent";

    // A click in panel 1 shows panel 2 at once and moves the track to panel 1's end, where it
    // is loud.
    SetLeftButton(true);
    EXPECT_EQ(strip.GetCurrentFrame(), 2);
    EXPECT_EQ(strip.GetLineState(), VoiceText);
    SetLeftButton(false);
    loudest = 0;
    for (int i = 0; i < 5; ++i)
        loudest = std::max(loudest, Tick());
    EXPECT_GT(loudest, 3000);
    for (int i = 0; i < 40; ++i)
        Tick();
    ASSERT_EQ(strip.GetCurrentFrame(), 2);
    EXPECT_EQ(panel(), PanelColours[2] & 0xFFFFFF);

    // Past panel 2's time the comic waits for its voice-over, three seconds long.
    Strings events;
    const auto keep = [&events, this] {
        for (const std::string& event : Notified())
            if (event == "voice ended" || event.find("|ComicsEnd") != std::string::npos)
                events.push_back(event);
    };
    for (int i = 0; i < 60; ++i)
        Tick();
    keep();
    ASSERT_EQ(game->GetCurModule(), comic);
    EXPECT_EQ(strip.GetCurrentFrame(), 3);
    EXPECT_EQ(strip.GetLineState(), VoiceText);
    EXPECT_EQ(events, Strings{});
    for (int i = 0; i < 100 && game->GetCurModule() == comic; ++i) {
        Tick();
        keep();
    }
    EXPECT_EQ(game->GetCurModule(), nullptr) << Log();
    EXPECT_EQ(events, (Strings{"voice ended", "Scp\\Comic.scp|ComicsEnd"}));
}

} // namespace
