// The bonus gallery over the started game: its media list read from the profile's
// "Media.ini", the pages of thumbnails, the full-screen view, the navigation of both views,
// the fixed view, a sound played over the grid, the Exit click and the commands.

#include "GalleryFolder.h"

#include "core/ui/LayoutArea.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/SprItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using Flags = std::vector<bool>;
using Nav = CMediaViewerInterface::NavButton;

// Repeats one list line, ending each copy with a newline, so the result can be joined to other
// lines. A count of 0 gives an empty string.
std::string Lines(int count, const std::string& line)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

// A kind, the medium's file, its thumbnail and a number that comes back as the entry's caption. It
// has no line ending of its own: the cases add "\n" or "\r\n", and the AddMedia command takes it
// bare.
const std::string PictureLine = "Picture Jpg\\Picture.jpg Jpg\\Thumb0.jpg 57";
// These names belong to the places in the grid, not to the entries. On a later page the first
// place is still WMedia1 while the item in it is named after another entry.
const Names AllNine = {"WMedia1", "WMedia2", "WMedia3", "WMedia4", "WMedia5",
                       "WMedia6", "WMedia7", "WMedia8", "WMedia9"};

// The base GalleryFolder stores the scripts, sprites and pictures in its constructor, so they are
// in place before SetUp starts the game.
class GalleryTest : public testing::Test, public GalleryFolder {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a game
    // that did not start. The log is printed with the failure.
    void SetUp() override { ASSERT_TRUE(StartSettled()) << Log(); }
    // The gallery over that list, its first page built.
    CMediaViewerInterface& Open(const std::string& list)
    {
        // The list has to be on disk before the gallery is opened, because the entries are read
        // while it is being built.
        WriteMediaList(list);
        CMediaViewerInterface* view = OpenGallery();
        // The ASSERT macros need a function returning void and this one returns a reference, so a
        // failure is thrown. GoogleTest reports the exception as a failure of the running test.
        if (!view)
            throw std::runtime_error("the gallery did not open");
        return *view;
    }
};

TEST_F(GalleryTest, TheFactoryMakesTheGalleryWithItsDefaultScripts)
{
    CMediaViewerInterface& view = Open("");
    EXPECT_EQ(gallery->GetModuleScript(), "scp\\MediaViewer.scp");
    EXPECT_EQ(gallery->GetInterfaceScript(), "scp\\MediaViewerInterface.scp");
    EXPECT_EQ(game->GetCurInterface(), &view);
    EXPECT_EQ(view.GetWidth(), 640);
    EXPECT_EQ(view.GetFrameSprite()->GetName(), "CadreSpr");
    // The gallery's own bank, which tells no script of its sounds.
    ASSERT_NE(view.GetSoundBank(), nullptr);
    EXPECT_EQ(view.GetSoundBank()->GetNotifyScript(), CSoundManagerEx::NoScript);
    // The end is posted, not carried out on the spot, so a frame has to run before the main
    // interface is current again.
    game->PostEndModule();
    Frame();
    EXPECT_EQ(game->GetCurInterface(), game->GetMainInterface());
}

