// The game's frame hooks over a started game: the buttons of a frame, the movie skip, the end
// of a frame with its version line and its music, the developer overlay, and the answers to a
// data-volume request.

#include "GameFolder.h"
#include "core/FrameInput.h"

#include "display/input/KeyTable.h"
#include "game/MusicManager.h"
#include "game/VolumeLabel.h"
#include "support/BackBufferPixel.h"

#include <gtest/gtest.h>

namespace {

// Calls the hooks of a started game one at a time and checks what each leaves in the button flags,
// the back buffer, the script globals and the log. For input, a test writes raw state into g_mouse
// and g_keyboard, has CFrameInput sample it, and then calls the hook, in that order. Music
// clean-ups and play-time requests are seen through counters that the fixture's global script
// keeps. The disc tests swap the list of volumes and the text table instead, then compare the
// drive, label or log line that results.
constexpr DWORD SpaceScanCode = 0x39;
constexpr DWORD SScanCode = 0x1F;

// Each test gets a fresh folder and game: the GameFolder base builds the tree in its constructor,
// before SetUp runs, and restores the shared state in its destructor.
class GameHooksTest : public testing::Test, public GameFolder {
protected:
    // The start sits here and not in a constructor because ASSERT_TRUE returns from its function,
    // which a constructor does not allow. A failed start prints the game's report.
    void SetUp() override { ASSERT_TRUE(StartGame()) << Log(); }

    float Global(const char* name) const
    {
        // Starts at 0 so that a name for which the call writes nothing does not yield an
        // indeterminate value.
        float value = 0.0f;
        ScriptGetGlobalNumber(name, value);
        return value;
    }
};

// Ties the two constants to the game's key table: the other tests press a key by writing keyState
// at these scan codes, so a wrong code would make them press nothing the game looks at.
TEST_F(GameHooksTest, TheKeysAreReadByTheirScanCodes)
{
    EXPECT_EQ(g_keyboard.deviceCode[GetKeyCode("space")], SpaceScanCode);
    EXPECT_EQ(g_keyboard.deviceCode[GetKeyCode("s")], SScanCode);
}

// Each case's expected buttons become the next case's previous ones: left alone in the first, so
// the second must report left as previous although the current flags were cleared in between.
TEST_F(GameHooksTest, BeginFrameTakesTheButtonsAndKeepsTheLastOnes)
{
    struct Case {
        BYTE buttons;
        CMouseButtons current;
    };
    const Case cases[] = {
        {MouseButtonLeft, {true, false, false}},
        {MouseButtonRight | MouseButtonMiddle, {false, true, true}},
        {MouseButtonFourth, {false, false, false}},
        {MouseButtonLeft | MouseButtonRight | MouseButtonMiddle, {true, true, true}},
    };
    // Nothing is pressed before the first case, so its previous flags must all be false.
    CMouseButtons last{};
    for (const Case& c : cases) {
        g_mouse.buttons = c.buttons;
        CFrameInput::Get().Sample();
        // A widget that took the click clears this frame's flags; the previous ones are the read.
        game->GetMouseButtons() = CMouseButtons{};
        CFrameInput::Get().Sample();
        game->OnBeginFrame();
        const CMouseButtons current = game->GetMouseButtons();
        const CMouseButtons previous = game->GetPreviousMouseButtons();
        EXPECT_EQ((std::vector<bool>{current.left, current.right, current.middle}),
                  (std::vector<bool>{c.current.left, c.current.right, c.current.middle}))
            << int(c.buttons);
        EXPECT_EQ((std::vector<bool>{previous.left, previous.right, previous.middle}),
                  (std::vector<bool>{last.left, last.right, last.middle}))
            << int(c.buttons);
        last = c.current;
    }
}

// One skip a new press of the left button or the space bar; a held press is consumed until
// it is let go. Frames without a video only read the buttons.
TEST_F(GameHooksTest, VideoSkipLatchesOnEachNewPress)
{
    // One frame of input and what is expected of it; skip and buttonsCleared are checked only when
    // video is set.
    struct Frame {
        bool left;
        bool space;
        bool video;
        bool skip;
        // True when the left button is down but its flag reads as up after the skip request. It
        // stays false in frames where only the space bar is down, since there is no button flag to
        // clear.
        bool buttonsCleared;
    };
    struct Case {
        const char* title;
        std::vector<Frame> frames;
    };
    // In the first case the press skips at frame 1, is swallowed at frames 2 and 3, is let go at
    // frame 4 and skips again at frame 5. A button already down before the video neither skips nor
    // is swallowed, and while it is held the space bar does not skip either. In the last case the
    // latch outlives the frame without a video, so the press that ended one video cannot skip the
    // next.
    const Case cases[] = {
        {"a held button",
         {{false, false, true, false, false},
          {true, false, true, true, false},
          {true, false, true, false, true},
          {true, false, true, false, true},
          {false, false, true, false, false},
          {true, false, true, true, false}}},
        {"the space bar",
         {{false, true, true, true, false},
          {false, true, true, false, false},
          {false, false, true, false, false},
          {false, true, true, true, false}}},
        {"a button held from before the video",
         {{true, false, false, false, false},
          {true, false, true, false, false},
          {true, false, true, false, false},
          {false, false, true, false, false},
          {true, false, true, true, false}}},
        {"the space bar while the button is held from before",
         {{true, false, false, false, false}, {true, true, true, false, false}}},
        {"a press held from one video into the next",
         {{true, false, true, true, false},
          {true, false, false, false, false},
          {true, false, true, false, true},
          {false, false, true, false, false}}},
    };
    for (const Case& c : cases) {
        g_mouse.buttons = 0;
        g_keyboard.keyState[SpaceScanCode] = 0;
        CFrameInput::Get().Sample();
        // Two frames with everything released make both the current and the previous buttons
        // empty; after one, the previous set could still hold the last case's press. The request
        // that follows then lets go of a latch left by that case.
        game->OnBeginFrame();
        game->OnBeginFrame();
        game->IsVideoSkipRequested("a.avi", true);
        ASSERT_FALSE(game->IsVideoSkipLatched());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            g_mouse.buttons = f.left ? MouseButtonLeft : 0;
            g_keyboard.keyState[SpaceScanCode] = f.space ? 1 : 0;
            CFrameInput::Get().Sample();
            game->OnBeginFrame();
            if (!f.video)
                continue;
            EXPECT_EQ(game->IsVideoSkipRequested("a.avi", true), f.skip) << c.title << " frame " << i;
            // Has to follow the request above, because it is the request that clears the flag.
            EXPECT_EQ(!game->GetMouseButtons().left && f.left, f.buttonsCleared) << c.title << " frame " << i;
        }
    }
}

