// The program's own start-up over the demo data of the run tree, headless, with the program's
// service slots and script API: the window takes the demo's title, the title menu opens,
// frames run without an error line, and closing the window ends the program with code 0 after
// the shutdown callback.

#include "SchedulerPasses.h"

#include "app/GameCallbacks.h"
#include "core/CoreServices.h"
#include "core/save/SaveManager.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "display/input/Input.h"
#include "foundation/Application.h"
#include "foundation/DebugLog.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "core/ui/MsgBox.h"
#include "core/ui/SprItemBase.h"
#include "demogen/DemoPier.h"
#include "game/Game.h"
#include "game/GameDialogManager.h"
#include "game/interface/ChoiceLinkText.h"
#include "game/interface/DialogArea.h"
#include "game/interface/GameInterface.h"
#include "game/inventory/Inventory.h"
#include "game/screens/notebook/Carnet.h"
#include "game/screens/notebook/CarnetInterface.h"
#include "game/screens/notebook/CelestialMapPage.h"
#include "game/screens/notebook/CharcoalRubbingPage.h"
#include "game/screens/notebook/GearPuzzle.h"
#include "game/screens/notebook/SignCodePuzzle.h"
#include "game/screens/gallery/MediaViewer.h"
#include "game/screens/gallery/MediaViewerInterface.h"
#include "game/screens/viewer/MediaViewer2.h"
#include "game/screens/viewer/MediaViewer2Interface.h"
#include "game/screens/viewer/MVPage.h"
#include "game/state/GameState.h"
#include "game/state/JournalEntry.h"
#include "platform/dsound/SoundOutput.h"
#include "platform/win32/Time.h"
#include "platform/win32/TopLevelWindows.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"
#include "ui/widgets/LstBoxItem.h"
#include "ui/menu/Menu.h"
#include "ui/menu/Page.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "support/BackBufferPixel.h"
#include "support/ProgramServices.h"
#include "support/SavedCameraControls.h"
#include "support/TempFolder.h"
#include "items/Item3D.h"
#include "items/SpwItem.h"
#include "items/ZoneItem.h"
#include "ui/widgets/JpegItem.h"
#include "ui/video/VideoItem.h"
#include "ui/widgets/LstBoxItem.h"
#include "ui/widgets/TxtItem.h"