// What "Media.ini" gives, and how the first page and the navigation show it.
TEST_F(GalleryTest, TheMediaListGivesTheEntriesAndTheirPages)
{
    // The last case names this picture by a path that climbs out of the data. It is written as a
    // proper JPEG so that a missing thumbnail there does not come simply from a missing or
    // unreadable file.
    root.Write("Datas/Outside.jpg", [] {
        const std::vector<std::uint8_t> jpeg = FlatJpeg(ThumbWidth, ThumbHeight, 9, 9, 9);
        return std::string(jpeg.begin(), jpeg.end());
    }());
    // Cases that leave out the last three values expect a picture with caption 57 and a loaded
    // thumbnail. With no entries these three are not looked at.
    struct Case {
        const char* name;
        std::string list;
        std::size_t entries;
        Names shown;
        Flags nav;
        // The first entry's kind, caption and whether its thumbnail loaded.
        std::int32_t kind = CMediaEntry::Picture;
        std::int32_t caption = 57;
        bool thumbnail = true;
    };
    // With "Jpg\" in front the word is 68 characters long. Its whole line is expected to be
    // dropped while reading goes on: the one entry left has caption 57 from the second line, not 3
    // from the first.
    const std::string longWord(64, 'j');
    // The flags stand for Start, Previous, Next and End. A page holds nine thumbnails, so nine
    // lines fit and leave all four buttons off, while a tenth opens a second page and turns on
    // Next and End. A kind in lower case is still recognised, an unknown kind counts as a picture,
    // and a line without a number gets caption -1.
    const Case cases[] = {
        {"ten lines", Lines(10, PictureLine), 10, AllNine, {false, false, true, true}},
        {"nine lines", Lines(9, PictureLine), 9, AllNine, {false, false, false, false}},
        {"empty file", "", 0, {}, {false, false, false, false}},
        {"lower case without number",
         "video Mov\\m.qmv Jpg\\Thumb1.jpg\n",
         1,
         {"WMedia1"},
         {false, false, false, false},
         CMediaEntry::Video,
         -1},
        {"unknown kind",
         "Diaporama Jpg\\Picture.jpg Jpg\\Thumb1.jpg 57\n",
         1,
         {"WMedia1"},
         {false, false, false, false}},
        {"CRLF", PictureLine + "\r\n" + PictureLine + "\r\n", 2, {"WMedia1", "WMedia2"}, {false, false, false, false}},
        {"overlong word",
         "Picture Jpg\\" + longWord + " Jpg\\Thumb0.jpg 3\n" + PictureLine + "\n",
         1,
         {"WMedia1"},
         {false, false, false, false}},
        {"leaving the data",
         "Picture ..\\..\\Outside.jpg ..\\..\\Outside.jpg 57\n",
         1,
         {"WMedia1"},
         {false, false, false, false},
         CMediaEntry::Picture,
         57,
         false},
    };
    // The cases share one started game, so each opens a gallery of its own and ends it again at
    // the bottom of the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMediaViewerInterface& view = Open(c.list);
        // This has to be fatal, since the checks below read the first entry and would run past the
        // end of a list that came out too short.
        ASSERT_EQ(view.GetMedia().size(), c.entries);
        EXPECT_EQ(ShownThumbnails(), c.shown);
        EXPECT_EQ(NavEnabled(), c.nav);
        if (c.entries > 0) {
            EXPECT_EQ(view.GetMedia()[0].kind, c.kind);
            EXPECT_EQ(view.GetMedia()[0].caption, c.caption);
            EXPECT_EQ(view.GetMedia()[0].thumbnailFile.find('\r'), std::string::npos);
            const CLayoutArea* first = view.GetThumbnailArea(0);
            // An entry whose thumbnail cannot be loaded keeps its place in the grid with no item
            // in it, so the item is tested before its name is read.
            EXPECT_EQ(first->item != nullptr, c.thumbnail);
            if (first->item) {
                EXPECT_EQ(first->item->GetName(), "Item0");
            }
            // The caption sits on the area and not on the item, so it is there even when the
            // thumbnail is not.
            EXPECT_EQ(first->GetTextId(), c.caption);
        }
        // The frame lets the posted end take effect before the next case opens its gallery, and
        // taking the events keeps them out of the next pass.
        game->PostEndModule();
        Frame();
        Events();
    }
}

TEST_F(GalleryTest, AMissingListGivesAnEmptyGallery)
{
    // Removing a file that does not exist is no error for this call, so the test holds whether or
    // not the set-up wrote a list.
    std::filesystem::remove(root.Path() + "/" + MediaListFile());
    ASSERT_NE(OpenGallery(), nullptr);
    EXPECT_TRUE(View().GetMedia().empty());
    EXPECT_EQ(ShownThumbnails(), Names{});
    // With nothing to show, the gallery still has to offer its way out.
    EXPECT_TRUE(View().GetExitArea()->visible);
}

TEST_F(GalleryTest, TheSecondPageShowsTheTenthEntryAlone)
{
    // Ten entries at nine to a page leave one for page 1, counted from 0. It is the entry with
    // index 9, so the first place, WMedia1, holds "Item9".
    Open(Lines(10, PictureLine));
    ClickNav(CMediaViewerInterface::End);
    EXPECT_EQ(View().GetPage(), 1);
    EXPECT_EQ(ShownThumbnails(), Names{"WMedia1"});
    EXPECT_EQ(View().GetThumbnailArea(0)->item->GetName(), "Item9");
    EXPECT_EQ(NavEnabled(), (Flags{true, true, false, false}));
}