TEST_F(GameHooksTest, EndOfFrameDrawsTheVersionLineOnlyInCompleteFramesAndAlwaysUpdatesTheMusic)
{
    // A piece played once that is over: each update of the music cleans it up.
    CMusicManager& music = *game->GetMusicManager();
    struct Case {
        bool versionShown;
        bool complete;
        bool drawn;
    };
    const Case cases[] = {
        {false, true, false},
        {true, false, false},
        {true, true, true},
    };
    // The counter runs on across the cases, so each one is measured against the count read after
    // the one before.
    float cleans = Global("CleanCalls");
    for (const Case& c : cases) {
        // Wipes the grey pixels an earlier case may have drawn, which VersionLinePixels would
        // count again.
        ClearScreen(CColor(0));
        game->SetVersionDisplay(c.versionShown);
        // Started anew for each case, since the end of the previous frame left the manager Idle.
        music.Playmusic("snd\\missing.ogg", 80);
        ASSERT_EQ(music.GetState(), CMusicManager::Playing);
        game->OnEndFrame(c.complete);
        EXPECT_EQ(VersionLinePixels(int(game->GetScreenHeight())) > 0, c.drawn) << c.versionShown << c.complete;
        EXPECT_EQ(Global("CleanCalls"), cleans + 1) << c.versionShown << c.complete;
        EXPECT_EQ(music.GetState(), CMusicManager::Idle);
        cleans = Global("CleanCalls");
    }
}

// The patch number follows the minor one with no dot and no padding: 1, 0, 2 gives "v1.02" and 1,
// 0, 12 gives "v1.012".
TEST_F(GameHooksTest, VersionLineKeepsTheLastTwoNumbersTogether)
{
    struct Case {
        int major, minor, patch;
        const char* line;
    };
    for (const Case& c : {Case{1, 0, 2, "v1.02"}, Case{1, 0, 12, "v1.012"}, Case{0, 0, 0, "v0.00"}}) {
        game->SetGameVersion(c.major, c.minor, c.patch);
        EXPECT_EQ(game->GetVersionLine(), c.line);
    }
}

// The overlay's lines: white over a black shadow, each at its place from the right edge.
TEST_F(GameHooksTest, DeveloperOverlayWhileSIsHeldOverAScene)
{
    const LONG width = static_cast<LONG>(game->GetScreenWidth());
    // Counts the pure white pixels in a box 60 wide and 16 high from (x, y). The two boxes checked
    // below share no pixel, so one line of the overlay cannot pass for the other.
    auto whiteAt = [&](LONG x, LONG y) {
        int count = 0;
        for (LONG dy = 0; dy < 16; ++dy)
            for (LONG dx = 0; dx < 60; ++dx)
                count += (BackBufferPixel(x + dx, y + dy) & 0xFFFFFF) == 0xFFFFFFu;
        return count;
    };
    CTimer timer;
    struct Case {
        bool scene;
        bool held;
        // A running total, not a count for the case: it stays at 0 through the first two and
        // reaches 1 in the third.
        float gameTimeCalls;
    };
    // No scene yet, then the room: the play time is asked for only with both.
    for (const Case& c : {Case{false, true, 0.0f}, Case{true, false, 0.0f}, Case{true, true, 1.0f}}) {
        // S is let go before EnterRoom, which steps two whole frames; a press left from the case
        // before would still be held in them.
        g_keyboard.keyState[SScanCode] = 0;
        CFrameInput::Get().Sample();
        // The room is entered once and stays current, so the case without a scene has to come
        // first.
        if (c.scene && !game->GetCurScenePtr()) {
            EnterRoom();
            ASSERT_NE(game->GetCurScenePtr(), nullptr) << Log();
        }
        ClearScreen(CColor(0));
        g_keyboard.keyState[SScanCode] = c.held ? 1 : 0;
        CFrameInput::Get().Sample();
        EXPECT_EQ(game->DrawFps(timer), 0u);
        EXPECT_EQ(Global("GameTimeCalls"), c.gameTimeCalls);
        const bool drawn = c.scene && c.held;
        EXPECT_EQ(whiteAt(width - 132, 8) > 0, drawn) << "scene name";
        EXPECT_EQ(whiteAt(width - 202, 53) > 0, drawn) << "play time";
    }
}

