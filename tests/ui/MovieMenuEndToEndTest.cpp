// The program's video item and menu screen end to end: the core started headless with the
// program's widget registration on the stepped sound output, the menu screen built from its
// script with two pages and one shown, its music; then a movie with numbered subtitles played
// through the core's video command on an 800 x 600 screen, frame by frame: the picture centred
// with black borders, the subtitle text in the bottom band only between its times, the music
// paused for the movie and resumed after it, "End" for the script and the end transition.

#include "TestMovies.h"
#include "core/FrameInput.h"
#include "TransitionNotingCore.h"
#include "WidgetCore.h"

#include "apcenc/ApcEncoder.h"
#include "app/WidgetServices.h"
#include "core/CoreServices.h"
#include "sound/SoundManagerEx.h"
#include "ui/menu/Menu.h"
#include "ui/menu/Page.h"
#include "ui/video/QmvMovie.h"
#include "ui/video/VideoItem.h"

#include "MouseFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int Frames = 45;
const std::vector<MovieColour> Colours = {{150, 30, 30}, {30, 150, 30}, {30, 30, 150}};
constexpr const char* MusicName = CMenu::MusicName;

double g_seconds = 10.0;
double Clock() { return g_seconds; }

struct Rgb {
    int r, g, b;
};
Rgb RgbOf(DWORD value) { return {int((value >> 16) & 255), int((value >> 8) & 255), int(value & 255)}; }
bool Near(Rgb seen, const MovieColour& c)
{
    return std::abs(seen.r - c.r) + std::abs(seen.g - c.g) + std::abs(seen.b - c.b) <= 30;
}

class MovieMenuEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, MovieSoundRate);
        DSoundOutput::SetMasterGain(1.0f);
        m_previousClock = CCore::SetClockFunction(Clock);
        // The core draws subtitles in its second font.
        folder = std::make_unique<WidgetCore>(Screen{1, true}, MakeTransitionNotingCore, nullptr, 2);
        ASSERT_TRUE(folder->created) << folder->Log();
        RegisterWidgetServices(CCoreServices::Get());
    }
    void TearDown() override
    {
        folder.reset();
        CCore::SetClockFunction(m_previousClock);
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
    }

    TransitionNotingCore& Core() { return static_cast<TransitionNotingCore&>(*folder->widgetCore); }

    // The output stepped by that many frames; the loudest sample.
    static int Mix(std::size_t frames)
    {
        std::vector<std::int16_t> out(2 * frames);
        EXPECT_TRUE(DSoundOutput::Step(out.data(), frames));
        int loudest = 0;
        for (std::int16_t v : out)
            loudest = std::max(loudest, std::abs(int(v)));
        return loudest;
    }
    // One frame of the core; while a movie plays the output is stepped first until its player
    // has decoded the next frame. The loudest sample mixed meanwhile.
    int Frame()
    {
        int loudest = 0;
        if (auto* video = dynamic_cast<CVideoItem*>(Core().GetVideoItem()))
            for (int step = 0; step < 400; ++step) {
                const QmvPlayer* player = video->GetMovie() ? video->GetMovie()->GetPlayer() : nullptr;
                if (!player || !player->IsRunning() || player->GetCurrentFrame() > video->GetMovie()->GetCurrentFrame())
                    break;
                loudest = std::max(loudest, Mix(MovieFrameSteps / 4));
            }
        g_seconds += 1.0 / 15.0;
        StepWithMouse(*folder->core, 400, 300, 0);
        return loudest;
    }

    std::unique_ptr<WidgetCore> folder;

private:
    CCore::ClockFunction m_previousClock = nullptr;
};

