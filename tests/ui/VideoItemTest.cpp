// The video item over a started core, headless: the picture's place in screen fractions and
// pixels, centred or placed, on two screens; the refusals of Create; the states through Play,
// Stop and the end of the movie, which asks for the end transition; the subtitle text widget
// and the track's time base.

#include "ui/video/VideoItem.h"

#include "TestMovies.h"
#include "TransitionNotingCore.h"
#include "WidgetCore.h"

#include "ui/video/QmvMovie.h"
#include "ui/video/SubTitleTrack.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One colour is enough here, since the tests compare rectangles, states and text settings and
// never read drawn pixels back.
const std::vector<MovieColour> Grey = {{128, 128, 128}};

// Keeps the core running for as long as the item under test. In each test it is declared before
// the CVideoItem, so the item is destroyed first, while the core still exists.
struct VideoCore {
    // Two fonts: the core draws subtitles in its second.
    explicit VideoCore(Screen screen) : folder(screen, MakeTransitionNotingCore, nullptr, 2)
    {
        // A fatal ASSERT cannot be used in a constructor, so a failed creation is recorded with
        // its log and the test body still runs.
        EXPECT_TRUE(folder.created) << folder.Log();
    }
    // The cast is unchecked. It relies on the constructor passing MakeTransitionNotingCore to the
    // folder, so another factory there would need a change here.
    TransitionNotingCore& Core() { return static_cast<TransitionNotingCore&>(*folder.widgetCore); }
    HWND Window() { return folder.core->GetWindowHandle(); }

    WidgetCore folder;
};

// One row of the placing test. x and y go to Create, where -1 centres the picture on that axis; fx
// to fh are the screen fractions the item must then report. The name becomes the test's suffix, so
// it must be unique and made of letters and digits.
struct PlaceCase {
    const char* name;
    Screen screen;
    int width, height;
    float x, y;
    float fx, fy, fw, fh;
    // Edges are inclusive: 80 to 719 is 640 columns.
    CClipRect pixels;
};

class VideoItemPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(VideoItemPlaceTest, ThePictureKeepsItsPixelSize)
{
    const PlaceCase& c = GetParam();
    VideoCore core(c.screen);
    core.folder.Store("Vid\\Test.qmv", MakeTestMovie(c.width, c.height, 2, false, Grey));
    CVideoItem item;
    EXPECT_EQ(item.GetState(), CVideoItem::NotCreated);
    // The size of 1.0 by 1.0 asked for here does not stretch the picture: the fractions checked
    // below follow from the movie's pixels over the screen's, as in 640 / 800 = 0.8.
    ASSERT_TRUE(item.Create("Intro", core.Window(), "Vid\\Test.qmv", c.x, c.y, 1.0f, 1.0f, 1, 1)) << core.folder.Log();
    EXPECT_EQ(item.GetState(), CVideoItem::Stopped);
    EXPECT_EQ(item.GetKind(), ItemVideo);
    EXPECT_FLOAT_EQ(item.GetX(), c.fx);
    EXPECT_FLOAT_EQ(item.GetY(), c.fy);
    EXPECT_FLOAT_EQ(item.GetWidth(), c.fw);
    EXPECT_FLOAT_EQ(item.GetHeight(), c.fh);
    // The mode is taken from the running display, so the same check serves both screen sizes.
    const CDisplayMode& mode = CDisplay::GetMode();
    EXPECT_EQ(item.PictureRect(mode.width, mode.height), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Places, VideoItemPlaceTest,
    ::testing::Values(
        PlaceCase{
            "Centred640On800", {1, true}, 640, 480, -1.0f, -1.0f, 0.1f, 0.1f, 0.8f, 0.8f, CClipRect(80, 60, 719, 539)},
        PlaceCase{"Placed320On800",
                  {1, false},
                  320,
                  240,
                  0.25f,
                  0.5f,
                  0.25f,
                  0.5f,
                  0.4f,
                  0.4f,
                  CClipRect(200, 300, 519, 539)},
        PlaceCase{
            "CentredOnOneAxis", {1, true}, 320, 240, 0.0f, -1.0f, 0.0f, 0.3f, 0.4f, 0.4f, CClipRect(0, 180, 319, 419)},
        PlaceCase{"Centred640On1024",
                  {2, true},
                  640,
                  480,
                  -1.0f,
                  -1.0f,
                  0.1875f,
                  0.1875f,
                  0.625f,
                  0.625f,
                  CClipRect(192, 144, 831, 623)}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

// Each row spoils one argument of Create or names a file that cannot be played, with the rest left
// valid, so that a refusal has a single cause.
struct RefusalCase {
    const char* name;
    bool window;
    const char* file;
    float width, height;
    const char* line; // a part of the line written, or null for none
};

class VideoItemRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(VideoItemRefusalTest, CreateFails)
{
    const RefusalCase& c = GetParam();
    VideoCore core({1, true});
    core.folder.Store("Vid\\Test.qmv", MakeTestMovie(32, 16, 2, false, Grey));
    std::vector<std::uint8_t> damaged = MakeTestMovie(32, 16, 2, false, Grey);
    // Cut to 24 bytes, the file is still found by name, so the refusal has to come from opening
    // the movie and not from the search for the file.
    damaged.resize(24);
    core.folder.Store("Vid\\Damaged.qmv", damaged);
    // Drops what start-up has logged, so the search below sees only the lines written from Create
    // on.
    core.folder.TakeLog();
    CVideoItem item;
    EXPECT_FALSE(
        item.Create("Intro", c.window ? core.Window() : nullptr, c.file, -1.0f, -1.0f, c.width, c.height, 1, 1));
    EXPECT_EQ(item.GetMovie(), nullptr);
    EXPECT_FALSE(item.IsCreated());
    const std::string log = core.folder.TakeLog();
    // A quiet refusal is tested by the absence of "Erreur", not by an empty log, so other lines
    // may still appear.
    if (!c.line)
        EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
    else
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
    // Without a movie the item has nothing to play.
    EXPECT_FALSE(item.Play());
    // After the refused Play the item is in NoMovie, not in the NotCreated state of a fresh item.
    EXPECT_EQ(item.GetState(), CVideoItem::NoMovie);
}

// Missing arguments and sizes of zero or less are refused without an error line, while file
// troubles are logged. A path climbing out of the data folder is reported as not found, just like
// a missing file.
INSTANTIATE_TEST_SUITE_P(
    Refusals, VideoItemRefusalTest,
    ::testing::Values(RefusalCase{"NoWindow", false, "Vid\\Test.qmv", 1.0f, 1.0f, nullptr},
                      RefusalCase{"NoFile", true, nullptr, 1.0f, 1.0f, nullptr},
                      RefusalCase{"ZeroWidth", true, "Vid\\Test.qmv", 0.0f, 1.0f, nullptr},
                      RefusalCase{"NegativeHeight", true, "Vid\\Test.qmv", 1.0f, -1.0f, nullptr},
                      RefusalCase{"Missing", true, "Vid\\None.qmv", 1.0f, 1.0f,
                                  "Erreur( CVideoItem \\ Create ) : Erreur fichier video Vid\\None.qmv introuvable !"},
                      RefusalCase{"OutsideTheData", true, "..\\..\\Bin\\config.ini", 1.0f, 1.0f, "introuvable"},
                      RefusalCase{"Damaged", true, "Vid\\Damaged.qmv", 1.0f, 1.0f,
                                  "CQmvMovie::Open : error opening Qmv file"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(VideoItemTest, StatesThroughPlayStopAndTheEndOfTheMovie)
{
    VideoCore core({1, true});
    core.folder.Store("Vid\\Test.qmv", MakeTestMovie(32, 16, 2, false, Grey));
    CVideoItem item;
    // The two closing zeros switch off the subtitles and the clearing of borders, which the next
    // two checks confirm.
    ASSERT_TRUE(item.Create("Intro", core.Window(), "Vid\\Test.qmv", -1.0f, -1.0f, 1.0f, 1.0f, 0, 0));
    EXPECT_FALSE(item.HasSubTitlesOn());
    EXPECT_FALSE(item.ClearsBorders());
    EXPECT_EQ(item.GetFileName(), "Vid\\Test.qmv");
    ASSERT_TRUE(item.Play());
    EXPECT_EQ(item.GetState(), CVideoItem::Playing);
    EXPECT_EQ(item.GetMovie()->GetState(), CMovie::Playing);
    // A playing movie before its first frame: nothing drawn, still playing.
    item.OnPaint();
    EXPECT_EQ(item.GetState(), CVideoItem::Playing);
    EXPECT_EQ(core.Core().transitions, std::vector<int>{});
    // Stop halts the movie but keeps it, so its own state can still be read. The end transition
    // waits for the next OnPaint.
    item.Stop();
    EXPECT_EQ(item.GetState(), CVideoItem::Stopped);
    EXPECT_EQ(item.GetMovie()->GetState(), CMovie::Stopped);
    // The stopped movie is the end: the end transition, and no more movie.
    item.OnPaint();
    EXPECT_EQ(item.GetState(), CVideoItem::NoMovie);
    EXPECT_EQ(core.Core().transitions, std::vector<int>{CVideoItem::EndTransition});
    item.Reset();
    EXPECT_EQ(item.GetMovie(), nullptr);
    // With the movie gone, Stop must leave NoMovie standing and not turn it into Stopped.
    item.Stop();
    EXPECT_EQ(item.GetState(), CVideoItem::NoMovie);
}

TEST(VideoItemTest, TheSubtitleBandAndTheTrack)
{
    VideoCore core({1, true});
    core.folder.Store("Vid\\Test.qmv", MakeTestMovie(32, 16, 2, false, Grey));
    core.folder.Store("Vid\\Test.srt", std::string("1\r\n00:00:01,000 --> 00:00:02,000\r\nBonjour\r\n\r\n"));
    // Declared before the item, which later holds a pointer to it, so that the track is destroyed
    // after the item.
    CSubTitleTrack given;
    CVideoItem item;
    ASSERT_TRUE(item.Create("Intro", core.Window(), "Vid\\Test.qmv", -1.0f, -1.0f, 1.0f, 1.0f, 1, 1));
    // Set before any track exists: the base time is kept by the item and handed to the track it
    // makes and to the one it is given.
    item.SetSubTitleBaseTime(60.0f);
    ASSERT_TRUE(item.SetSubTitle("Vid\\Test.srt", 1));
    CTxtItem* text = item.GetSubTitleText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), "SubTitle");
    EXPECT_FLOAT_EQ(text->GetY(), 0.875f);
    EXPECT_FLOAT_EQ(text->GetX(), 0.0f);
    EXPECT_FLOAT_EQ(text->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(text->GetHeight(), 0.125f);
    EXPECT_EQ(text->GetColour(), 0xFFFFFFFFu);
    EXPECT_EQ(text->GetFont(), 1);
    EXPECT_EQ(text->GetHorizontalAlignment(), 2u);
    EXPECT_EQ(text->GetVerticalAlignment(), 2u);
    CSubTitleTrack* track = item.GetSubTitleTrack();
    // Without a track from the caller the item makes one itself, and it must be of the localized
    // kind.
    ASSERT_NE(dynamic_cast<CLocalizedSubTitleTrack*>(track), nullptr);
    EXPECT_EQ(track->GetTimeBase(), 60.0f);
    ASSERT_EQ(track->GetEntries().size(), 1u);
    EXPECT_EQ(track->GetEntries()[0].text, "Bonjour");
    // A track of the caller's, in the one-line format; a missing file leaves it empty.
    ASSERT_TRUE(item.SetSubTitle("Vid\\Missing.txt", 1, &given));
    EXPECT_EQ(item.GetSubTitleTrack(), &given);
    EXPECT_EQ(given.GetTimeBase(), 60.0f);
    EXPECT_TRUE(given.GetEntries().empty());
    // The given track is a local of this test, so Reset may only let go of the pointer and must
    // not delete it.
    item.Reset();
    EXPECT_EQ(item.GetSubTitleTrack(), nullptr);
    EXPECT_EQ(item.GetSubTitleText(), nullptr);
}

} // namespace