TEST_F(GalleryTest, TheGridsButtonsTurnThePages)
{
    // Twenty entries fill pages of 9, 9 and 2, so the pages run from 0 to 2 and there is a middle
    // one where all four buttons take clicks.
    Open(Lines(20, PictureLine));
    struct Step {
        Nav button;
        std::int32_t page;
        Flags nav;
    };
    // Each step starts from the page the step before it reached, so the order of the rows matters.
    const Step steps[] = {
        {CMediaViewerInterface::Next, 1, {true, true, true, true}},
        {CMediaViewerInterface::Next, 2, {true, true, false, false}},
        {CMediaViewerInterface::Previous, 1, {true, true, true, true}},
        {CMediaViewerInterface::End, 2, {true, true, false, false}},
        {CMediaViewerInterface::Start, 0, {false, false, true, true}},
    };
    for (const Step& step : steps) {
        ClickNav(step.button);
        EXPECT_EQ(View().GetPage(), step.page) << step.button;
        EXPECT_EQ(NavEnabled(), step.nav) << step.button;
    }
    EXPECT_EQ(View().GetThumbnailArea(0)->item->GetName(), "Item0");
}

// Full screen the buttons move from entry to entry and keep the page of the entry, which the
// grid shows on the way back.
TEST_F(GalleryTest, TheFullScreenButtonsMoveThroughTheEntriesAndTheirPages)
{
    Open(Lines(20, PictureLine));
    ClickArea(*View().GetThumbnailArea(4));
    ASSERT_FALSE(View().IsThumbnailView());
    EXPECT_EQ(View().GetCurrentEntry(), 4);
    ASSERT_NE(View().GetFullScreenArea()->item, nullptr);
    EXPECT_EQ(View().GetFullScreenArea()->item->GetName(), "FullScreen");
    EXPECT_FALSE(View().GetExitArea()->visible);
    EXPECT_EQ(ShownThumbnails(), Names{});
    struct Step {
        Nav button;
        std::int32_t entry;
        std::int32_t page;
        Flags nav;
    };
    // The page follows from the entry divided by nine: 5 gives 0, while 18 and 19 give 2. The
    // buttons go by the entry here, not by the page. Entry 5 is on the first page and still has
    // Start and Previous, and entry 18 is on the last page and still has Next and End.
    const Step steps[] = {
        {CMediaViewerInterface::Next, 5, 0, {true, true, true, true}},
        {CMediaViewerInterface::End, 19, 2, {true, true, false, false}},
        {CMediaViewerInterface::Previous, 18, 2, {true, true, true, true}},
        {CMediaViewerInterface::Start, 0, 0, {false, false, true, true}},
        {CMediaViewerInterface::End, 19, 2, {true, true, false, false}},
    };
    for (const Step& step : steps) {
        ClickNav(step.button);
        EXPECT_EQ(View().GetCurrentEntry(), step.entry) << step.button;
        EXPECT_EQ(View().GetPage(), step.page) << step.button;
        EXPECT_EQ(NavEnabled(), step.nav) << step.button;
    }
    // A click on the picture itself leads back to the grid. The last entry shown was 19, so page 2
    // appears with entries 18 and 19 in its first two places.
    ClickArea(*View().GetFullScreenArea());
    EXPECT_TRUE(View().IsThumbnailView());
    EXPECT_EQ(ShownThumbnails(), (Names{"WMedia1", "WMedia2"}));
    EXPECT_EQ(View().GetThumbnailArea(1)->item->GetName(), "Item19");
}

// Fixed, the views change only through the script.
TEST_F(GalleryTest, AFixedViewTakesNoThumbnailOrFullScreenClick)
{
    Open(Lines(3, PictureLine));
    // With no argument the command fixes the view, and "0" further down releases it.
    View().OnCommand("FixScreenMode", nullptr);
    EXPECT_TRUE(View().IsViewFixed());
    ClickArea(*View().GetThumbnailArea(1));
    EXPECT_TRUE(View().IsThumbnailView());
    // Mode "0" is the full screen and "1" the grid. The command still works while the view is
    // fixed, and its name is given in lower case to show that case does not matter.
    View().OnCommand("setscreenmode", "0");
    Frame();
    ASSERT_FALSE(View().IsThumbnailView());
    // The full-screen area is switched off while the view is fixed, which is why the click on it
    // below changes nothing.
    EXPECT_FALSE(View().GetFullScreenArea()->enabled);
    ClickArea(*View().GetFullScreenArea());
    EXPECT_FALSE(View().IsThumbnailView());
    View().OnCommand("SetScreenMode", "1");
    Frame();
    EXPECT_TRUE(View().IsThumbnailView());
    View().OnCommand("FixScreenMode", "0");
    EXPECT_FALSE(View().IsViewFixed());
    ClickArea(*View().GetThumbnailArea(1));
    EXPECT_FALSE(View().IsThumbnailView());
    EXPECT_EQ(View().GetCurrentEntry(), 1);
}