TEST_F(MovieMenuEndToEndTest, TheMenuScreenAndAMovieWithSubtitles)
{
    folder->Store("Scp\\BUILDMENU.scp",
                  std::string("BUILDMENU = {}\nBuilds = 0\nfunction BUILDMENU.Initialize() end\n"));
    folder->Store("Scp\\BuildMain.scp",
                  std::string("BUILDMAIN = {}\nfunction BUILDMAIN.Initialize() Builds = Builds + 1 end\n"));
    folder->Store("Pic\\Main.jpg", FlatJpeg(800, 600, 10, 200, 10));
    PcmWave music;
    music.rate = MovieSoundRate;
    music.channels = 1;
    for (int i = 0; i < int(MovieSoundRate) * 2; ++i)
        music.samples.push_back(std::int16_t(i % 50 < 25 ? 6000 : -6000));
    folder->Store("Snd\\Music.wav", WritePcmWave(music));
    folder->Store("Vid\\Intro.qmv", MakeTestMovie(640, 480, Frames, true, Colours, 0));
    folder->Store("Vid\\Intro.srt", std::string("1\r\n00:00:01,000 --> 00:00:02,000\r\n@1\r\n\r\n"));
    folder->ui->SetSubtitles(true);

    // The menu screen, its music as its script starts it, and two pages made and one shown as
    // the script functions make them.
    ASSERT_TRUE(Core().BuildMenuScreen()) << folder->Log();
    auto* menu = dynamic_cast<CMenu*>(Core().GetMenuScreen());
    ASSERT_NE(menu, nullptr);
    CSoundManagerEx& bank = *menu->GetSoundBank();
    ASSERT_TRUE(bank.CreateStream(MusicName, "Snd\\Music.wav", Ambient, false));
    ASSERT_TRUE(bank.PlaySound(MusicName, -1, false));
    ASSERT_NE(menu->CreatePage("Main", "Pic\\Main.jpg", "Scp\\BuildMain.scp", ""), nullptr);
    ASSERT_NE(menu->CreatePage("Options", "Pic\\Main.jpg", "Scp\\BuildMain.scp", ""), nullptr);
    ASSERT_TRUE(menu->ActivePage("Main"));
    Core().SetMenuScreenMode(true);
    for (int i = 0; i < 3; ++i)
        Frame();
    std::vector<DWORD> pixels = ScreenPixels();
    ASSERT_EQ(pixels.size(), 800u * 600u);
    EXPECT_TRUE(Near(RgbOf(pixels[150 * 800 + 200]), {10, 200, 10})) << std::hex << pixels[150 * 800 + 200];
    // The build script ran once.
    int type = 0;
    float builds = 0.0f;
    std::string text;
    ASSERT_TRUE(folder->core->GetScriptManager().GetValueWithName("Builds", type, builds, text));
    EXPECT_EQ(builds, 1.0f);
    EXPECT_GT(Mix(2205), 3000) << "the music plays";

    Core().transitions.clear();
    folder->TakeActions();
    ASSERT_TRUE(Core().StartVideo("Vid\\Intro.qmv", -1, -1, -1, -1, "Vid\\Intro.srt"));
    Frame();
    auto* video = dynamic_cast<CVideoItem*>(Core().GetVideoItem());
    ASSERT_NE(video, nullptr) << folder->Log();
    ASSERT_NE(video->GetMovie(), nullptr);
    EXPECT_FALSE(bank.IsSndPlaying(MusicName));
    int shown = 0;
    int subtitled = 0;
    int loudestDuringMovie = 0;
    for (int guard = 0; guard < 4 * Frames && Core().GetVideoItem(); ++guard) {
        loudestDuringMovie = std::max(loudestDuringMovie, Frame());
        video = dynamic_cast<CVideoItem*>(Core().GetVideoItem());
        if (!video || video->GetState() != CVideoItem::Playing || video->GetMovie()->GetCurrentFrame() == 0)
            continue;
        const CQmvMovie& movie = *video->GetMovie();
        const int frame = movie.GetCurrentFrame() - 1;
        pixels = ScreenPixels();
        EXPECT_TRUE(Near(RgbOf(pixels[300 * 800 + 400]), Colours[std::size_t(frame) % 3])) << frame;
        EXPECT_TRUE(Near(RgbOf(pixels[60 * 800 + 80]), Colours[std::size_t(frame) % 3])) << frame;
        EXPECT_TRUE(Near(RgbOf(pixels[539 * 800 + 719]), Colours[std::size_t(frame) % 3])) << frame;
        for (std::size_t at : {std::size_t(0), std::size_t(59 * 800 + 400), std::size_t(300 * 800 + 79),
                               std::size_t(300 * 800 + 720), std::size_t(590 * 800 + 10)})
            EXPECT_EQ(pixels[at], 0u) << frame << " at " << at;
        // The subtitle's white text in the band below the picture, strictly between its times.
        long bright = 0;
        for (std::size_t at = 545 * 800; at < 600 * 800; ++at) {
            const Rgb c = RgbOf(pixels[at]);
            bright += c.r > 200 && c.g > 200 && c.b > 200;
        }
        const float time = movie.GetCurrentTime();
        const bool inside = time > 1.0f && time < 2.0f;
        EXPECT_EQ(bright > 0, inside) << "frame " << frame << " at " << time << " s";
        subtitled += inside;
        ++shown;
    }
    EXPECT_EQ(Core().GetVideoItem(), nullptr);
    EXPECT_GE(shown, Frames - 2);
    EXPECT_GT(subtitled, 10);
    EXPECT_LT(loudestDuringMovie, 100) << "the music is paused and the movie silent";
    // The movie's end: the script hears "End", the end transition was asked for, the music
    // plays again.
    const std::vector<std::string> actions = folder->TakeActions();
    EXPECT_NE(std::find(actions.begin(), actions.end(), "VID\\INTRO.QMV|End"), actions.end());
    EXPECT_NE(std::find(Core().transitions.begin(), Core().transitions.end(), CVideoItem::EndTransition),
              Core().transitions.end());
    EXPECT_TRUE(bank.IsSndPlaying(MusicName));
    EXPECT_GT(Mix(2205), 3000) << "the music plays again";
}

} // namespace
