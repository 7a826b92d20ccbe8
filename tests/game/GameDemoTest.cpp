// The program's own start-up over the demo data of the run tree, headless, with the program's
// service slots and script API: the window takes the demo's title, the title menu opens,
// frames run without an error line, and closing the window ends the program with code 0 after
// the shutdown callback.

#include "SchedulerPasses.h"

#include "app/GameCallbacks.h"
#include "app/PanoramaServices.h"
#include "app/ScriptApiTable.h"
#include "app/SpriteServices.h"
#include "app/WarpStateServices.h"
#include "app/WidgetServices.h"
#include "app/ZoneServices.h"
#include "core/CoreServices.h"
#include "foundation/Application.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "game/Game.h"
#include "game/GameDialogManager.h"
#include "game/interface/ChoiceLinkText.h"
#include "game/interface/DialogArea.h"
#include "game/interface/GameInterface.h"
#include "game/screens/viewer/MediaViewer2.h"
#include "game/screens/viewer/MediaViewer2Interface.h"
#include "platform/dsound/SoundOutput.h"
#include "platform/win32/Time.h"
#include "platform/win32/TopLevelWindows.h"
#include "script/ScriptManager.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "support/TempFolder.h"
#include "ui/JpegItem.h"
#include "ui/TxtItem.h"

#include <SDL.h>
#include "core/ui/LayoutContainer.h"
#include "game/screens/comics/Comics.h"
#include "game/screens/comics/ComicsInterface.h"
#include "game/screens/msgbox/MsgBoxInterface.h"
#include "game/screens/msgbox/MsgBoxModule.h"
#include "ui/ButtonItem2.h"
#include "ui/SprItem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

inline double g_demoSeconds = 1.0;
double DemoClock() { return g_demoSeconds; }

// The game as the program makes it, over a run tree of its own; it counts its complete frames.
class DemoGame : public CGame {
public:
    explicit DemoGame(const std::string& programFolder) : CGame(programFolder) {}
    ~DemoGame() override { std::fputs("[~game]", stderr); }
    void OnEndFrame(bool complete) override
    {
        completeFrames += complete ? 1 : 0;
        CGame::OnEndFrame(complete);
    }

    int completeFrames = 0;
};

int NotedShutdown(CApplication* application)
{
    std::fputs("[shutdown]", stderr);
    return GameShutdown(application);
}

// The run tree laid out as the build lays it out: the program's folder with the demo's
// "config.ini", and the demo data at "..\\..\\Datas" from there.
class DemoRun {
public:
    DemoRun()
    {
        const std::filesystem::path tree = root.Path();
        std::filesystem::create_directories(tree / "Bin/Game");
        std::filesystem::copy_file(FENDRAL_DEMO_CONFIG, tree / "Bin/Game/config.ini");
        std::filesystem::copy(FENDRAL_DEMO_DATA, tree / "Datas", std::filesystem::copy_options::recursive);
        m_services = CCoreServices::Get();
        CCoreServices& services = CCoreServices::Get();
        for (auto registerServices : {RegisterPanoramaServices, RegisterSpriteServices, RegisterWarpStateServices,
                                      RegisterWidgetServices, RegisterZoneServices})
            registerServices(services);
        CScriptManager::SetApi(GetScriptApiTable());
        m_clock = CCore::SetClockFunction(DemoClock);
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, SchedulerPasses::SoundRate);
    }
    ~DemoRun()
    {
        CCore::SetInstance(nullptr);
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
        CCore::SetClockFunction(m_clock);
        CCoreServices::Get() = m_services;
    }
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    bool StartGame()
    {
        game = new DemoGame(root.Path() + "/Bin/Game/");
        CCore::SetInstance(game);
        return game->Start();
    }
    void Pass() { m_passes.Pass(); }
    std::string Log() const { return root.Read("Bin/Game/report.log"); }
    std::string Title() const
    {
        char title[64] = "";
        GetWindowTextA(game->GetWindowHandle(), title, sizeof title);
        return title;
    }
    void CloseWindow() const
    {
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        SchedulerPasses::Push(game->GetWindowHandle(), close);
    }

    TempFolder root;
    DemoGame* game = nullptr;

private:
    CCoreServices m_services;
    CCore::ClockFunction m_clock = nullptr;
    SchedulerPasses m_passes{g_demoSeconds};
};