TEST_F(GalleryTest, TheFullScreenViewOfAnEmptyListShowsNothing)
{
    Open("");
    // Mode "2" leads to the full screen as "0" does. With no entry to show, the area is visible
    // but holds no item.
    View().OnCommand("SetScreenMode", "2");
    Frame();
    EXPECT_FALSE(View().IsThumbnailView());
    EXPECT_TRUE(View().GetFullScreenArea()->visible);
    EXPECT_EQ(View().GetFullScreenArea()->item, nullptr);
    EXPECT_FALSE(View().IsVideoPlaying());
    // No argument changes nothing.
    View().OnCommand("SetScreenMode", nullptr);
    Frame();
    EXPECT_FALSE(View().IsThumbnailView());
}

// A sound plays over the grid, which stays; the next page stops it.
TEST_F(GalleryTest, ASoundThumbnailPlaysOverTheGridUntilThePageChanges)
{
    // The sound and nine pictures make ten entries. The tenth is needed because Next takes clicks
    // only when there is a second page.
    Open("Sound WAV\\Comic.wav Jpg\\Thumb2.jpg 57\n" + Lines(9, PictureLine));
    CSoundManagerEx* bank = View().GetSoundBank();
    ClickArea(*View().GetThumbnailArea(0));
    EXPECT_TRUE(View().IsThumbnailView());
    EXPECT_TRUE(bank->IsSndPlaying("Musique"));
    EXPECT_EQ(ShownThumbnails(), AllNine);
    ClickNav(CMediaViewerInterface::Next);
    // The sound must be gone from the bank, which is more than having stopped playing.
    EXPECT_FALSE(bank->HasSound("Musique"));
}

// A movie that cannot be opened plays nothing: the grid and the cursor come back at once.
TEST_F(GalleryTest, AMovieThatCannotBeOpenedGivesTheGridBack)
{
    // The thumbnail is one that exists, so the entry can be clicked in the usual way and the movie
    // alone fails.
    Open("Video Mov\\Missing.qmv Jpg\\Thumb1.jpg 57\n");
    ClickArea(*View().GetThumbnailArea(0));
    Frame();
    EXPECT_TRUE(View().IsThumbnailView());
    EXPECT_FALSE(View().IsVideoPlaying());
    EXPECT_EQ(ShownThumbnails(), Names{"WMedia1"});
    EXPECT_TRUE(game->GetCursorState().IsShown());
}

TEST_F(GalleryTest, ExitIsToldToTheScriptAndAMediumAddedTwiceShowsTwice)
{
    Open(PictureLine + "\n");
    // Takes the notifications made while opening, so the list read after the click holds what the
    // click caused.
    Notified();
    ClickArea(*View().GetExitArea());
    const std::vector<std::string> events = Notified();
    // The click is looked for among the notifications instead of comparing the whole list, because
    // others may come with it.
    EXPECT_NE(std::find(events.begin(), events.end(), "Exit|Clic"), events.end());
    // The command takes a line in the form used by the file. The same medium is not merged with
    // the one already listed, and a command without an argument adds nothing, so the count goes
    // from 1 to 2.
    View().OnCommand("ADDMEDIA", PictureLine.c_str());
    View().OnCommand("AddMedia", nullptr);
    Frame();
    EXPECT_EQ(View().GetMedia().size(), 2u);
    EXPECT_EQ(ShownThumbnails(), (Names{"WMedia1", "WMedia2"}));
}

TEST_F(GalleryTest, TheBackgroundIsACoreItemReplacedByTheNext)
{
    Open("");
    View().OnCommand("SetBackground", "Jpg\\Picture.jpg");
    // The pointer is compared with the item the game finds under that name, which shows that both
    // are one object. It is not used again after the second SetBackground, which replaces the
    // item.
    CJpegItem* first = View().GetBackground();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "JPG_CanonFOND");
    EXPECT_EQ(game->FindCoreItem("JPG_CanonFOND"), first);
    View().OnCommand("SetBackground", "Jpg\\Thumb0.jpg");
    EXPECT_NE(View().GetBackground(), nullptr);
    game->PostEndModule();
    Frame();
    // Although the game can find the background by name, it has to go when the gallery ends.
    EXPECT_EQ(game->FindCoreItem("JPG_CanonFOND"), nullptr);
}

} // namespace
