// The bonus gallery over the game's real start-up with "Profile1", headless: the scripts unlock
// a picture, a movie with its numbered subtitles and a sound through "MediaView", then open
// "Bonus"; scheduler passes feed the mouse through SDL, mix the stepped sound output and draw on
// the software device with the test clock. While the movie plays, each pass is as long as a
// frame of it or more, since the frame waits for the movie's next picture on the sound output's
// clock. The pictures come from the JPEG writer, the movie from the movie writer and the sound
// from the Vorbis writer.

#include "GalleryFolder.h"
#include "game/SchedulerPasses.h"

#include "sound/SoundManagerEx.h"
#include "ui/video/QmvMovie.h"
#include "ui/TestMovies.h"
#include "ui/widgets/TxtItem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* UnlockScript = R"lua(
SendCommand('MediaView', [[Picture Jpg\Picture.jpg Jpg\Thumb0.jpg 57]])
SendCommand('MediaView', [[Video Mov\Ending.qmv Jpg\Thumb1.jpg 57]])
SendCommand('MediaView', [[Sound ogg\Theme.ogg Jpg\Thumb2.jpg 57]])
SendCommand('MediaView', [[Picture Jpg\Picture.jpg Jpg\Thumb0.jpg 57]])
StartPuzzle('Bonus')
)lua";

constexpr const char* Subtitle = "The ending";
// Just over the movie's frame period of 66 ms; the first pass after the start takes two, since
// the movie's clock lets its first tick go by.
constexpr DWORD MovieFramePass = 67;
constexpr DWORD FirstMoviePass = 2 * MovieFramePass;

class GalleryEndToEnd : public testing::Test, public GalleryFolder, public SchedulerPasses {
protected:
    GalleryEndToEnd() : SchedulerPasses(g_gameSeconds)
    {
        const std::vector<std::uint8_t> movie = MakeTestMovie(800, 600, 60, false, {{0, 200, 0}});
        Store("Mov\\Ending.qmv", std::string(movie.begin(), movie.end()));
        Store("Txt\\Ending.srt", std::string("1\r\n00:00:00,800 --> 00:00:02,500\r\n") + Subtitle + "\r\n\r\n");
        const Bytes theme = EncodeVorbis(Tone(GameFolder::SoundRate * 10, 1), 1, GameFolder::SoundRate);
        Store("ogg\\Theme.ogg", std::string(theme.begin(), theme.end()));
    }
    // One pass, the test clock on with it.
    int Step(DWORD milliseconds = 20)
    {
        clock.now += milliseconds;
        return Pass(milliseconds);
    }
    // Passes of a movie frame and a little more until the movie has played that long.
    void PlayMovieUntil(float seconds)
    {
        CVideoItem& video = View().GetVideoItem();
        for (int i = 0; i < 100 && video.GetMovie() && video.GetMovie()->GetCurrentTime() < seconds; ++i)
            Step(MovieFramePass);
    }
    // The subtitle's white pixels in the bottom band of the screen.
    static int SubtitlePixels()
    {
        int count = 0;
        for (int y = 672; y < 768; ++y)
            for (int x = 0; x < 1024; x += 2) {
                const DWORD pixel = BackBufferPixel(x, y);
                count += (pixel & 0xFF) > 200 && (pixel >> 8 & 0xFF) > 200 && (pixel >> 16 & 0xFF) > 200;
            }
        return count;
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
    void SetMouse(int x, int y, bool left)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = x - g_mouse.x;
        motion.motion.yrel = y - g_mouse.y;
        Push(game->GetWindowHandle(), motion);
        if (left == m_left)
            return;
        m_left = left;
        SDL_Event press{};
        press.type = left ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        press.button.button = SDL_BUTTON_LEFT;
        Push(game->GetWindowHandle(), press);
    }
    void ClickAt(int x, int y)
    {
        SetMouse(x, y, false);
        Step();
        SetMouse(x, y, true);
        Step();
        SetMouse(x, y, false);
        Step();
    }
    void ClickOn(const CLayoutArea& area) { ClickAt(MiddleX(area), MiddleY(area)); }
    static bool NearColour(DWORD pixel, ThumbColour c)
    {
        return Near(int((pixel >> 16) & 0xFF), c.r) && Near(int((pixel >> 8) & 0xFF), c.g) &&
               Near(int(pixel & 0xFF), c.b);
    }
    std::string SubtitleShown()
    {
        const CTxtItem* text = View().GetVideoItem().GetSubTitleText();
        return text && text->GetText() ? text->GetText() : "";
    }

private:
    bool m_left = false;
};

