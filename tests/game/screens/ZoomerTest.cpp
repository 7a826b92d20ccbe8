// The zoomer over the world: its texts paged in the borrowed in-game band with the band's four
// text buttons, their states, the commands, and the band given back when the back-to-game
// button's release ends the screen.

#include "ScreensFolder.h"

#include "game/interface/DialogArea.h"
#include "game/screens/older/FendralZoomer.h"
#include "game/screens/older/FendralZoomerInterface.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Flags = std::vector<bool>;
using Zoomer = CFendralZoomerInterface;

// Each Flags value in the tests follows this order: page up, up, down, page down. So {false,
// false, true, true} means that neither upward button is on and both downward ones are.
constexpr const char* Buttons[] = {Zoomer::PageUpName, Zoomer::UpName, Zoomer::DownName, Zoomer::PageDownName};

// The module's script adds the texts and shows the first.
std::string ZoomerScript(const std::vector<const char*>& texts)
{
    // The backslashes are escaped twice, once for C++ and once for the script's own string, so the
    // command receives Jpg\Close.jpg, the name under which the constructor stores the picture.
    std::string script = "FENDRALZOOMER = {}\nfunction FENDRALZOOMER.Initialize()\n"
                         "  SendCommandInterface('SetBackground', 'Jpg\\\\Close.jpg')\n";
    // Each text goes between single quotes without escaping, so a quote or a backslash in it would
    // change the script.
    for (const char* text : texts)
        script += std::string("  SendCommandInterface('AddText', '") + text + "')\n";
    // DisplayText is sent after the AddText commands, and it is sent even when the list is empty.
    return script + "  SendCommandInterface('DisplayText', '')\n  return 1\nend\n";
}

// The constructor writes the texts, script and picture, SetUp starts the game and enters a room,
// and Open starts the zoomer inside a test. Release needs Open first, because zoomer is null until
// then; the helpers that read the band also work before it.
class ZoomerTest : public testing::Test, public ScreensFolder {
protected:
    ZoomerTest()
    {
        // The game's own texts are kept and the zoomer's are added to a copy. The tests ask for
        // "300" and expect "First words", so VoiceText has to be 300 to go with 301 and 302.
        std::vector<StringTableEntry> texts = GameTexts;
        texts.push_back({VoiceText, "First words", ""});
        texts.push_back({301, "Second words", ""});
        texts.push_back({302, "Third words", ""});
        WriteTexts(texts);
        Store("Scp\\FendralZoomerInterface.scp", ActionRecordingScript("FENDRALZOOMERINTERFACE"));
        const std::vector<std::uint8_t> picture = FlatJpeg(ScreenWidth, ScreenHeight, 30, 60, 90);
        Store("Jpg\\Close.jpg", std::string(picture.begin(), picture.end()));
    }
    void SetUp() override
    {
        // A fatal failure here skips the room and the test body, so no test runs on a game that
        // did not start. The assertion has to be in SetUp, as GoogleTest's fatal assertions cannot
        // be used in a constructor.
        ASSERT_TRUE(StartSettled()) << Log();
        EnterRecordingRoom();
    }
    // Stores the module's script before posting the module, then runs one frame, after which the
    // posted module must be the current one. It throws rather than asserting because a fatal
    // assertion needs a function returning void; GoogleTest reports the exception as a failure of
    // the test.
    Zoomer& Open(const std::vector<const char*>& texts)
    {
        Store("Scp\\FendralZoomer.scp", ZoomerScript(texts));
        zoomer = new CFendralZoomer;
        game->PostStartModule(zoomer);
        Frame();
        if (game->GetCurModule() != zoomer)
            throw std::runtime_error("the zoomer did not start");
        return *zoomer->GetInterface();
    }
    // Gives an empty string when the band has no current text area, when the area's item is not a
    // text, or when the text is null, so a comparison fails with a message instead of crashing.
    std::string BandText() const
    {
        CDialogArea* area = Band().GetCurrentTextArea();
        auto* text = area ? dynamic_cast<CTxtItem*>(area->item) : nullptr;
        return text && text->GetText() ? text->GetText() : "";
    }
    Flags Shown() const
    {
        Flags shown;
        for (const char* name : Buttons)
            shown.push_back(Area(name)->visible);
        return shown;
    }
    // Enabled is separate from visible: with a single text the four buttons are hidden while two
    // of them still read as enabled.
    Flags Enabled() const
    {
        Flags enabled;
        for (const char* name : Buttons)
            enabled.push_back(Area(name)->enabled);
        return enabled;
    }
    // Hands the release straight to the interface, without mouse input or a frame. It therefore
    // also reaches a button that is hidden or disabled, which the tests use to check that the
    // index stays in range.
    void Release(const char* name) { zoomer->GetInterface()->OnItemNotify(Area(name), CInterface::EventRelease, 1); }

    CFendralZoomer* zoomer = nullptr;
};

