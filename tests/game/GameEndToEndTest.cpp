// The game as the program runs it, headless: started over its run tree, then scheduler
// passes in which the window task reads the input fed as SDL events and the frame task runs
// a frame on the software device, the game clock moving 20 ms a pass.

#include "GameFolder.h"
#include "SchedulerPasses.h"

#include "app/GameCallbacks.h"
#include "app/ScriptApiTable.h"
#include "bfpack/BigFileWriter.h"
#include "display/device/Direct3DWindow.h"
#include "foundation/Application.h"
#include "foundation/Task.h"
#include "game/MusicManager.h"
#include "game/state/JournalEntry.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Time.h"
#include "platform/win32/TopLevelWindows.h"
#include "sound/SoundFiles.h"
#include "support/BackBufferPixel.h"
#include "support/FontconfigLeak.h"
#include "support/VideoItemDouble.h"
#include "ui/fades/ScreenFader.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using Strings = std::vector<std::string>;

CVideoItemBase* NewVideoItem() { return new RecordingVideoItem; }

// The program's frames over the test's run tree.
class GameRun : public GameFolder, public SchedulerPasses {
public:
    GameRun() : SchedulerPasses(g_gameSeconds)
    {
        g_video = VideoSwitches{};
        g_video.calls = &g_calls;
        CCoreServices::Get().newVideoItem = NewVideoItem;
        // The program's script API, which the scripts of the run call.
        CScriptManager::SetApi(GetScriptApiTable());
    }

    ~GameRun()
    {
        // The window's message queue keeps the buttons held for the process's next window.
        if (m_leftDown && game) {
            SetLeftButton(false);
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                ;
        }
    }
    using SchedulerPasses::SoundRate;
    void Push(SDL_Event event) { SchedulerPasses::Push(game->GetWindowHandle(), event); }
    void SetLeftButton(bool down)
    {
        SDL_Event press{};
        press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        press.button.button = SDL_BUTTON_LEFT;
        Push(press);
        m_leftDown = down;
    }

private:
    bool m_leftDown = false;
};

class GameEndToEndTest : public testing::Test, public GameRun {};

TEST_F(GameEndToEndTest, TheGameStartsAWindowWithItsTitleAndTheMenusAtTheFirstFrame)
{
    ASSERT_TRUE(StartGame()) << Log();
    char title[64] = "";
    GetWindowTextA(game->GetWindowHandle(), title, sizeof title);
    EXPECT_STREQ(title, "Fendral test");
    EXPECT_STREQ(SDL_GetWindowTitle(GetSDLWindow(game->GetWindowHandle())), "Fendral test");
    ASSERT_TRUE(game->GetFrameTask().IsQueued());
    EXPECT_EQ(game->GetCurModule(), nullptr);

    Pass();
    EXPECT_EQ(Only(g_calls, {"CreateModule", "Module::Start"}), (Strings{"CreateModule Menus", "Module::Start Menus"}));
    ASSERT_NE(game->GetCurModule(), nullptr);
    for (int i = 0; i < 5; ++i)
        Pass();
    EXPECT_NE(game->GetCurModule(), nullptr);
    // The debug log is written beside the program.
    EXPECT_NE(Log().find("\n"), std::string::npos);
    EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("LUA ERROR"), std::string::npos) << Log();
}

TEST_F(GameEndToEndTest, WithLoadAndSetNoModuleStarts)
{
    Set("sLoadAndSet", "1");
    ASSERT_TRUE(StartGame()) << Log();
    for (int i = 0; i < 3; ++i)
        Pass();
    EXPECT_EQ(Only(g_calls, {"CreateModule", "Module::Start"}), Strings{});
    EXPECT_EQ(game->GetCurModule(), nullptr);
}