TEST(GameDemoTest, TheDemoStartsWithItsTitleAndRunsItsFirstScreen)
{
    DemoRun run;
    ASSERT_TRUE(run.StartGame()) << run.Log();
    EXPECT_EQ(run.Title(), "Fendral");
    ASSERT_TRUE(run.game->GetFrameTask().IsQueued());
    for (int i = 0; i < 30; ++i)
        run.Pass();
    EXPECT_GT(run.game->completeFrames, 20);
    // The first screen is the title menu, over its picture, with its two buttons.
    auto* menus = dynamic_cast<CMediaViewer2*>(run.game->GetCurModule());
    ASSERT_NE(menus, nullptr);
    CMediaViewer2Interface* screen = menus->GetInterface();
    EXPECT_EQ(run.game->GetCurInterface(), screen);
    EXPECT_EQ(screen->GetCurrentPage(), 1u);
    auto* background = dynamic_cast<CJpegItem*>(screen->GetRoot()->item);
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->IsCreated());
    for (const char* name : {"Start", "Quit"}) {
        const CMVItem* button = screen->GetPage(1)->FindItem(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_NE(button->GetArea(), nullptr) << name;
        EXPECT_TRUE(button->GetArea()->enabled) << name;
        EXPECT_GT(button->GetArea()->GetWidth(), 0.2f) << name;
    }
    // The first start made the player's profile beside the data and selected it.
    EXPECT_TRUE(std::filesystem::exists(run.root.Path() + "/Users/Profile1/config.ini"));
    EXPECT_EQ(run.game->GetProfileName(), "Profile1");
    // The interface script tints the demo's dusk.
    EXPECT_TRUE(run.game->IsColorFilterOn());
    EXPECT_EQ(run.game->GetColorFilterColor().value, 0xFF180A00u);
    EXPECT_EQ(run.Log().find("Erreur"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// The title menu's quit button asks its question through the message box, drawn for the demo.
TEST(GameDemoTest, TheTitleMenusQuitButtonAsksThroughTheMessageBox)
{
    DemoRun run;
    ASSERT_TRUE(run.StartGame()) << run.Log();
    for (int i = 0; i < 5; ++i)
        run.Pass();
    run.game->GetScriptManager().ExecuteString("MENUS2INTERFACE.WidgetNotify('Quit', 'Clic', nil, '1')");
    run.Pass();
    run.Pass();
    auto* box = dynamic_cast<CMsgBoxModule*>(run.game->GetCurModule());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetMessageId(), 407);
    EXPECT_EQ(box->GetButtonId(0), 185);
    EXPECT_EQ(box->GetButtonId(1), -1);
    EXPECT_EQ(box->GetButtonId(2), 186);
    CMsgBoxInterface& popup = *box->GetInterface();
    EXPECT_EQ(run.game->GetCurInterface(), &popup);
    auto* background = static_cast<CSprItem*>(popup.GetPopup()->item);
    EXPECT_EQ(background->GetFrameCount(), 1);
    for (int i : {0, 2}) {
        auto* button = static_cast<CButtonItem2*>(popup.GetButtonArea(i)->item);
        EXPECT_EQ(button->GetSprite()->GetFrameCount(), 16) << i;
    }
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// The comic of the stairs, described by its own script over the panels drawn for the demo.
TEST(GameDemoTest, TheComicOfTheStairsHasItsThreePanelsTrackAndCaption)
{
    DemoRun run;
    ASSERT_TRUE(run.StartGame()) << run.Log();
    run.Pass();
    run.game->OnCommand("PlayComics", "Scp\\StairsComic.scp");
    run.Pass();
    auto* comic = dynamic_cast<CComics*>(run.game->GetCurModule());
    ASSERT_NE(comic, nullptr);
    EXPECT_EQ(comic->GetSoundName(), "Snd\\Wind.wav");
    EXPECT_EQ(comic->GetLine(2).kind, CComics::Caption);
    ASSERT_NE(comic->GetInterface()->GetSprite(), nullptr);
    EXPECT_EQ(comic->GetInterface()->GetSprite()->GetFrameCount(), 3);
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// The guard of the demo's landing talks: his click starts his dialogue, its subjects are the
// band's links, and his lines play the voices that the build generated.
TEST(GameDemoTest, TheGuardTalksWithTheGeneratedVoices)
{
    DemoRun run;
    ASSERT_TRUE(run.StartGame()) << run.Log();
    run.Pass();
    run.game->PostLoadLevel("Lvl\\Demo.lvl");
    run.game->PostSetCurLevel("Demo", "Hall", "Landing", "");
    for (int i = 0; i < 5; ++i)
        run.Pass();
    ASSERT_NE(run.game->GetCurScenePtr(), nullptr) << run.Log();
    auto* band = dynamic_cast<CGameInterface*>(run.game->GetMainInterface());
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->GetSoundBank()->HasSound("MI_SndBack"));

    CScriptManager& scripts = run.game->GetScriptManager();
    scripts.ExecuteString("DEMO.SpriteNotify('guard', 1, 1)");
    for (int i = 0; i < 3; ++i)
        run.Pass();
    ASSERT_EQ(band->GetDialogMode(), 2) << run.Log();
    const auto* links = static_cast<CChoiceLinkText*>(band->GetTextArea(2)->item);
    EXPECT_EQ(links->GetSource(), "@1100[Who are you?]\r\n@1101[May I go up the stairs?]\r\n");

    // The interface script plays the subject whose link was clicked.
    scripts.ExecuteString("INTERFACE.ActionNotify('MultipleChoiceArea', 'Goto', nil, 1100)");
    for (int i = 0; i < 3; ++i)
        run.Pass();
    CSoundManagerEx& bank = *run.game->GetSoundBank();
    ASSERT_TRUE(bank.HasSound("1110")) << run.Log();
    EXPECT_EQ(bank.GetNameSnd("1110")->GetFileName(), "OGG\\Guard01.ogg");
    EXPECT_TRUE(bank.IsSndPlaying("1110"));
    const auto* line = static_cast<CTxtItem*>(band->GetTextArea(0)->item);
    EXPECT_STREQ(line->GetText(), "I am the guard of this landing.");
    EXPECT_EQ(line->GetColour(), 0xFFE6B45Au);
    // The player's line has no voice of its own: it plays the generated placeholder.
    ASSERT_TRUE(band->ResolveVoiceFile("", 0, 1112, 0, &bank));
    EXPECT_EQ(bank.GetNameSnd("1112")->GetFileName(), "wav\\Blabla.wav");
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

TEST(GameDemoDeathTest, ClosingTheWindowEndsTheProgramWithZeroAfterTheShutdownCallback)
{
    // The child runs the test anew: a forked one would not have the sound device's thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DemoRun run;
            if (!run.StartGame())
                std::exit(2);
            // The shutdown's pause on the test clock; the start-up measures the processor on the real one.
            TestClock clock;
            SetTestClock(&clock);
            SetShutdownCallback(CApplicationCallback(NotedShutdown).Clone());
            run.Pass();
            run.CloseWindow();
            for (int i = 0; i < 10; ++i)
                run.Pass();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "\\[shutdown\\]\\[~game\\]");
}

} // namespace