TEST_F(GalleryEndToEnd, TheUnlockedMediaShowAndPlayInTheGallery)
{
    ASSERT_TRUE(StartGame()) << Log();
    SetMouse(0, 0, false);
    Steps(30);
    game->GetScriptManager().ExecuteString(UnlockScript);
    // Each medium once, in the order unlocked.
    EXPECT_EQ(root.Read(MediaListFile()), "Picture Jpg\\Picture.jpg Jpg\\Thumb0.jpg 57\n"
                                          "Video Mov\\Ending.qmv Jpg\\Thumb1.jpg 57\n"
                                          "Sound ogg\\Theme.ogg Jpg\\Thumb2.jpg 57\n");
    for (int i = 0; i < 5 && !dynamic_cast<CMediaViewer*>(game->GetCurModule()); ++i)
        Step();
    gallery = dynamic_cast<CMediaViewer*>(game->GetCurModule());
    ASSERT_NE(gallery, nullptr) << Log();
    Steps(30);

    // Three framed thumbnails.
    ASSERT_EQ(ShownThumbnails(), (std::vector<std::string>{"WMedia1", "WMedia2", "WMedia3"}));
    for (int i = 0; i < 3; ++i) {
        const CLayoutArea& area = *View().GetThumbnailArea(i);
        const int x = MiddleX(area);
        const int y = MiddleY(area);
        EXPECT_TRUE(NearColour(BackBufferPixel(x, y), ThumbColours[i])) << i << std::hex << BackBufferPixel(x, y);
        const int border = x - ThumbWidth / 2 - FrameBorder / 2 - 1;
        EXPECT_EQ(BackBufferPixel(border, y) & 0xFFFFFF, FrameColour & 0xFFFFFF) << i;
    }
    EXPECT_TRUE(game->GetCursorState().IsShown());

    // The movie full screen at 800 by 600 with its subtitle between its times, the cursor hidden.
    const CLayoutArea& movieThumbnail = *View().GetThumbnailArea(1);
    SetMouse(MiddleX(movieThumbnail), MiddleY(movieThumbnail), true);
    Step();
    SetMouse(MiddleX(movieThumbnail), MiddleY(movieThumbnail), false);
    Step(FirstMoviePass);
    ASSERT_TRUE(View().IsVideoPlaying()) << Log();
    EXPECT_FALSE(game->GetCursorState().IsShown());
    CVideoItem& video = View().GetVideoItem();
    EXPECT_FLOAT_EQ(video.GetWidth() * 1024.0f, 800.0f);
    EXPECT_FLOAT_EQ(video.GetHeight() * 768.0f, 600.0f);
    // Its subtitles are the numbered file of its name, the profile's subtitles being on.
    ASSERT_NE(video.GetSubTitleTrack(), nullptr);
    ASSERT_NE(video.GetMovie(), nullptr);
    PlayMovieUntil(0.5f);
    ASSERT_TRUE(View().IsVideoPlaying()) << Log();
    EXPECT_GE(video.GetMovie()->GetCurrentTime(), 0.5f);
    EXPECT_NE(SubtitleShown(), Subtitle);
    EXPECT_EQ(SubtitlePixels(), 0);
    PlayMovieUntil(1.5f);
    ASSERT_TRUE(View().IsVideoPlaying()) << Log();
    EXPECT_LT(video.GetMovie()->GetCurrentTime(), 2.5f);
    EXPECT_EQ(SubtitleShown(), Subtitle);
    EXPECT_GT(SubtitlePixels(), 20);
    PlayMovieUntil(2.7f);
    ASSERT_TRUE(View().IsVideoPlaying()) << Log();
    EXPECT_EQ(SubtitlePixels(), 0);
    // A click skips it: the grid and the cursor come back.
    SetMouse(500, 300, true);
    Step();
    SetMouse(500, 300, false);
    Steps(3);
    EXPECT_FALSE(View().IsVideoPlaying());
    EXPECT_TRUE(View().IsThumbnailView());
    EXPECT_EQ(ShownThumbnails().size(), 3u);
    EXPECT_TRUE(game->GetCursorState().IsShown());

    // The sound plays while the grid stays; the next page stops it.
    ClickOn(*View().GetThumbnailArea(2));
    CSoundManagerEx* bank = View().GetSoundBank();
    EXPECT_TRUE(bank->IsSndPlaying("Musique"));
    EXPECT_TRUE(View().IsThumbnailView());
    int loudest = 0;
    for (int i = 0; i < 10; ++i)
        loudest = std::max(loudest, Step());
    EXPECT_GT(loudest, 0);
    game->GetScriptManager().ExecuteString(
        "for i = 1, 7 do SendCommandInterface('AddMedia', [[Picture Jpg\\Picture.jpg Jpg\\Thumb0.jpg ]] .. i) end");
    Steps(2);
    ClickOn(*View().GetNavArea(CMediaViewerInterface::Next));
    EXPECT_EQ(View().GetPage(), 1);
    EXPECT_FALSE(bank->HasSound("Musique"));

    // Exit goes to the gallery's script.
    Notified();
    ClickOn(*View().GetExitArea());
    const std::vector<std::string> events = Notified();
    EXPECT_NE(std::find(events.begin(), events.end(), "Exit|Clic"), events.end());
}

} // namespace