TEST_F(GameEndToEndTest, TheVersionLineShowsAtTheBottomLeftOfCompleteFrames)
{
    ASSERT_TRUE(StartGame()) << Log();
    game->SetGameVersion(1, 0, 2);
    auto grey = [&] { return VersionLinePixels(int(game->GetScreenHeight())); };
    Pass();
    Pass();
    EXPECT_EQ(grey(), 0);
    game->SetVersionDisplay(true);
    Pass();
    EXPECT_GT(grey(), 20);

    // A frame cut short (a video's) draws no version line.
    g_video.frames = 100;
    game->StartVideo("intro.avi", -1, -1, -1, -1, "");
    ClearScreen(CColor(0));
    Pass();
    ASSERT_TRUE(game->IsVideoPlaying());
    EXPECT_EQ(grey(), 0);
}

TEST_F(GameEndToEndTest, TheColourFilterTintsTheFrame)
{
    ASSERT_TRUE(StartGame()) << Log();
    Pass();
    game->SetColorFilterColor(CColor(0x80405060));
    game->SetColorFilterOn(true);
    ClearScreen(CColor(0xFF000000));
    Pass();
    EXPECT_EQ(BackBufferPixel(100, 100) & 0xFFFFFF, 0x405060u);
    EXPECT_EQ(BackBufferPixel(600, 400) & 0xFFFFFF, 0x405060u);
    game->SetColorFilterOn(false);
    ClearScreen(CColor(0xFF000000));
    Pass();
    EXPECT_EQ(BackBufferPixel(100, 100) & 0xFFFFFF, 0u);
}

// The interface script asks for transition 1 on a click: a 350 ms fader of the game's, which
// the core runs until 350 ms of game time have gone by.
TEST_F(GameEndToEndTest, ATransitionAskedForByTheInterfaceScriptRunsItsDuration)
{
    ASSERT_TRUE(StartGame()) << Log();
    // The menu screen's own transition first.
    for (int i = 0; i < 25 && game->IsTransitionRunning(); ++i)
        Pass();
    ASSERT_FALSE(game->IsTransitionRunning());
    game->GetScriptManager().ExecuteString("Want = 1");
    SetLeftButton(true);
    Pass();
    ASSERT_TRUE(game->IsTransitionRunning()) << Log();
    auto* fader = dynamic_cast<CScreenFader*>(game->GetTransition());
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader, game->GetLastTransition());
    EXPECT_EQ(fader->GetDuration(), 350);
    const std::uint32_t start = game->GetGameTime();
    while (game->IsTransitionRunning() && game->GetGameTime() - start < 1000) {
        EXPECT_LE(game->GetGameTime() - start, 360u);
        Pass();
    }
    EXPECT_FALSE(game->IsTransitionRunning());
    EXPECT_GE(game->GetGameTime() - start, 340u);
    SetLeftButton(false);
    Pass();
}

TEST_F(GameEndToEndTest, ANewPressStopsAVideoAndTheSamePressHeldIntoTheNextDoesNot)
{
    ASSERT_TRUE(StartGame()) << Log();
    // The mouse is the process's: no button is held from an earlier run.
    SetLeftButton(false);
    Pass();
    g_video.frames = 100;
    game->StartVideo("one.avi", -1, -1, -1, -1, "");
    Pass();
    ASSERT_TRUE(game->IsVideoPlaying());
    g_calls.clear();

    // The press is read by the window task and stops the video at the next frame.
    SetLeftButton(true);
    Pass();
    EXPECT_EQ(Only(g_calls, {"Video::Stop"}), Strings{});
    Pass();
    EXPECT_EQ(Only(g_calls, {"Video::Stop"}), Strings{"Video::Stop"});
    EXPECT_FALSE(game->IsVideoPlaying());

    // Held into the second video, it stops nothing.
    g_calls.clear();
    game->StartVideo("two.avi", -1, -1, -1, -1, "");
    for (int i = 0; i < 5; ++i)
        Pass();
    EXPECT_TRUE(game->IsVideoPlaying());
    SetLeftButton(false);
    Pass();
    Pass();
    EXPECT_TRUE(game->IsVideoPlaying());
    EXPECT_EQ(Only(g_calls, {"Video::Stop"}), Strings{});

    // Let go and pressed again, it does.
    SetLeftButton(true);
    Pass();
    Pass();
    EXPECT_FALSE(game->IsVideoPlaying());
}