// The fixture's table holds these as texts 70 and 57.
TEST_F(GameHooksTest, VolumeRequestTextsComeFromTheTextDatabase)
{
    EXPECT_EQ(game->GetVolumeRequestText(2), "Insert the other disc");
    EXPECT_EQ(game->GetVolumeRequestTitle(), "Fendral test");
}

TEST_F(GameHooksTest, FindVolumeDriveLooksForTheLabelFromCOn)
{
    struct Case {
        const char* title;
        std::vector<VolumeFolder> folders;
        std::uint32_t volume;
        // The drive as an index from A: = 0, so D: is 3 and Z: is 25. A result of 0 can mean "not
        // found" because A: is not searched.
        std::uint8_t drive;
    };
    const std::string host = root.Path();
    // The label looked for is text 68, "FENDRAL%d", filled with the low byte of the volume: 0x101
    // gives 1 and so matches "FENDRAL1".
    const Case cases[] = {
        {"the label on D:", {{'D', host, "FENDRAL2"}}, 2, 3},
        {"no label matches", {{'D', host, "FENDRAL1"}}, 2, 0},
        {"no volume at all", {}, 1, 0},
        {"another case of letters", {{'Z', host, "fendral3"}}, 3, 25},
        {"C: first", {{'C', host, "FENDRAL1"}, {'E', host, "FENDRAL1"}}, 1, 2},
        {"A: and B: are not looked at", {{'A', host, "FENDRAL1"}, {'B', host, "FENDRAL1"}}, 1, 0},
        {"the low byte of the number", {{'F', host, "FENDRAL1"}}, 0x101, 5},
    };
    for (const Case& c : cases) {
        SetVolumeFolders(c.folders);
        EXPECT_EQ(game->FindVolumeDrive(c.volume), c.drive) << c.title;
    }
}

// Text 68 is data: only a single integer conversion is filled in.
TEST_F(GameHooksTest, VolumeLabelFormatsAreCheckedBeforeUse)
{
    struct Case {
        const char* pattern;
        bool formatted;
        const char* label;
    };
    // Flags and a short width pass, as does a text with no conversion at all. Other conversions, a
    // second one, a precision, a length modifier, a width of 1000 and a lone % at the end are
    // refused.
    const Case cases[] = {
        {"%d", true, "7"},    {"%03d", true, "007"},   {"DISC %-3u!", true, "DISC 7  !"},
        {"%i", true, "7"},    {"100%%", true, "100%"}, {"no number", true, "no number"},
        {"%s", false, ""},    {"%d%d", false, ""},     {"%n", false, ""},
        {"%.2d", false, ""},  {"%ld", false, ""},      {"%1000d", false, ""},
        {"cut %", false, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that a refused pattern empties the label and does not leave
        // the old one.
        std::string label = "stale";
        EXPECT_EQ(FormatVolumeLabel(c.pattern, 7, label), c.formatted) << c.pattern;
        EXPECT_EQ(label, c.label) << c.pattern;
    }
}

TEST_F(GameHooksTest, AnUnusableVolumeTextIsUsedLiterallyWithOneLine)
{
    // Replaces the whole table with text 68 alone; a second game is then started over the same
    // folder to run with it.
    WriteTexts({{68, "DISC%s", ""}});
    ASSERT_TRUE(StartGame()) << Log();
    // Differs from the text only in case, so a match shows that the unformatted text is still
    // compared without regard to case.
    SetVolumeFolders({{'E', root.Path(), "disc%S"}});
    EXPECT_EQ(game->FindVolumeDrive(1), 4);
    // The same request again must find the drive without writing a second line to the log, which
    // the last search checks.
    EXPECT_EQ(game->FindVolumeDrive(1), 4);
    const std::string log = Log();
    const std::string line = "Erreur( CGame \\ FindVolumeDrive ) : le texte 68 n'est pas un format de volume, il est "
                             "utilisé tel quel !\n";
    const std::size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
}

} // namespace