#include <SDL.h>
#include "core/ui/LayoutContainer.h"
#include "game/screens/comics/Comics.h"
#include "game/screens/comics/ComicsInterface.h"
#include "game/screens/msgbox/MsgBoxInterface.h"
#include "game/screens/msgbox/MsgBoxModule.h"
#include "game/screens/profiles/Profiles.h"
#include "game/screens/profiles/ProfilesInterface.h"
#include "ui/widgets/TxtItem.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/SprItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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
    // options: more lines of the configuration's option section.
    explicit DemoRun(const char* options = "")
    {
        const std::filesystem::path tree = root.Path();
        std::filesystem::create_directories(tree / "Bin/Game");
        // Developer mode at the program's default screen (640 by 480, 16 bits), which these
        // runs' pixel checks were written for; the playthrough plays the demo's own options.
        std::ofstream(tree / "Bin/Game/config.ini") << "[OPTION]\nDEVMODE=1\nLOG=1\n" << options;
        std::filesystem::copy(FENDRAL_DEMO_DATA, tree / "Datas", std::filesystem::copy_options::recursive);
        m_services = CCoreServices::Get();
        RegisterProgramServices();
        // The zones' switch is program-wide: a run before that ended in a dialogue left it off.
        CZoneItem::EnableNotify(true);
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

    // The program started over the run tree; a second start ends the game before it, as a
    // restart of the program does, and keeps what it wrote (the profile, the saves).
    bool StartGame()
    {
        game = new DemoGame(root.Path() + "/Bin/Game/");
        CCore::SetInstance(game);
        return game->Start();
    }
    // The game started and its title menu's start button pressed: true on the landing.
    bool StartTheDemo()
    {
        if (!StartGame())
            return false;
        ClickTitleButton("Start");
        return PassUntilScene("Landing");
    }
    // The player taken to that scene of the demo's level: true once it is current.
    bool GoTo(const std::string& decor, const std::string& scene)
    {
        game->GetScriptManager().ExecuteString(("SetStateLevel('Demo', '" + decor + "', '" + scene + "', '')").c_str());
        return PassUntilScene(scene);
    }
    // One frame; the loudest sample mixed before it.
    int Pass(DWORD milliseconds = 20) { return m_passes.Pass(milliseconds); }
    // Passes until the scene of that name is current, at most count of them.
    bool PassUntilScene(const std::string& name, int count = 30)
    {
        for (int i = 0; i < count && SceneName() != name; ++i)
            Pass();
        return SceneName() == name;
    }
    std::string SceneName() const
    {
        const char* name = game->GetCurLevel() ? game->GetCurSceneName() : nullptr;
        return name ? name : "";
    }
    // Turns the camera to the view; true when the zone of that name lies under the point then,
    // given in the design's pixels of 1024 by 768 (the screen's middle when none).
    bool ZoneAtMiddleOfView(const std::string& view, const char* zone, int x = 512, int y = 384)
    {
        game->GetScriptManager().ExecuteString(("SetCameraView('" + view + "', 0)").c_str());
        for (int i = 0; i < 3; ++i)
            Pass();
        CScene* scene = game->GetCurScenePtr();
        const auto* item = scene ? dynamic_cast<CZoneItem*>(scene->FindItem(zone)) : nullptr;
        return item && item->HitTest(ScreenX(x), ScreenY(y));
    }
    float ScreenX(int designX) const { return float(designX) * float(game->GetScreenWidth()) / 1024; }
    float ScreenY(int designY) const { return float(designY) * float(game->GetScreenHeight()) / 768; }
    // A left click at the point, in the design's pixels.
    void ClickAt(int x, int y)
    {
        MoveMouseTo(int(ScreenX(x)), int(ScreenY(y)));
        Pass();
        for (bool down : {true, false}) {
            SetLeftButton(down);
            Pass();
        }
    }
    // A few frames of the title menu, then a left click on its button of that name.
    void ClickTitleButton(const std::string& button)
    {
        for (int i = 0; i < 5; ++i)
            Pass();
        game->GetScriptManager().ExecuteString(
            ("MENUS2INTERFACE.WidgetNotify('" + button + "', 'Clic', nil, '1')").c_str());
    }
    std::string Log() const { return root.Read("Bin/Game/report.log"); }
    std::string Title() const
    {
        char title[64] = "";
        GetWindowTextA(game->GetWindowHandle(), title, sizeof title);
        return title;
    }
    void MoveMouseTo(int x, int y) const
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = x - g_mouse.x;
        motion.motion.yrel = y - g_mouse.y;
        SchedulerPasses::Push(game->GetWindowHandle(), motion);
    }
    void SetLeftButton(bool down) const
    {
        SDL_Event press{};
        press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        press.button.button = SDL_BUTTON_LEFT;
        SchedulerPasses::Push(game->GetWindowHandle(), press);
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
    // Put back once the game is gone: its scripts set the camera's screens as they play.
    SavedCameraControls m_cameraControls;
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
    for (const char* name : {"Start", "Players", "Options", "Quit"}) {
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

// The title menu's quit button asks its question through the message box, drawn for the demo;
// its "No" closes the box.
TEST(GameDemoTest, TheTitleMenusQuitButtonAsksThroughTheMessageBox)
{
    DemoRun run;
    ASSERT_TRUE(run.StartGame()) << run.Log();
    run.ClickTitleButton("Quit");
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

    // "No", clicked once the box is open, closes it over the title menu.
    TestClock clock;
    SetTestClock(&clock);
    for (int i = 0; i < 60 && !popup.IsReady(); ++i)
        run.Pass();
    ASSERT_TRUE(popup.IsReady());
    const CLayoutArea& no = *popup.GetButtonArea(2);
    const CLayoutArea& frame = *popup.GetPopup();
    run.MoveMouseTo(
        int((no.GetPlacedX() + no.GetWidth() * frame.GetWidth() * 0.5f) * float(run.game->GetScreenWidth())),
        int((no.GetPlacedY() + no.GetHeight() * frame.GetHeight() * 0.5f) * float(run.game->GetScreenHeight())));
    run.Pass();
    for (bool down : {true, false}) {
        run.SetLeftButton(down);
        run.Pass();
    }
    for (int i = 0; i < 5 && dynamic_cast<CMsgBoxModule*>(run.game->GetCurModule()); ++i)
        run.Pass();
    SetTestClock(nullptr);
    EXPECT_NE(dynamic_cast<CMediaViewer2*>(run.game->GetCurModule()), nullptr);
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// The landing's lantern: the scene's script makes its sprite with its texts, and a click on
// its zone takes it into the inventory once, leaving the player on the landing.
TEST(GameDemoTest, TheLandingsLanternIsTakenIntoTheInventory)
{
    DemoRun run;
    ASSERT_TRUE(run.StartTheDemo()) << run.Log();
    CScene* landing = run.game->GetCurScenePtr();
    CScriptManager& scripts = run.game->GetScriptManager();
    auto* lantern = dynamic_cast<CSprItem*>(run.game->FindCoreItem("Lanterne"));
    ASSERT_NE(lantern, nullptr) << run.Log();
    EXPECT_EQ(lantern->GetShortTextId(), 411);
    EXPECT_EQ(lantern->GetLongTextId(), 412);
    EXPECT_EQ(lantern->GetFrameCount(), 1);

    // On its shelf, a sprite of the scene until it is taken.
    CItem* onShelf = landing->FindItem("lantern");
    ASSERT_NE(onShelf, nullptr);
    EXPECT_TRUE(onShelf->IsVisible());
    for (int click = 0; click < 2; ++click) {
        scripts.ExecuteString("DEMO.ZoneClicNotify('lantern', true, true)");
        run.Pass();
    }
    EXPECT_FALSE(onShelf->IsVisible());
    // After the notebook's three tools, which the player has from the start.
    const CInventory::Tab& tab = CInventory::GetTab(0);
    ASSERT_TRUE(tab.contains({3, 0}));
    EXPECT_EQ(tab.at({0, 0}).text, "Miroir");
    EXPECT_EQ(tab.at({3, 0}).text, "Lanterne");
    EXPECT_EQ(CInventory::Count("Lanterne"), 1);
    EXPECT_EQ(run.game->GetCurScenePtr(), landing);
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// A solved puzzle's moment: the notebook's fade for the gear board ("Horloge") or the fountain
// ("Fontaine") plays the chime, closes the notebook and tells the puzzle's text in the band,
// which is cleared a few seconds later.
TEST(GameDemoTest, ASolvedPuzzlesFadeChimesClosesTheNotebookAndTellsItInTheBand)
{
    DemoRun run;
    ASSERT_TRUE(run.StartTheDemo()) << run.Log();
    CScriptManager& scripts = run.game->GetScriptManager();
    auto* band = dynamic_cast<CGameInterface*>(run.game->GetMainInterface());
    ASSERT_NE(band, nullptr);
    const auto shown = [band]() -> std::string {
        const CDialogArea* area = band->GetCurrentTextArea();
        const auto* text = area ? dynamic_cast<const CTxtItem*>(area->item) : nullptr;
        return text && text->IsVisible() && text->GetText() ? text->GetText() : "";
    };
    const std::pair<const char*, const char*> fades[] = {
        {"Horloge", "The last gear bites: the needle goes round, and the clock's hands with it."},
        {"Fontaine", "The press comes down full: water runs from the fountain again."},
    };
    for (const auto& [fade, text] : fades) {
        SCOPED_TRACE(fade);
        scripts.ExecuteString("StartPuzzle('Carnet')");
        for (int i = 0; i < 5 && !dynamic_cast<CCarnet*>(run.game->GetCurModule()); ++i)
            run.Pass();
        ASSERT_NE(dynamic_cast<CCarnet*>(run.game->GetCurModule()), nullptr) << run.Log();
        const std::string start =
            std::string("StartFadeHelper('") + fade + "', 0, 1000, 500, 1000, DefaultActionNotify, 0)";
        scripts.ExecuteString(start.c_str());
        EXPECT_TRUE(run.game->GetSoundBank()->IsSndPlaying("PH_Reussite"));
        run.Pass();
        run.Pass();
        EXPECT_EQ(run.game->GetCurModule(), nullptr);
        EXPECT_EQ(shown(), text);
        for (int i = 0; i < 70; ++i)
            run.Pass(100);
        EXPECT_EQ(shown(), "");
    }
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// The notebook's last spreads in the demo: the desk opens the notebook on the code's keys and
// signs, every piece with its generated images, and a turn of the page shows the castle plan
// with its four wheels of 36 positions twice over.
TEST(GameDemoTest, TheNotebooksLastSpreadsHoldTheCodeAndTheCastleWheels)
{
    DemoRun run;
    ASSERT_TRUE(run.StartTheDemo()) << run.Log();
    // Sheet 8's verso, sheet 9 whole and sheet 10's recto found, as the inventory's sheet
    // rules leave them.
    for (auto [sheet, state] : {std::pair{7, 1}, {8, 3}, {9, 2}})
        *CInventory::GetSheetState(sheet) = state;
    *CInventory::GetCurrentSheet() = 8;
    run.game->GetScriptManager().ExecuteString("DEMO.ZoneClicNotify('desk', true, true)");
    for (int i = 0; i < 3; ++i)
        run.Pass();
    ASSERT_NE(dynamic_cast<CCarnet*>(run.game->GetCurModule()), nullptr) << run.Log();
    CCarnetInterface& notebook = *dynamic_cast<CCarnet*>(run.game->GetCurModule())->GetInterface();
    for (int i = 0; i < SignCode::PieceCount; ++i) {
        const CCodePiece& piece = notebook.GetPageWidgets().signCode[std::size_t(i)];
        ASSERT_NE(piece.sprite, nullptr) << piece.spriteFile;
        EXPECT_EQ(piece.sprite->GetFrameCount(), i < SignCode::FirstSign  ? 2
                                                 : i < SignCode::FirstBox ? 3
                                                                          : 1)
            << piece.spriteFile;
    }

    notebook.Navigate(notebook.GetNavArea(CCarnetInterface::NextButton));
    run.Pass();
    for (int i = 0; i < CelestialMap::FirstPlace; ++i) {
        const CMapPiece& piece = notebook.GetPageWidgets().celestialMap[std::size_t(i)];
        ASSERT_NE(piece.sprite, nullptr) << piece.spriteFile;
        const int images = i < CelestialMap::FirstWheel    ? 1
                           : i < CelestialMap::HidingPlace ? 2 * CelestialMap::PositionCount
                                                           : 2;
        EXPECT_EQ(piece.sprite->GetFrameCount(), images) << piece.spriteFile;
    }
    EXPECT_EQ(run.Log().find("Erreur"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// The castle plan in the demo: the wheels at the first set of angles show the hiding place and
// ask for the voice-over, which the demo's scripts answer with the dialogue's flag; the second
// set then solves the map.
TEST(GameDemoTest, TheCastleMapsVoiceOverIsAnsweredSoTheSecondSetOfAnglesSolvesIt)
{
    DemoRun run;
    ASSERT_TRUE(run.StartTheDemo()) << run.Log();
    CScriptManager& scripts = run.game->GetScriptManager();
    const auto number = [&scripts](const std::string& lua) {
        scripts.ExecuteString(("DemoProbe = " + lua).c_str());
        float value = -1.0f;
        ScriptGetGlobalNumber("DemoProbe", value);
        return value;
    };
    // The code decoded on the spread before, the spread on the castle plan.
    scripts.ExecuteString("bQuatreCodesDecodesA = 1");
    for (auto [sheet, state] : {std::pair{7, 1}, {8, 3}, {9, 2}})
        *CInventory::GetSheetState(sheet) = state;
    *CInventory::GetCurrentSheet() = 9;
    scripts.ExecuteString("DEMO.ZoneClicNotify('desk', true, true)");
    for (int i = 0; i < 3; ++i)
        run.Pass();
    auto* carnet = dynamic_cast<CCarnet*>(run.game->GetCurModule());
    ASSERT_NE(carnet, nullptr) << run.Log();
    CCarnetInterface& notebook = *carnet->GetInterface();
    ASSERT_EQ(CCarnetInterface::LastFilledSheet(), 9);
    const auto turn = [&](const char* zone, int times) {
        for (CMapPiece& piece : notebook.GetPageWidgets().celestialMap) {
            if (piece.zoneName != zone)
                continue;
            for (int i = 0; i < times; ++i)
                EXPECT_TRUE(notebook.DispatchClick(piece.zone, 4, 1)) << zone;
        }
    };
    turn("ZSoleilTournerDroite", 12);
    turn("ZEtoileTournerGauche", 12);
    turn("ZLuneTournerDroite", 6);
    turn("ZPlaneteTournerGauche", 5);
    EXPECT_EQ(CelestialMap::State(), CelestialMap::FirstSolution);
    run.Pass();
    EXPECT_EQ(number("tDialFlags and tDialFlags.DIAL42_Q_023 or 0"), 1.0f) << run.Log();
    EXPECT_EQ(number("bStartDialVoixOff"), 0.0f);

    turn("ZEtoileTournerGauche", 1);
    turn("ZLuneTournerDroite", 1);
    turn("ZPlaneteTournerGauche", 1);
    EXPECT_EQ(CelestialMap::State(), CelestialMap::Solved);
    EXPECT_EQ(number("bCarteReussieA"), 1.0f);
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// Sheets 3 and 5 in the demo: the desk gives the gear board's sheet; on the torn page the
// charcoal rubs the upper then the lower half through the page's five pictures with the
// charcoal's sound, and the mirror reads what it brought out; the gear board shows its eleven
// gears turning in four images and the needle in twelve, and the puzzle's sounds play, the
// gears' turning looping until it is stopped.
TEST(GameDemoTest, TheTornPageIsRubbedAndReadAndTheDesksSheetHoldsTheGearBoard)
{
    DemoRun run;
    ASSERT_TRUE(run.StartTheDemo()) << run.Log();
    CScriptManager& scripts = run.game->GetScriptManager();
    const auto number = [&scripts](const std::string& lua) {
        scripts.ExecuteString(("DemoProbe = " + lua).c_str());
        float value = -1.0f;
        ScriptGetGlobalNumber("DemoProbe", value);
        return value;
    };
    // The torn page found whole and the board's recto, as dropping them on the notebook
    // leaves them.
    *CInventory::GetSheetState(2) = 3;
    *CInventory::GetSheetState(4) = 2;
    *CInventory::GetCurrentSheet() = 2;
    scripts.ExecuteString("DEMO.ZoneClicNotify('desk', true, true)");
    for (int i = 0; i < 3; ++i)
        run.Pass();
    EXPECT_EQ(CInventory::Count("Feuillet5Recto"), 1);
    auto* carnet = dynamic_cast<CCarnet*>(run.game->GetCurModule());
    ASSERT_NE(carnet, nullptr) << run.Log();
    CCarnetInterface& notebook = *carnet->GetInterface();
    const CSprItem* picture = notebook.GetCurrentRectoPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetFrameCount(), 5);
    const auto zone = [&notebook](const char* name) { return notebook.GetRoot()->FindByName(name); };
    notebook.GetHeldTool().record = CSlotEntry{"Fusain", -1, 0, true};
    for (auto [half, frame] : {std::pair{"P3_ZUp", 1}, {"P3_ZDown", 3}}) {
        EXPECT_TRUE(notebook.DispatchClick(zone(half), 4, 1)) << half;
        EXPECT_EQ(picture->GetCurFrame(), frame) << half;
    }
    EXPECT_EQ(number("SoundEvents['I_Fusain'] and 1 or 0"), 1.0f) << run.Log();
    notebook.GetHeldTool().record = CSlotEntry{"Miroir", -1, 0, true};
    EXPECT_TRUE(notebook.DispatchClick(zone("P3_ZUp"), 4, 1));
    EXPECT_EQ(number(CharcoalRubbing::StateGlobal), 4.0f);
    notebook.GetHeldTool().record = CSlotEntry{};
    scripts.ExecuteString("StopPuzzle()");
    for (int i = 0; i < 3; ++i)
        run.Pass();

    *CInventory::GetCurrentSheet() = 4;
    scripts.ExecuteString("DEMO.ZoneClicNotify('desk', true, true)");
    for (int i = 0; i < 3; ++i)
        run.Pass();
    carnet = dynamic_cast<CCarnet*>(run.game->GetCurModule());
    ASSERT_NE(carnet, nullptr) << run.Log();
    const GearPuzzle::CGearBoard& board = carnet->GetInterface()->GetPageWidgets().gearBoard;
    for (int i = 0; i < GearPuzzle::GearCount; ++i) {
        const CSprItem* gear = board.gears[std::size_t(i)].sprite;
        ASSERT_NE(gear, nullptr) << i;
        EXPECT_EQ(gear->GetFrameCount(), 4) << i;
    }
    ASSERT_NE(board.needle, nullptr);
    EXPECT_EQ(board.needle->GetFrameCount(), 12);
    for (const char* sound : {"PH_Reussite", "PH_Echec", "PH_EngrenageCalage"})
        scripts.ExecuteString(("FLSoundEvent(nil, '" + std::string(sound) + "', 0)").c_str());
    scripts.ExecuteString("FLSoundEvent(nil, 'PH_EngrenageTourne_bc', 0)");
    run.Pass();
    const CSound* turning = run.game->GetSoundBank()->GetNameSnd("PH_EngrenageTourne_bc");
    ASSERT_NE(turning, nullptr) << run.Log();
    EXPECT_TRUE(turning->IsPlaying());
    scripts.ExecuteString("FLSoundEvent(nil, 'PH_EngrenageTourne_bc', 1)");
    EXPECT_FALSE(turning->IsPlaying());
    for (const char* sound : {"PH_Reussite", "PH_Echec", "PH_EngrenageCalage"})
        EXPECT_EQ(number("SoundEvents['" + std::string(sound) + "'] and 1 or 0"), 1.0f) << sound;
    EXPECT_EQ(run.Log().find("Erreur"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// The title menu's players button opens the profile screen over it: the two title cards play,
// then the five lines show, and a press on a line makes and selects its profile and closes the
// screen.
TEST(GameDemoTest, ThePlayersButtonOpensTheProfileScreen)
{
    // On the demo's 32-bit screen, where the focus frame's light tint shows.
    DemoRun run("bUse32BitsScreen=1\n");
    ASSERT_TRUE(run.StartGame()) << run.Log();
    run.ClickTitleButton("Players");
    CScriptManager& scripts = run.game->GetScriptManager();
    run.Pass();
    auto* profiles = dynamic_cast<CProfiles*>(run.game->GetCurModule());
    ASSERT_NE(profiles, nullptr) << run.Log();
    for (int i = 0; i < 200 && profiles->GetLogoCountdown() >= 0; ++i)
        run.Pass();
    ASSERT_LT(profiles->GetLogoCountdown(), 0);
    CProfilesInterface& lines = *profiles->GetInterface();
    ASSERT_NE(lines.GetFocus(), nullptr);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(lines.GetLabel(i), nullptr) << i;
        EXPECT_EQ(std::string(lines.GetLabel(i)->GetText()), "Player " + std::to_string(i + 1));
    }
    EXPECT_EQ(run.Log().find("Erreur"), std::string::npos) << run.Log();

    // The background covers the screen: a dusk sky round a slate panel under the lines.
    const int width = int(run.game->GetScreenWidth());
    const int height = int(run.game->GetScreenHeight());
    const auto channel = [](DWORD pixel, int shift) { return int((pixel >> shift) & 0xFF); };
    for (const auto& [x, y] : {std::pair{width * 9 / 10, height / 20}, {width / 20, height * 9 / 10}}) {
        const DWORD sky = BackBufferPixel(x, y);
        EXPECT_GT(channel(sky, 0) + 10, channel(sky, 8)) << std::hex << sky;
        EXPECT_LT(channel(sky, 8), 120) << std::hex << sky;
    }
    // A line's own pixels, once the mouse has crossed it, are the panel's again.
    const auto lineMiddle = [&](int i) {
        const CLayoutArea& area = *lines.GetLineArea(i);
        return std::pair{int((area.GetPlacedX() + area.GetWidth() * 0.1f) * float(width)),
                         int((area.GetPlacedY() + area.GetHeight() * 0.5f) * float(height))};
    };
    const auto [lineX, lineY] = lineMiddle(0);
    const DWORD plain = BackBufferPixel(lineX, lineY);
    EXPECT_NEAR(channel(plain, 16), 0x96 + 24, 12) << std::hex << plain;
    EXPECT_NEAR(channel(plain, 0), 0xB0, 12) << std::hex << plain;
    for (int i : {0, 2}) {
        const auto [x, y] = lineMiddle(i);
        run.MoveMouseTo(x, y);
        run.Pass();
        run.Pass();
        if (i == 0) {
            EXPECT_NE(BackBufferPixel(lineX, lineY), plain) << "the focus frame on the first line";
        }
    }
    EXPECT_EQ(BackBufferPixel(lineX, lineY), plain) << std::hex << BackBufferPixel(lineX, lineY);

    // The third line makes its player's profile beside the first one, and chooses it.
    scripts.ExecuteString("PROFILESINTERFACE.ActionNotify('Profile3', 'Profile', 0, 0)");
    for (int i = 0; i < 5 && dynamic_cast<CProfiles*>(run.game->GetCurModule()); ++i)
        run.Pass();
    EXPECT_NE(dynamic_cast<CMediaViewer2*>(run.game->GetCurModule()), nullptr);
    EXPECT_EQ(run.game->GetProfileName(), "Profile3");
    EXPECT_TRUE(std::filesystem::exists(run.root.Path() + "/Users/Profile3/config.ini")) << run.Log();
    std::string count;
    run.game->GetMemoVar("nProfiles", count);
    EXPECT_EQ(count, "2");
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// Wherever the game has taken the mouse before a scene is loaded, the arrow is drawn where the
// mouse is: the pixels below and right of its point change when the mouse comes there.
TEST(GameDemoTest, TheScreensBeforeAGameDrawTheCursorAtTheMouse)
{
    struct Case {
        const char* screen;
        const char* button;
        std::function<bool(CGame&)> open;
    } cases[] = {
        {"title menu", nullptr, [](CGame& game) { return dynamic_cast<CMediaViewer2*>(game.GetCurModule()); }},
        {"quit box", "Quit",
         [](CGame& game) {
             auto* box = dynamic_cast<CMsgBoxModule*>(game.GetCurModule());
             return box && box->GetInterface()->IsReady();
         }},
        {"profile screen", "Players",
         [](CGame& game) {
             auto* profiles = dynamic_cast<CProfiles*>(game.GetCurModule());
             return profiles && profiles->GetLogoCountdown() < 0;
         }},
        {"gallery", "Bonus", [](CGame& game) { return dynamic_cast<CMediaViewer*>(game.GetCurModule()); }},
    };
    // The back buffer's pixel in either of the demo's screen depths, as the words it keeps.
    const auto pixelAt = [](int x, int y) {
        IDirect3DSurface9* surface = nullptr;
        if (FAILED(CDisplay::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)))
            return DWORD(0xDEADBEEF);
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        const int size = desc.Format == D3DFMT_R5G6B5 ? 2 : 4;
        D3DLOCKED_RECT locked{};
        DWORD pixel = 0;
        if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            std::memcpy(&pixel, static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + size * x, size);
            surface->UnlockRect();
        }
        surface->Release();
        return pixel;
    };
    // The arrow is 16 by 24 pixels, its point at the mouse.
    constexpr int TipX = 20, TipY = 20, Width = 16, Height = 24;
    const auto block = [&] {
        std::vector<DWORD> pixels;
        for (int y = TipY; y < TipY + Height; ++y)
            for (int x = TipX; x < TipX + Width; ++x)
                pixels.push_back(pixelAt(x, y));
        return pixels;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // On the demo's 32-bit screen.
        DemoRun run("bUse32BitsScreen=1\n");
        ASSERT_TRUE(run.StartGame()) << run.Log();
        if (c.button)
            run.ClickTitleButton(c.button);
        for (int i = 0; i < 300 && !c.open(*run.game); ++i)
            run.Pass();
        ASSERT_TRUE(c.open(*run.game));
        run.MoveMouseTo(TipX + 200, TipY + 150);
        run.Pass();
        run.Pass();
        const std::vector<DWORD> without = block();
        run.MoveMouseTo(TipX, TipY);
        run.Pass();
        run.Pass();
        const std::vector<DWORD> with = block();
        int changed = 0;
        for (std::size_t i = 0; i < with.size(); ++i)
            changed += with[i] != without[i] ? 1 : 0;
        EXPECT_GT(changed, Width * Height / 4);
    }
}

// A message box a script opens stands in the middle of the screen: the demo's background is
// drawn around its point, as the areas place sprites.
TEST(GameDemoTest, AMessageBoxOpenedByTheScriptFunctionsIsCentred)
{
    DemoRun run;
    ASSERT_TRUE(run.StartGame()) << run.Log();
    for (int i = 0; i < 5; ++i)
        run.Pass();
    CScriptManager& scripts = run.game->GetScriptManager();
    scripts.ExecuteString("ShowMessageTBox(0, nil, 'Hello', 1, 0)");
    run.Pass();
    CLayoutContainer* box = CMsgBox::GetArea();
    ASSERT_NE(box, nullptr);
    auto* background = dynamic_cast<CSprItemBase*>(box->item);
    ASSERT_NE(background, nullptr);
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    background->GetFrameRect(left, top, width, height);
    const auto screenWidth = std::int32_t(run.game->GetScreenWidth());
    const auto screenHeight = std::int32_t(run.game->GetScreenHeight());
    EXPECT_GT(width, 0);
    EXPECT_NEAR(left + width / 2, screenWidth / 2, 2);
    EXPECT_NEAR(top + height / 2, screenHeight / 2, 2);
    scripts.ExecuteString("CloseMessageBox()");
    run.Pass();
}

// The title menu's options button gives the screen to the menu screen's options page, with the
// saves list and the effects' volume; its "Back" brings the title menu again.
TEST(GameDemoTest, TheOptionsButtonOpensTheMenuScreensOptionsPageAndBackLeadsToTheTitle)
{
    DemoRun run;
    ASSERT_TRUE(run.StartGame()) << run.Log();
    run.ClickTitleButton("Options");
    for (int i = 0; i < 5 && run.game->GetCurModule(); ++i)
        run.Pass();
    EXPECT_EQ(run.game->GetCurModule(), nullptr);
    EXPECT_TRUE(run.game->IsMenuScreenMode());
    auto* menu = dynamic_cast<CMenu*>(run.game->GetMenuScreen());
    ASSERT_NE(menu, nullptr);
    CPage* options = menu->FindPagePtr("Options");
    ASSERT_EQ(menu->GetActivePage(), options);
    EXPECT_NE(dynamic_cast<CLstBoxItem*>(options->FindItemPtr("Saves")), nullptr);
    ASSERT_NE(options->FindItemPtr("Volume"), nullptr);

    CScriptManager& scripts = run.game->GetScriptManager();
    scripts.ExecuteString("SetSliderLevel(GetMenuPtr(), 'Options', 'Volume', 40)");
    run.Pass();
    EXPECT_NEAR(run.game->GetSoundBank()->GetSfxVolume(), 40.0f, 0.5f);
    scripts.ExecuteString("MENUOPTIONSPAGE.ActionNotify('Back', 'Clic', GetMenuPtr(), 0)");
    for (int i = 0; i < 5 && !run.game->GetCurModule(); ++i)
        run.Pass();
    EXPECT_FALSE(run.game->IsMenuScreenMode());
    EXPECT_NE(dynamic_cast<CMediaViewer2*>(run.game->GetCurModule()), nullptr);
    EXPECT_EQ(run.Log().find("Erreur"), std::string::npos) << run.Log();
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

// The log's lines.
std::size_t LineCount(const std::string& text) { return std::size_t(std::count(text.begin(), text.end(), '\n')); }

// A new game over a level file that cannot be read (cut short, random bytes, empty): the menu
// stays, with a box that says the level could not be read, the box's one button brings the
// menu back, and the frames after add no line to the log.
TEST(GameDemoTest, ANewGameOverABrokenLevelLeavesTheMenuWithItsMessage)
{
    struct Case {
        const char* name;
        void (*damage)(const std::filesystem::path& level);
    };
    const Case cases[] = {
        {"cut in half",
         [](const std::filesystem::path& level) {
             std::filesystem::resize_file(level, std::filesystem::file_size(level) / 2);
         }},
        {"random bytes",
         [](const std::filesystem::path& level) {
             std::string bytes(std::filesystem::file_size(level), '\0');
             std::uint32_t seed = 12345;
             for (char& c : bytes) {
                 seed = seed * 1103515245u + 12345u;
                 c = char(seed >> 24);
             }
             std::ofstream(level, std::ios::binary | std::ios::trunc) << bytes;
         }},
        {"empty", [](const std::filesystem::path& level) { std::ofstream(level, std::ios::trunc); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoRun run;
        const std::filesystem::path level = run.root.Path() + "/Datas/CMN/CMN/Lvl/Demo.lvl";
        ASSERT_TRUE(std::filesystem::exists(level));
        c.damage(level);
        ASSERT_TRUE(run.StartGame()) << run.Log();
        run.ClickTitleButton("Start");
        auto* menu = dynamic_cast<CMediaViewer2*>(run.game->GetCurModule());
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < 10; ++i)
            run.Pass();
        auto* box = dynamic_cast<CMsgBoxModule*>(run.game->GetCurModule());
        ASSERT_NE(box, nullptr) << run.Log();
        EXPECT_EQ(box->GetMessageId(), 440);
        EXPECT_EQ(box->GetButtonId(0), -1);
        EXPECT_EQ(box->GetButtonId(2), 404);
        EXPECT_EQ(box->GetKeptInterface(), menu->GetInterface());
        EXPECT_FALSE(run.game->IsLevelCurrent());
        const std::size_t lines = LineCount(run.Log());
        for (int i = 0; i < 100; ++i)
            run.Pass();
        EXPECT_EQ(LineCount(run.Log()), lines) << run.Log();

        run.game->GetScriptManager().ExecuteString("MENUS2INTERFACE.ActionNotify('MsgBox_Button3', 'Clic', nil, 0)");
        for (int i = 0; i < 3; ++i)
            run.Pass();
        EXPECT_EQ(run.game->GetCurModule(), menu);
        EXPECT_EQ(run.game->GetCurInterface(), menu->GetInterface());
        EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
    }
}

// The profile screen's interface script with a syntax error: its button leaves the title menu
// in place with one line for the script, the frames after add none, and the menu's start still
// leads into the game.
TEST(GameDemoTest, AProfileScreenWhoseScriptDoesNotParseLeavesTheTitleMenu)
{
    DemoRun run;
    std::ofstream(run.root.Path() + "/Datas/CMN/CMN/Scp/ProfilesInterface.scp", std::ios::trunc)
        << "PROFILESINTERFACE = {\nfunction PROFILESINTERFACE.Initialize(\n";
    ASSERT_TRUE(run.StartGame()) << run.Log();
    run.Pass();
    auto* menu = dynamic_cast<CMediaViewer2*>(run.game->GetCurModule());
    ASSERT_NE(menu, nullptr);
    const std::size_t logged = run.Log().size();
    run.ClickTitleButton("Players");
    for (int i = 0; i < 10; ++i)
        run.Pass();
    EXPECT_EQ(run.game->GetCurModule(), menu);
    EXPECT_EQ(run.game->GetCurInterface(), menu->GetInterface());
    const std::string opening = run.Log().substr(logged);
    EXPECT_NE(opening.find("Erreur de chargement du script"), std::string::npos) << opening;
    const std::size_t lines = LineCount(run.Log());
    for (int i = 0; i < 100; ++i)
        run.Pass();
    EXPECT_EQ(LineCount(run.Log()), lines) << run.Log();

    run.ClickTitleButton("Start");
    EXPECT_TRUE(run.PassUntilScene("Landing")) << run.Log();
}

// An empty "config.ini" beside the program: the start fails at once with the failing step's
// line, which the program writes to the error output whether the log is on or not.
TEST(GameDemoTest, AnEmptyConfigurationFailsTheStartWithItsLine)
{
    DemoRun run;
    std::ofstream(run.root.Path() + "/Bin/Game/config.ini", std::ios::trunc);
    KeepSilencedLine(true);
    const bool started = run.StartGame();
    KeepSilencedLine(false);
    const std::string line = TakeSilencedLine();
    EXPECT_FALSE(started);
    EXPECT_NE(line.find("Erreur"), std::string::npos) << line;
    EXPECT_FALSE(std::filesystem::exists(run.root.Path() + "/Bin/Game/report.log"));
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

// The title menu's saved games: opened from the world by its menu button, the save page lists
// the player's saves with a line for a new one, and saves there under the place and the time;
// a second save marks nothing twice; after
// the player has moved on, dropped the lantern and read more news, the load page's line and
// its button bring the landing, the lantern and the journal back.
TEST(GameDemoTest, AGameSavedFromTheTitleMenuComesBackWhole)
{
    DemoRun run;
    ASSERT_TRUE(run.StartTheDemo()) << run.Log();
    CScriptManager& scripts = run.game->GetScriptManager();
    scripts.ExecuteString("DEMO.ZoneClicNotify('lantern', true, true)");
    run.Pass();
    ASSERT_EQ(CInventory::Count("Lanterne"), 1);
    const auto menus = [&] { return dynamic_cast<CMediaViewer2*>(run.game->GetCurModule()); };
    const auto openMenu = [&] {
        scripts.ExecuteString("INTERFACE.WidgetNotify('BoutonWarpQuitter', 'Clic', nil, '1')");
        for (int i = 0; i < 5 && !menus(); ++i)
            run.Pass();
        return menus() ? menus()->GetInterface() : nullptr;
    };
    // The lines of a list box of the menu's page.
    const auto lines = [](CMediaViewer2Interface* menu, std::uint32_t page, const char* name) {
        const CMVItem* item = menu->GetPage(page)->FindItem(name);
        auto* list = item && item->GetArea() ? dynamic_cast<CLstBoxItem*>(item->GetArea()->item) : nullptr;
        std::vector<std::string> texts;
        for (std::int32_t i = 0; list && i < list->GetCount(); ++i)
            texts.push_back(list->GetString(i));
        return texts;
    };

    // The world's menu button shows in the hall.
    auto* band = dynamic_cast<CGameInterface*>(run.game->GetMainInterface());
    ASSERT_NE(band, nullptr);
    const CLayoutArea* menuButton = band->GetRoot()->FindByName("BoutonWarpQuitter");
    ASSERT_NE(menuButton, nullptr);
    EXPECT_TRUE(menuButton->visible);
    EXPECT_TRUE(menuButton->enabled);

    CMediaViewer2Interface* menu = openMenu();
    ASSERT_NE(menu, nullptr) << run.Log();
    scripts.ExecuteString("MENUS2INTERFACE.WidgetNotify('Save', 'Clic', nil, '1')");
    run.Pass();
    EXPECT_EQ(menu->GetCurrentPage(), 2u);
    EXPECT_EQ(lines(menu, 2, "SaveList"), (std::vector<std::string>{"1 - New save"}));
    const CMVItem* thumbnail = menu->GetPage(2)->FindItem("Thumbnail");
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_NE(thumbnail->GetArea(), nullptr);
    scripts.ExecuteString("MENUS2INTERFACE.ActionNotify('SaveList', 'Clic', nil, 0)");
    run.Pass();
    EXPECT_TRUE(std::filesystem::exists(run.root.Path() + "/Users/Profile1/Save.001")) << run.Log();
    // The save is named by its place and its time.
    const std::vector<std::string> saved = lines(menu, 2, "SaveList");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], "1 - The landing, " + std::string(run.game->GetSaveManager()->GetSaveTime()));
    EXPECT_EQ(saved[1], "2 - New save");
    // Saved again over it: the same line, and the globals it carries are not marked again.
    scripts.ExecuteString("MENUS2INTERFACE.ActionNotify('SaveList', 'Clic', nil, 0)");
    run.Pass();
    EXPECT_EQ(lines(menu, 2, "SaveList").size(), 2u);
    EXPECT_EQ(run.Log().find("AddVariableSav"), std::string::npos) << run.Log();
    scripts.ExecuteString("MENUS2INTERFACE.WidgetNotify('Back', 'Clic', nil, '1')");
    run.Pass();
    EXPECT_EQ(menu->GetCurrentPage(), 1u);
    scripts.ExecuteString("MENUS2INTERFACE.WidgetNotify('Resume', 'Clic', nil, '1')");
    for (int i = 0; i < 5 && menus(); ++i)
        run.Pass();
    ASSERT_EQ(menus(), nullptr);

    // The player moves on, without the lantern, with more news.
    run.game->PostSetCurLevel("Demo", "Room", "Study", "");
    for (int i = 0; i < 5; ++i)
        run.Pass();
    ASSERT_EQ(std::string(run.game->GetCurSceneName()), "Study") << run.Log();
    CInventory::GetTab(0).clear();
    scripts.ExecuteString("SendCommand('AddNewsText', '411')");
    ASSERT_EQ(JournalEntries().size(), 2u);

    menu = openMenu();
    ASSERT_NE(menu, nullptr) << run.Log();
    scripts.ExecuteString("MENUS2INTERFACE.WidgetNotify('Load', 'Clic', nil, '1')");
    run.Pass();
    EXPECT_EQ(menu->GetCurrentPage(), 3u);
    EXPECT_EQ(lines(menu, 3, "LoadList"), (std::vector<std::string>{saved[0]}));
    scripts.ExecuteString("MENUS2INTERFACE.ActionNotify('LoadList', 'Clic', nil, 0)");
    EXPECT_TRUE(run.game->GetSaveManager()->IsThumbnailLoaded());
    scripts.ExecuteString("MENUS2INTERFACE.WidgetNotify('LoadGame', 'Clic', nil, '1')");
    for (int i = 0; i < 10 && (menus() || std::string(run.game->GetCurSceneName()) != "Landing"); ++i)
        run.Pass();
    EXPECT_EQ(menus(), nullptr);
    EXPECT_EQ(std::string(run.game->GetCurSceneName()), "Landing") << run.Log();
    EXPECT_EQ(CInventory::Count("Lanterne"), 1);
    ASSERT_EQ(JournalEntries().size(), 1u);
    EXPECT_EQ(JournalEntries()[0].textId, 410);
    // Neither the save manager nor a save function had anything to say.
    EXPECT_EQ(run.Log().find("sauvegarde"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("CScriptFunction"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// A pixel of the back buffer against a face's colour under the dusk filter the interface
// script adds, within the steps of the faces' JPEG coding and of the 16-bit screen's 5-6-5
// colours, which drop the low bits.
bool ShowsColour(DWORD pixel, const DemoGen::Rgb& face, const CColor& filter)
{
    const auto near = [](int shown, int painted, int added, int dropped) {
        return std::abs(shown - std::min(painted + added, 255)) <= 4 + dropped;
    };
    return near(int((pixel >> 16) & 0xFF), face.r, filter.Red(), 7) &&
           near(int((pixel >> 8) & 0xFF), face.g, filter.Green(), 3) &&
           near(int(pixel & 0xFF), face.b, filter.Blue(), 7);
}

// The gull's white body among the sky's colours, in the screen's upper half.
int GullPixels(const CGame& game)
{
    int count = 0;
    for (int y = 0; y < int(game.GetScreenHeight()) / 2; y += 2)
        for (int x = 0; x < int(game.GetScreenWidth()); x += 2) {
            const DWORD pixel = BackBufferPixel(x, y);
            if (((pixel >> 16) & 0xFF) > 235 && ((pixel >> 8) & 0xFF) > 235 && (pixel & 0xFF) > 220)
                ++count;
        }
    return count;
}

// The coil of rope's pixels, in the screen's lower half.
int RopePixels(const CGame& game)
{
    int count = 0;
    for (int y = int(game.GetScreenHeight()) / 2; y < int(game.GetScreenHeight()); y += 2)
        for (int x = 0; x < int(game.GetScreenWidth()); x += 2)
            count += ShowsColour(BackBufferPixel(x, y), DemoGen::PierRope, game.GetColorFilterColor()) ? 1 : 0;
    return count;
}

// Every zone of the hall and the pier shows the action cursor under the mouse.
TEST(GameDemoTest, TheZonesShowTheActionCursorUnderTheMouse)
{
    DemoRun run;
    ASSERT_TRUE(run.StartTheDemo()) << run.Log();
    struct Case {
        const char* scene;
        const char* decor;
        const char* view;
        const char* zone;
        int x, y;
    } cases[] = {
        {"Landing", "Hall", "Door", "door", 512, 384},
        {"Landing", "Hall", "Door", "desk", 772, 468},
        {"Landing", "Hall", "Harbour", "harbour", 512, 384},
        {"Pier", "Quay", "Sea", "rope", 266, 548},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.zone);
        ASSERT_TRUE(run.GoTo(c.decor, c.scene)) << run.Log();
        for (int i = 0; i < 150 && run.game->IsTransitionRunning(); ++i)
            run.Pass();
        // The mouse in the middle, where the panorama does not turn.
        run.MoveMouseTo(int(run.ScreenX(512)), int(run.ScreenY(384)));
        ASSERT_TRUE(run.ZoneAtMiddleOfView(c.view, c.zone, c.x, c.y));
        run.MoveMouseTo(int(run.ScreenX(c.x)), int(run.ScreenY(c.y)));
        run.Pass();
        run.Pass();
        EXPECT_EQ(run.game->GetCurCursor(), 9);
    }
}

// The pier, out of the landing's back door: its panorama from the JP6 container shows the sea
// at the screen's middle, the gull glides over it and cries through its sound set, the waves'
// loop is heard in the stepped output, the coil of rope is taken once, and the house's door
// leads back to the landing.
TEST(GameDemoTest, TheLandingsBackDoorLeadsToThePierWithItsSeaGullAndWaves)
{
    DemoRun run;
    ASSERT_TRUE(run.StartTheDemo()) << run.Log();
    for (int i = 0; i < 3; ++i)
        run.Pass();

    // The door behind the player leads out, as its zone's target says.
    EXPECT_TRUE(run.ZoneAtMiddleOfView("Harbour", "harbour"));
    ASSERT_TRUE(run.GoTo("Quay", "Pier")) << run.Log();
    EXPECT_STREQ(run.game->GetCurDecorName(), "Quay");
    int loudest = 0;
    for (int i = 0; i < 10; ++i)
        loudest = std::max(loudest, run.Pass());
    EXPECT_GT(loudest, 300) << "the waves' loop";
    // The scene change's fade over.
    for (int i = 0; i < 150 && run.game->IsTransitionRunning(); ++i)
        run.Pass();
    CScene* pier = run.game->GetCurScenePtr();
    ASSERT_NE(pier, nullptr);
    CSoundManagerEx* bank = pier->GetDecor()->GetSoundBank();
    ASSERT_NE(bank, nullptr);
    // The level's ambiance names its sounds in lower case, as the bank knows them.
    EXPECT_TRUE(bank->IsSndPlaying("snd\\quay.apc")) << run.Log();

    // Looking out to sea: the sea below the middle, whose horizon is at the eye's height, and the
    // gull over it.
    const DWORD middle =
        BackBufferPixel(int(run.game->GetScreenWidth()) / 2, int(run.game->GetScreenHeight()) * 9 / 16);
    EXPECT_TRUE(ShowsColour(middle, DemoGen::PierSea, run.game->GetColorFilterColor())) << std::hex << middle;
    auto* gull = dynamic_cast<CSpwItem*>(pier->FindItem("gull"));
    ASSERT_NE(gull, nullptr);
    EXPECT_TRUE(gull->IsAutomatonLoaded());
    EXPECT_EQ(gull->GetSpriteFile(), "Spw\\seagull.spw");
    EXPECT_GT(GullPixels(*run.game), 20);

    // Its automaton glides six loops, then cries through its sound set, heard in the mix.
    bool cried = false;
    for (int i = 0; i < 300 && !cried; ++i) {
        run.Pass();
        cried = gull->GetCurrentAnimName() == "Cry" && bank->IsSndPlaying("Snd\\Gull.wav");
    }
    ASSERT_TRUE(cried) << gull->GetCurrentAnimName() << run.Log();
    EXPECT_EQ(bank->GetNameSnd("Snd\\Gull.wav")->GetCategory(), Sfx3d);
    // With the waves silenced, what the mixer still plays is the cry.
    bank->SetSoundVolume("snd\\quay.apc", 0);
    int cry = 0;
    for (int i = 0; i < 5; ++i)
        cry = std::max(cry, run.Pass());
    EXPECT_GT(cry, 300) << "the gull's cry";
    bank->SetSoundVolume("snd\\quay.apc", 70);

    // The rope, on the planks below and left of the sea, is taken once, and is no longer on
    // the planks, nor when the player comes back; the house's door leads back.
    EXPECT_TRUE(run.ZoneAtMiddleOfView("Sea", "rope", 266, 548));
    EXPECT_GT(RopePixels(*run.game), 20);
    for (int click = 0; click < 2; ++click)
        run.ClickAt(266, 548);
    EXPECT_EQ(CInventory::Count("Cordage"), 1);
    run.Pass();
    EXPECT_EQ(RopePixels(*run.game), 0);
    ASSERT_TRUE(run.GoTo("Hall", "Landing")) << run.Log();
    ASSERT_TRUE(run.GoTo("Quay", "Pier")) << run.Log();
    for (int i = 0; i < 150 && run.game->IsTransitionRunning(); ++i)
        run.Pass();
    EXPECT_TRUE(run.ZoneAtMiddleOfView("Sea", "rope", 266, 548));
    EXPECT_EQ(RopePixels(*run.game), 0);
    EXPECT_TRUE(run.ZoneAtMiddleOfView("House", "house"));
    EXPECT_TRUE(run.GoTo("Hall", "Landing")) << run.Log();
    EXPECT_EQ(run.Log().find("Erreur"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// Where the study's camera, at the origin looking along +z with its 76 degrees across the
// screen, shows a point of the room.
struct ScreenPoint {
    int x = 0, y = 0;
};
ScreenPoint StudyScreenPoint(const CGame& game, const C3DVector& point)
{
    const float half = float(game.GetScreenWidth()) / 2;
    const float focal = half / std::tan(1.3264502f / 2);
    return {int(half + focal * point.x / point.z), int(float(game.GetScreenHeight()) / 2 + focal * point.y / point.z)};
}

// The study: the man walks round the table to the door as the player comes in; a click on
// him starts his dialogue, whose subjects are the band's links and whose lines play their
// voices while he talks with his hands; with the lantern in hand, a click on him gives it: he
// takes it and gives the torn page, and the journal tells it.
TEST(GameDemoTest, TheStudysManWalksToTheDoorTalksAndTradesTheLanternForTheTornPage)
{
    DemoRun run;
    ASSERT_TRUE(run.StartTheDemo()) << run.Log();
    CScriptManager& scripts = run.game->GetScriptManager();
    scripts.ExecuteString("DEMO.ZoneClicNotify('lantern', true, true)");
    ASSERT_TRUE(run.GoTo("Room", "Study")) << run.Log();
    auto* hero = dynamic_cast<C3DItem*>(run.game->GetCurScenePtr()->FindItem("Hero"));
    ASSERT_NE(hero, nullptr);
    run.Pass();
    const C3DVector place = hero->GetPosition3D();
    EXPECT_NEAR(place.x, 60, 12);
    EXPECT_NEAR(place.z, 800, 1);
    for (int i = 0; i < 400 && hero->GetAnim() != "wave"; ++i)
        run.Pass();
    ASSERT_EQ(hero->GetAnim(), "wave");
    EXPECT_TRUE(hero->GetTriggersInside().contains("#TriggerDoor"));
    const C3DVector door = hero->GetPosition3D();
    EXPECT_LT(door.x, -170);
    EXPECT_LT(door.z, 540);

    // A click on his chest talks with him: the subjects are the band's links.
    auto* band = dynamic_cast<CGameInterface*>(run.game->GetMainInterface());
    ASSERT_NE(band, nullptr);
    const auto clickHim = [&] {
        const C3DVector chest = hero->GetPosition3D() + C3DVector(0, -90, 0);
        const ScreenPoint point = StudyScreenPoint(*run.game, chest);
        run.MoveMouseTo(point.x, point.y);
        run.Pass();
        for (bool down : {true, false}) {
            run.SetLeftButton(down);
            run.Pass();
        }
    };
    clickHim();
    for (int i = 0; i < 3; ++i)
        run.Pass();
    ASSERT_EQ(band->GetDialogMode(), 2) << run.Log();
    const auto* links = static_cast<CChoiceLinkText*>(band->GetTextArea(2)->item);
    EXPECT_EQ(links->GetSource(), "@1120[Who are you?]\r\n@1121[What do you need?]\r\n");
    EXPECT_EQ(hero->GetAnim(), "talk");

    // His answer plays its voice, heard in the mix, under its subtitle.
    scripts.ExecuteString("INTERFACE.ActionNotify('MultipleChoiceArea', 'Goto', nil, 1120)");
    int loudest = 0;
    for (int i = 0; i < 5; ++i)
        loudest = std::max(loudest, run.Pass());
    CSoundManagerEx& bank = *run.game->GetSoundBank();
    ASSERT_TRUE(bank.HasSound("1130")) << run.Log();
    EXPECT_EQ(bank.GetNameSnd("1130")->GetFileName(), "OGG\\Hero01.ogg");
    EXPECT_TRUE(bank.IsSndPlaying("1130"));
    EXPECT_GT(loudest, 300) << "his voice";
    EXPECT_STREQ(static_cast<CTxtItem*>(band->GetTextArea(0)->item)->GetText(),
                 "I keep the study while the house sleeps.");

    // The second subject ends the talk; he stands again.
    scripts.ExecuteString("INTERFACE.ActionNotify('MultipleChoiceArea', 'Goto', nil, 1121)");
    for (int i = 0; i < 500 && hero->GetAnim() == "talk"; ++i)
        run.Pass();
    EXPECT_EQ(hero->GetAnim(), "idle") << run.Log();

    // With the lantern in hand he takes it and gives the torn page, which the journal tells.
    scripts.ExecuteString("SendCommandInterface('SetObjInvInHand', 'Lanterne')");
    run.Pass();
    const std::size_t news = JournalEntries().size();
    clickHim();
    run.Pass();
    EXPECT_EQ(CInventory::Count("Lanterne"), 0);
    EXPECT_EQ(CInventory::Count("Feuillet3"), 1);
    EXPECT_TRUE(CInventory::GetObjectInHand().text.empty());
    ASSERT_EQ(JournalEntries().size(), news + 1);
    EXPECT_EQ(JournalEntries().back().textId, 4550);
    EXPECT_TRUE(bank.IsSndPlaying("HeroThanks"));
    EXPECT_EQ(run.Log().find("Erreur"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

constexpr DWORD MoviePass = 130;
// The ending movie's frames are drawn at their own size.
constexpr int FrameHeight = 120;

// A pixel of the ending movie's dusk sky: far more red than blue.
bool Warm(DWORD pixel) { return int((pixel >> 16) & 0xFF) > int(pixel & 0xFF) + 60; }

// The ending: the pier's boat does nothing until the notebook's sheet 3 is solved; then it plays
// the ending movie with its sound track and its numbered subtitles, and unlocks it in the
// profile's media list; the title menu's bonus button then shows its thumbnail in the gallery.
TEST(GameDemoTest, ThePiersBoatPlaysTheEndingMovieOnceTheSheetIsSolvedAndTheGalleryShowsIt)
{
    DemoRun run;
    ASSERT_TRUE(run.StartTheDemo()) << run.Log();
    CScriptManager& scripts = run.game->GetScriptManager();
    ASSERT_TRUE(run.GoTo("Quay", "Pier")) << run.Log();
    for (int i = 0; i < 3; ++i)
        run.Pass();
    // Looking at the boat, its hull at the screen's middle (taken left of and below it, off the
    // action cursor centred on the mouse there).
    EXPECT_TRUE(run.ZoneAtMiddleOfView("Boat", "boat"));
    const int middleX = int(run.game->GetScreenWidth()) / 2 - 24;
    const int middleY = int(run.game->GetScreenHeight()) / 2 + 20;
    EXPECT_TRUE(ShowsColour(BackBufferPixel(middleX, middleY), DemoGen::PierHull, run.game->GetColorFilterColor()))
        << std::hex << BackBufferPixel(middleX, middleY);

    const std::string media = run.root.Path() + "/Users/Profile1/Media.ini";
    const auto board = [&] {
        scripts.ExecuteString("QUAY.ZoneClicNotify('boat', true, true)");
        run.Pass();
    };
    board();
    EXPECT_FALSE(run.game->IsVideoPlaying());
    EXPECT_EQ(run.root.Read("Users/Profile1/Media.ini").find("Farewell"), std::string::npos);

    // The puzzle solved, the movie plays, heard and subtitled, in passes just over its frame
    // period of 125 ms, the movie's clock on with them.
    TestClock clock;
    SetTestClock(&clock);
    scripts.ExecuteString("bF3ReussiB = 4");
    board();
    ASSERT_TRUE(run.game->IsVideoPlaying()) << run.Log();
    auto* video = dynamic_cast<CVideoItem*>(run.game->GetVideoItem());
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->GetSubTitleTrack(), nullptr);
    int loudest = 0;
    std::string subtitle;
    DWORD sky = 0, sea = 0;
    for (int i = 0; i < 40 && run.game->IsVideoPlaying(); ++i) {
        clock.now += MoviePass;
        loudest = std::max(loudest, run.Pass(MoviePass));
        // The movie's end deletes its item.
        video = dynamic_cast<CVideoItem*>(run.game->GetVideoItem());
        const CTxtItem* line = video ? video->GetSubTitleText() : nullptr;
        if (line && line->IsVisible() && subtitle.empty() && std::string(line->GetText()) != " ")
            subtitle = line->GetText();
        if (i == 10) {
            sky = BackBufferPixel(middleX, middleY - FrameHeight / 2 + 10);
            sea = BackBufferPixel(middleX + 40, middleY + FrameHeight / 2 - 10);
        }
    }
    SetTestClock(nullptr);
    EXPECT_GT(loudest, 300) << "the sound track";
    EXPECT_EQ(subtitle, "The boat slips away from the pier at dusk.\r\n");
    // Its frames, of 160 by 120 at the screen's middle: a warm dusk sky over the sea.
    EXPECT_TRUE(Warm(sky)) << std::hex << sky;
    EXPECT_FALSE(Warm(sea)) << std::hex << sea;
    EXPECT_FALSE(run.game->IsVideoPlaying());
    EXPECT_NE(run.root.Read("Users/Profile1/Media.ini").find("Video Vid\\Farewell.qmv Pic\\Farewell_T.jpg 4551\n"),
              std::string::npos);

    // The title menu over the game; its bonus button shows the movie among the unlocked media.
    scripts.ExecuteString("INTERFACE.WidgetNotify('BoutonWarpQuitter', 'Clic', nil, '1')");
    run.ClickTitleButton("Bonus");
    for (int i = 0; i < 10 && !dynamic_cast<CMediaViewer*>(run.game->GetCurModule()); ++i)
        run.Pass();
    auto* gallery = dynamic_cast<CMediaViewer*>(run.game->GetCurModule());
    ASSERT_NE(gallery, nullptr) << run.Log();
    for (int i = 0; i < 5; ++i)
        run.Pass();
    const std::vector<CMediaEntry>& entries = gallery->GetInterface()->GetMedia();
    const auto movie = std::find_if(entries.begin(), entries.end(),
                                    [](const CMediaEntry& entry) { return entry.mediaFile == "Vid\\Farewell.qmv"; });
    ASSERT_NE(movie, entries.end());
    EXPECT_EQ(movie->kind, CMediaEntry::Video);
    const CLayoutArea& thumbnail = *gallery->GetInterface()->GetThumbnailArea(int(movie - entries.begin()));
    EXPECT_TRUE(thumbnail.visible);
    const int x = int((thumbnail.GetPlacedX() + thumbnail.GetWidth() * 0.5f) * float(run.game->GetScreenWidth()));
    const int y = int((thumbnail.GetPlacedY() + thumbnail.GetHeight() * 0.2f) * float(run.game->GetScreenHeight()));
    EXPECT_TRUE(ShowsColour(BackBufferPixel(x, y), {200, 110, 70}, run.game->GetColorFilterColor()))
        << std::hex << BackBufferPixel(x, y);

    // Played from its thumbnail, the movie has the subtitles it had in the game.
    run.ClickAt(x * 1024 / int(run.game->GetScreenWidth()), y * 768 / int(run.game->GetScreenHeight()));
    CMediaViewerInterface& view = *gallery->GetInterface();
    ASSERT_TRUE(view.IsVideoPlaying()) << run.Log();
    SetTestClock(&clock);
    std::string replayed;
    for (int i = 0; i < 40 && view.IsVideoPlaying() && replayed.empty(); ++i) {
        clock.now += MoviePass;
        run.Pass(MoviePass);
        const CTxtItem* line = view.GetVideoItem().GetSubTitleText();
        if (line && line->IsVisible() && std::string(line->GetText()) != " ")
            replayed = line->GetText();
    }
    SetTestClock(nullptr);
    EXPECT_EQ(replayed, "The boat slips away from the pier at dusk.\r\n");
    EXPECT_EQ(run.Log().find("Erreur"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// What a game holds that a new game must give back as the program's first one had it: every
// value a saved game carries (the story's globals, the inventory and the hand, the notebook's
// sheets, tool pages and puzzles, the told retorts, the journal) and the notebook pages' own
// values.
struct GameSnapshot {
    std::string globals;
    std::vector<std::string> objects;
    std::vector<std::int32_t> sheets;
    std::string puzzles;
    std::string pages;
    CGameState::ToldMap told;
    std::vector<std::int32_t> journal;
};

GameSnapshot Snapshot(CScriptManager& scripts)
{
    GameSnapshot snapshot;
    scripts.ExecuteString("local names = {'SceneEntered', 'nOr', 'nBonus', 'nAngeLevel', 'nPortraitValdo'} "
                          "for _, name in ipairs(SavedGlobals) do table.insert(names, name) end "
                          "DemoProbe = '' "
                          "for _, name in ipairs(names) do local value = _G[name] "
                          "if type(value) ~= 'string' and type(value) ~= 'number' then value = type(value) end "
                          "DemoProbe = DemoProbe .. name .. '=' .. value .. ' ' end");
    ScriptGetGlobalString("DemoProbe", snapshot.globals);
    for (int tab = 0; tab < CInventory::TabCount; ++tab)
        for (const auto& [slot, entry] : CInventory::GetTab(tab))
            if (!entry.IsEmpty())
                snapshot.objects.push_back(std::to_string(tab) + ":" + std::to_string(slot.first) + "," +
                                           std::to_string(slot.second) + ":" + entry.text);
    for (int page = 0; page < CInventory::ToolPageCount; ++page)
        for (const auto& [slot, entry] : CInventory::GetPageEntries()[page])
            if (!entry.IsEmpty())
                snapshot.objects.push_back("tools " + std::to_string(page) + ":" + entry.text);
    snapshot.objects.push_back("hand:" + CInventory::GetObjectInHand().text);
    for (int sheet = 0; sheet <= CInventory::SheetCount; ++sheet)
        snapshot.sheets.push_back(*CInventory::GetSheetState(sheet));
    snapshot.sheets.push_back(*CInventory::GetCurrentSheet());
    snapshot.sheets.push_back(*CInventory::GetCarnetToolPage());
    snapshot.sheets.push_back(CInventory::GetCurrentTab());
    if (std::FILE* file = std::tmpfile()) {
        CCarnet::WritePuzzleState(file);
        snapshot.puzzles.resize(std::size_t(std::ftell(file)));
        std::rewind(file);
        snapshot.puzzles.resize(std::fread(snapshot.puzzles.data(), 1, snapshot.puzzles.size(), file));
        std::fclose(file);
    }
    const CGameState& state = CGameState::Current();
    const CPuzzlePageValues& pages = state.pages;
    for (int value : {pages.gearLevel, int(pages.gearSuccess), int(pages.gearFailure), int(pages.gearFailureStart),
                      pages.signKey, pages.signSign, pages.mapState, int(pages.mapCodesKnown), pages.rubbingState,
                      state.fountain.nPumpState, state.fountain.nJackState})
        snapshot.pages += std::to_string(value) + " ";
    snapshot.told = state.told;
    for (const CJournalEntry& entry : JournalEntries())
        snapshot.journal.push_back(entry.textId);
    return snapshot;
}

// The title menu over the world, by the band's menu button; its interface once it shows.
CMediaViewer2Interface* OpenMenu(DemoRun& run)
{
    run.game->GetScriptManager().ExecuteString("INTERFACE.WidgetNotify('BoutonWarpQuitter', 'Clic', nil, '1')");
    for (int i = 0; i < 5 && !dynamic_cast<CMediaViewer2*>(run.game->GetCurModule()); ++i)
        run.Pass();
    auto* menus = dynamic_cast<CMediaViewer2*>(run.game->GetCurModule());
    return menus ? menus->GetInterface() : nullptr;
}

// The menu's new game after the story has been played to its end (the objects taken and given,
// the sheets found, the torn page's puzzle solved, the man talked to, the rope taken, the
// gears laid out, the journal's news): the game starts from the state of the program's first new
// game, and the story can be played again.
TEST(GameDemoTest, ANewGameAfterTheStorysEndStartsFromTheStateOfTheFirstOne)
{
    DemoRun run;
    ASSERT_TRUE(run.StartTheDemo()) << run.Log();
    CScriptManager& scripts = run.game->GetScriptManager();
    const GameSnapshot first = Snapshot(scripts);
    ASSERT_EQ(CInventory::Count("Miroir"), 1);

    scripts.ExecuteString("DEMO.ZoneClicNotify('lantern', true, true)");
    // The gear board's sheet found and shown, as dropping it on the notebook leaves it.
    *CInventory::GetSheetState(4) = 2;
    *CInventory::GetCurrentSheet() = 4;
    scripts.ExecuteString("DEMO.ZoneClicNotify('desk', true, true)");
    for (int i = 0; i < 5; ++i)
        run.Pass();
    ASSERT_NE(dynamic_cast<CCarnet*>(run.game->GetCurModule()), nullptr) << run.Log();
    scripts.ExecuteString("StopPuzzle()");
    ASSERT_TRUE(run.GoTo("Room", "Study")) << run.Log();
    scripts.ExecuteString("SendCommand('StartDial', 'Scp\\\\HeroTalk.scp')");
    run.Pass();
    scripts.ExecuteString("INTERFACE.ActionNotify('MultipleChoiceArea', 'Goto', nil, 1120)");
    for (int i = 0; i < 5; ++i)
        run.Pass();
    scripts.ExecuteString("SendCommand('StopDial', '')");
    // The lantern given for the torn page, whose puzzle is solved, as the study and the
    // notebook leave them.
    scripts.ExecuteString("SendCommandInterface('RemItemFromInventory', 'Lanterne') "
                          "SendCommandInterface('AddItemToInventory', 'Feuillet3') "
                          "SendCommandInterface('SetObjInvInHand', 'Feuillet5Recto') "
                          "SendCommand('AddNewsText', '4550') LanternGiven = 1 StairsComicSeen = 1 bF3ReussiB = 4");
    *CInventory::GetSheetState(2) = 4;
    CGameState::Current().pages.rubbingState = CharcoalRubbing::Read;
    ASSERT_TRUE(run.GoTo("Quay", "Pier")) << run.Log();
    scripts.ExecuteString("QUAY.ZoneClicNotify('rope', true, true)");
    run.Pass();
    const GameSnapshot ended = Snapshot(scripts);
    ASSERT_NE(ended.objects, first.objects);
    ASSERT_NE(ended.puzzles, first.puzzles) << "the gear board laid out";
    ASSERT_FALSE(ended.told.empty());

    ASSERT_NE(OpenMenu(run), nullptr) << run.Log();
    run.ClickTitleButton("Start");
    ASSERT_TRUE(run.PassUntilScene("Landing")) << run.Log();
    const GameSnapshot again = Snapshot(scripts);
    EXPECT_EQ(again.globals, first.globals);
    EXPECT_EQ(again.objects, first.objects);
    EXPECT_EQ(again.sheets, first.sheets);
    EXPECT_EQ(again.puzzles, first.puzzles);
    EXPECT_EQ(again.pages, first.pages);
    EXPECT_EQ(again.told, first.told);
    EXPECT_EQ(again.journal, first.journal);
    // The story again: the lantern is there to take, and the boat waits for the page.
    scripts.ExecuteString("DEMO.ZoneClicNotify('lantern', true, true)");
    EXPECT_EQ(CInventory::Count("Lanterne"), 1);
    EXPECT_EQ(CInventory::Count("Miroir"), 1);
    EXPECT_EQ(run.Log().find("Erreur"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

// A game saved in each scene and loaded after a restart of the program, from the title menu:
// the scene comes back with the band's menu button and the notebook's tools, which the strip
// finds, once in the inventory; the landing, walked to, adds none.
TEST(GameDemoTest, AGameLoadedIntoEachSceneAfterARestartHasTheMenuButtonAndTheToolsOnce)
{
    const std::pair<const char*, const char*> places[] = {
        {"Hall", "Landing"}, {"Hall", "Stairs"}, {"Room", "Study"}, {"Quay", "Pier"}};
    for (const auto& [decor, scene] : places) {
        SCOPED_TRACE(scene);
        DemoRun run;
        ASSERT_TRUE(run.StartTheDemo()) << run.Log();
        CScriptManager& scripts = run.game->GetScriptManager();
        scripts.ExecuteString("DEMO.ZoneClicNotify('desk', true, true)");
        for (int i = 0; i < 3; ++i)
            run.Pass();
        scripts.ExecuteString("StopPuzzle()");
        ASSERT_TRUE(run.GoTo(decor, scene)) << run.Log();
        // The stairs' comic, the first time, gives way at once.
        for (int i = 0; i < 5; ++i)
            run.Pass();
        if (run.game->GetCurModule())
            scripts.ExecuteString("StopPuzzle()");
        for (int i = 0; i < 5; ++i)
            run.Pass();
        ASSERT_NE(OpenMenu(run), nullptr) << run.Log();
        scripts.ExecuteString("MENUS2INTERFACE.WidgetNotify('Save', 'Clic', nil, '1')");
        run.Pass();
        scripts.ExecuteString("MENUS2INTERFACE.ActionNotify('SaveList', 'Clic', nil, 0)");
        run.Pass();
        ASSERT_TRUE(std::filesystem::exists(run.root.Path() + "/Users/Profile1/Save.001")) << run.Log();

        ASSERT_TRUE(run.StartGame()) << run.Log();
        CScriptManager& restarted = run.game->GetScriptManager();
        run.ClickTitleButton("Load");
        run.Pass();
        restarted.ExecuteString("MENUS2INTERFACE.ActionNotify('LoadList', 'Clic', nil, 0)");
        restarted.ExecuteString("MENUS2INTERFACE.WidgetNotify('LoadGame', 'Clic', nil, '1')");
        ASSERT_TRUE(run.PassUntilScene(scene)) << run.Log();
        for (int i = 0; i < 3; ++i)
            run.Pass();
        auto* band = dynamic_cast<CGameInterface*>(run.game->GetMainInterface());
        ASSERT_NE(band, nullptr);
        const CLayoutArea* menuButton = band->GetRoot()->FindByName("BoutonWarpQuitter");
        ASSERT_NE(menuButton, nullptr);
        EXPECT_TRUE(menuButton->visible);
        EXPECT_TRUE(menuButton->enabled);
        const auto expectToolsOnce = [&](const char* where) {
            for (const char* tool : {"Miroir", "Fusain", "Sanguine"}) {
                EXPECT_NE(band->FindItem(tool), nullptr) << tool << " " << where;
                EXPECT_EQ(CInventory::Count(tool), 1) << tool << " " << where;
            }
            EXPECT_NE(run.game->FindCoreItem("Feuillet8Recto"), nullptr) << where;
            EXPECT_EQ(CInventory::Count("Feuillet8Recto"), 1) << where;
        };
        expectToolsOnce("loaded");
        ASSERT_TRUE(run.GoTo("Hall", "Landing")) << run.Log();
        restarted.ExecuteString("DEMO.ZoneClicNotify('desk', true, true)");
        for (int i = 0; i < 3; ++i)
            run.Pass();
        expectToolsOnce("on the landing");
        EXPECT_EQ(run.Log().find("Erreur"), std::string::npos) << run.Log();
        EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
    }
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