TEST_F(GameEndToEndTest, TheMusicIsHeardInTheMixedOutput)
{
    const Bytes theme = VorbisFile(Tone(2 * SoundRate, 1), 1, static_cast<long>(SoundRate));
    Store("snd\\theme.ogg", std::string(theme.begin(), theme.end()));
    ASSERT_TRUE(StartGame()) << Log();
    EXPECT_LT(Pass(), 10);
    CMusicManager& music = *game->GetMusicManager();
    // At its volume at once, so that the output shows the piece itself.
    music.SetFadeInTime(0);
    music.Playmusic("snd\\theme.ogg", 100);
    int loudest = 0;
    for (int i = 0; i < 20; ++i)
        loudest = std::max(loudest, Pass());
    EXPECT_GT(loudest, 5000);
    EXPECT_EQ(music.GetState(), CMusicManager::Playing);

    // Played once: the end of the piece runs the scripts' clean-up, and the output falls silent.
    for (int i = 0; i < 150 && music.GetState() == CMusicManager::Playing; ++i)
        Pass();
    EXPECT_EQ(music.GetState(), CMusicManager::Idle);
    float cleans = 0.0f;
    ScriptGetGlobalNumber("CleanCalls", cleans);
    EXPECT_EQ(cleans, 1.0f);
    EXPECT_LT(Pass(), 10);
}

// On its first click the interface script sends a table of the game's words and keeps what
// they answer.
const char* const CommandingInterfaceScript = R"lua(
INTERFACE = {}
function INTERFACE.Initialize() end
function INTERFACE.WidgetNotify(area, event, item, parameter)
  if event ~= 'Clic' or Sent then return end
  Sent = 1
  SendCommand('SetProfileVar', 'sColour red')
  ProfileColour = SendCommand('GetProfileVar', 'sColour')
  Missing = SendCommand('GetProfileVar', 'sNothing')
  FadeBefore = SendCommand('IsFadeFilterEnabled', '')
  Included = SendCommand('include', 'Scp\\Inc.lua') or 'no text'
  SendCommand('MediaView', 'Jpg\\news.jpg')
  MediaAnswer = SendCommand('MediaView', 'Jpg\\news.jpg')
  SendCommand('AddNewsText', '7')
  SendCommand('AddNewsText', '7')
  SendCommand('SetFadeFilter', 'R=255 G=0 B=0 A=128')
  SendCommand('EnableFadeFilter', '')
  FadeAfter = SendCommand('IsFadeFilterEnabled', '')
  Profile = SendCommand('GetProfile', '')
end
)lua";

std::string GlobalText(const char* name)
{
    std::string value = "(unset)";
    ScriptGetGlobalString(name, value);
    return value;
}

// The run in developer mode over loose files, or over an archive with its manifest.
class GameCommandRun : public testing::TestWithParam<bool>, public GameRun {
public:
    GameCommandRun()
    {
        Store("Scp\\Interface.scp", CommandingInterfaceScript);
        Store("Scp\\Inc.lua", "IncludedRan = 'yes'");
        // Copied into the new profile, whose selection applies it: the device blends the fade
        // filter by its alpha (software rendering adds it).
        Set("bUseHardware", "1");
        if (GetParam())
            Pack();
    }

    // Every file of the data folder moves into "cd1\\cmn_cmn.bf", listed by the manifest.
    void Pack()
    {
        const char* const names[] = {"Txt\\Fendral.bin", "Scp\\Global.scp", "Scp\\Interface.scp", "Scp\\BUILDMENU.scp",
                                     "Scp\\Inc.lua"};
        CBigFileWriter writer;
        std::string manifest = "SetGameVersion(1.0.0)\nAddBigFile(\"cmn_cmn.bf\",0,1)\n";
        for (const char* name : names) {
            std::string path = std::string("Datas/CMN/CMN/") + name;
            std::replace(path.begin(), path.end(), '\\', '/');
            writer.AddFile(name, root.Read(path), CBigFileWriter::Storage::Compressed);
            manifest += std::string("AddFile(\"") + name + "\",0,1)\n";
            Remove(name);
        }
        root.Write("Datas/cd1/cmn_cmn.bf", "");
        ASSERT_TRUE(writer.Save(root.Path() + "/Datas/cd1/cmn_cmn.bf"));
        root.Write("Datas/CMN/CMN/INS/Install.ins", manifest);
        Set("DEVMODE", "0");
        Set("PATH", DataFolder().c_str(), "INSTALL");
    }
};