TEST_F(ZoomerTest, ThreeTextsArePagedWithTheBandsButtons)
{
    Zoomer& view = Open({"300", "301", "302"});
    EXPECT_EQ(game->GetCurInterface(), &view);
    EXPECT_EQ(view.GetTexts(), (std::vector<std::int32_t>{300, 301, 302}));
    // Fatal, because the next line dereferences the item.
    ASSERT_NE(view.GetRoot()->item, nullptr);
    EXPECT_EQ(view.GetRoot()->item->GetName(), "background");
    EXPECT_TRUE(Band().IsBackToGameShown());
    EXPECT_EQ(Band().GetDialogMode(), CGameInterface::LineMode);
    EXPECT_TRUE(Area("FondDuTexte")->visible);
    EXPECT_EQ(BandText(), "First words");
    EXPECT_EQ(Shown(), (Flags{true, true, true, true}));
    EXPECT_EQ(Enabled(), (Flags{false, false, true, true}));
    struct Step {
        const char* button;
        std::uint32_t index;
        const char* text;
        Flags enabled;
    };
    // Each step starts from the index the one before left: 0, then 2, 1, 2, 0, 0, 1. The page
    // buttons land on the last and first text, and the second UpName is released at index 0, where
    // it must change nothing. Only the middle text enables all four buttons.
    const Step steps[] = {
        {Zoomer::PageDownName, 2, "Third words", {true, true, false, false}},
        {Zoomer::UpName, 1, "Second words", {true, true, true, true}},
        {Zoomer::DownName, 2, "Third words", {true, true, false, false}},
        {Zoomer::PageUpName, 0, "First words", {false, false, true, true}},
        {Zoomer::UpName, 0, "First words", {false, false, true, true}},
        {Zoomer::DownName, 1, "Second words", {true, true, true, true}},
    };
    for (const Step& step : steps) {
        Release(step.button);
        EXPECT_EQ(view.GetCurrentIndex(), step.index) << step.button;
        EXPECT_EQ(BandText(), step.text) << step.button;
        EXPECT_EQ(Enabled(), step.enabled) << step.button;
    }
}

TEST_F(ZoomerTest, OneTextShowsWithoutScrollButtons)
{
    Zoomer& view = Open({"301"});
    EXPECT_EQ(BandText(), "Second words");
    EXPECT_EQ(Shown(), (Flags{false, false, false, false}));
    // The button is hidden, but the notification is still delivered; with one text the index has
    // to stay 0.
    Release(Zoomer::DownName);
    EXPECT_EQ(view.GetCurrentIndex(), 0u);
    EXPECT_EQ(Enabled(), (Flags{false, false, true, true}));
}

TEST_F(ZoomerTest, OnlyANonZeroNumberAddsAText)
{
    // "0" is zero, and "words" and "" hold no number, so these three add nothing. The blank before
    // 302 is skipped and the letters after 301 are ignored, which leaves 302 and 301 in the order
    // given.
    Zoomer& view = Open({"0", "words", "", " 302", "301abc"});
    EXPECT_EQ(view.GetTexts(), (std::vector<std::int32_t>{302, 301}));
    // Neither call changes the list, and both must cope with a null argument.
    view.OnCommand("ResetText", nullptr);
    view.OnCommand("addtext", nullptr);
    EXPECT_EQ(view.GetTexts().size(), 2u);
    // A picture that cannot be loaded leaves the screen without one.
    EXPECT_EQ(view.OnCommand("SetBackground", "Jpg\\Missing.jpg"), nullptr);
    EXPECT_EQ(view.GetRoot()->item, nullptr);
}

TEST_F(ZoomerTest, WithoutTextsTheBandKeepsItsTextHidden)
{
    Zoomer& view = Open({});
    EXPECT_FALSE(Area("FondDuTexte")->visible);
    EXPECT_EQ(Shown(), (Flags{false, false, false, false}));
    // Enabling the world items again must not bring back the text background when there is no text
    // to show.
    view.EnableWorldItems();
    EXPECT_FALSE(Area("FondDuTexte")->visible);
}

// The back-to-game release ends the screen, and the band is as it was before it.
TEST_F(ZoomerTest, TheBackToGameReleaseEndsTheScreenAndGivesTheBandBack)
{
    // Read before Open, since opening the zoomer changes the buttons, the back-to-game area and
    // the dialog mode that are compared at the end.
    const Flags before = Shown();
    const bool backBefore = Area("BackToGame")->visible;
    const int modeBefore = Band().GetDialogMode();
    Zoomer& view = Open({"300", "301"});
    CLayoutArea* back = Band().GetBackToGameArea();
    // The click alone must leave the zoomer running; it is the release that ends it. The result is
    // checked two frames later.
    view.OnItemNotify(back, CInterface::EventClic, 1);
    EXPECT_EQ(game->GetCurModule(), zoomer);
    view.OnItemNotify(back, CInterface::EventRelease, 1);
    Frame();
    Frame();
    EXPECT_NE(game->GetCurModule(), zoomer);
    EXPECT_EQ(game->GetCurInterface(), game->GetMainInterface());
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Area("BackToGame")->visible, backBefore);
    EXPECT_EQ(Band().GetDialogMode(), modeBefore);
}

} // namespace