TEST_P(GameCommandRun, TheInterfaceScriptReachesTheGamesWordsThroughSendCommand)
{
    ASSERT_TRUE(StartGame()) << Log();
    EXPECT_EQ(game->IsDeveloperMode(), !GetParam());
    // Start-up made "Profile1" beside the data folder and selected it.
    const std::string options = root.Read("Users/Profile1/config.ini");
    std::size_t at = 0;
    for (const char* key : {"bSubtitle=", "bUseHardware=", "bUse32=", "nWarpSpeed=", "nResolution=", "nVolume="}) {
        const std::size_t next = options.find(key, at);
        ASSERT_NE(next, std::string::npos) << key << " in " << options;
        at = next;
    }
    std::string count;
    game->GetMemoVar("nProfiles", count);
    EXPECT_EQ(count, "1");
    ResetJournalEntries();

    Pass();
    SetLeftButton(true);
    Pass();
    SetLeftButton(false);
    ClearScreen(CColor(0xFF000000));
    Pass();
    EXPECT_EQ(GlobalText("ProfileColour"), "red");
    EXPECT_EQ(GlobalText("Missing"), "");
    EXPECT_EQ(GlobalText("FadeBefore"), "0");
    EXPECT_EQ(GlobalText("IncludedRan"), "yes");
    EXPECT_EQ(GlobalText("Included"), "no text");
    EXPECT_EQ(GlobalText("MediaAnswer"), "1");
    EXPECT_EQ(root.Read("Users/Profile1/Media.ini"), "Jpg\\news.jpg\n");
    EXPECT_EQ(JournalEntries().size(), 1u);
    EXPECT_EQ(GlobalText("FadeAfter"), "1");
    EXPECT_EQ(GlobalText("Profile"), "Profile1");

    // Half of the fade filter's red over the black frame.
    for (const auto& [x, y] : {std::pair{100, 100}, std::pair{600, 400}}) {
        const std::uint32_t pixel = BackBufferPixel(x, y);
        EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 128, 2) << x;
        EXPECT_EQ(pixel & 0xFFFF, 0u) << x;
    }
    EXPECT_EQ(Log().find("LUA ERROR"), std::string::npos) << Log();
    ResetJournalEntries();
}

INSTANTIATE_TEST_SUITE_P(LooseAndPacked, GameCommandRun, testing::Bool());

// The interface script ends the game on a click; the shutdown callback deletes the game.
const char* const ExitingInterfaceScript = R"lua(
INTERFACE = {}
function INTERFACE.Initialize() end
function INTERFACE.WidgetNotify(area, event, item, parameter)
  if event == 'Clic' then ExitGame() end
end
)lua";

class NotedGame : public TestGame {
public:
    using TestGame::TestGame;
    ~NotedGame() override { std::fputs("[~game]", stderr); }
};

int NotedShutdown(CApplication* application)
{
    std::fputs("[shutdown]", stderr);
    return GameShutdown(application);
}

TEST(GameExitDeathTest, ExitGameEndsTheProgramWithZeroAfterTheShutdownCallback)
{
    // The child runs the test anew: a forked one would not have the sound device's thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GameRun run;
            run.Store("Scp\\Interface.scp", ExitingInterfaceScript);
            run.game = new NotedGame(run.ProgramFolder());
            CCore::SetInstance(run.game);
            if (!run.game->Start())
                std::exit(2);
            // The shutdown's pause on the test clock; the start-up measures the processor on the real one.
            TestClock clock;
            SetTestClock(&clock);
            SetShutdownCallback(CApplicationCallback(NotedShutdown).Clone());
            run.Pass();
            run.SetLeftButton(true);
            for (int i = 0; i < 10; ++i)
                run.Pass();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "\\[shutdown\\]\\[~game\\]");
}

} // namespace
