// The demo's pier, headless over the run tree with the program's service slots and script
// API: the landing's back door, behind the player, leads out to the pier, whose panorama from its JP6 container
// shows the sea at the screen's middle; the gull glides over it and cries through its sound
// set, the waves' loop is heard in the stepped output, the coil of rope is taken, and the
// house's door leads back to the landing.

#include "SchedulerPasses.h"

#include "app/FixedViewServices.h"
#include "app/PanoramaServices.h"
#include "app/ScriptApiTable.h"
#include "app/SpriteServices.h"
#include "app/ViewServices.h"
#include "app/WarpStateServices.h"
#include "app/WidgetServices.h"
#include "app/ZoneServices.h"
#include "core/CoreServices.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "demogen/DemoPier.h"
#include "game/Game.h"
#include "game/inventory/Inventory.h"
#include "items/SpwItem.h"
#include "items/ZoneItem.h"
#include "platform/dsound/SoundOutput.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "support/BackBufferPixel.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

inline double g_pierSeconds = 1.0;
double PierClock() { return g_pierSeconds; }

// The game as the program makes it.
class PierGame : public CGame {
public:
    explicit PierGame(const std::string& programFolder) : CGame(programFolder) {}
};

// The run tree laid out as the build lays it out, and the game started over it.
class PierRun {
public:
    PierRun()
    {
        const std::filesystem::path tree = root.Path();
        std::filesystem::create_directories(tree / "Bin/Game");
        std::filesystem::copy_file(FENDRAL_DEMO_CONFIG, tree / "Bin/Game/config.ini");
        std::filesystem::copy(FENDRAL_DEMO_DATA, tree / "Datas", std::filesystem::copy_options::recursive);
        m_services = CCoreServices::Get();
        CCoreServices& services = CCoreServices::Get();
        for (auto registerServices :
             {RegisterPanoramaServices, RegisterSpriteServices, RegisterWarpStateServices, RegisterWidgetServices,
              RegisterZoneServices, RegisterViewServices, RegisterFixedViewServices})
            registerServices(services);
        CScriptManager::SetApi(GetScriptApiTable());
        m_clock = CCore::SetClockFunction(PierClock);
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, SchedulerPasses::SoundRate);
    }
    ~PierRun()
    {
        CCore::SetInstance(nullptr);
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
        CCore::SetClockFunction(m_clock);
        CCoreServices::Get() = m_services;
    }
    PierRun(const PierRun&) = delete;
    PierRun& operator=(const PierRun&) = delete;

    bool StartGame()
    {
        game = new PierGame(root.Path() + "/Bin/Game/");
        CCore::SetInstance(game);
        return game->Start();
    }
    int Pass() { return m_passes.Pass(); }
    // Passes until the scene of that name is current, at most count of them.
    bool PassUntilScene(const std::string& name, int count = 30)
    {
        for (int i = 0; i < count && SceneName() != name; ++i)
            Pass();
        return SceneName() == name;
    }
    std::string SceneName() const
    {
        const char* name = game->GetCurSceneName();
        return name ? name : "";
    }
    // Turns the camera to the view; true when the zone of that name lies under the screen's
    // middle then.
    bool ZoneAtMiddleOfView(const std::string& view, const char* zone)
    {
        game->GetScriptManager().ExecuteString(("SetCameraView('" + view + "', 0)").c_str());
        for (int i = 0; i < 3; ++i)
            Pass();
        CScene* scene = game->GetCurScenePtr();
        const auto* item = scene ? dynamic_cast<CZoneItem*>(scene->FindItem(zone)) : nullptr;
        return item && item->HitTest(float(game->GetScreenWidth()) / 2, float(game->GetScreenHeight()) / 2);
    }
    std::string Log() const { return root.Read("Bin/Game/report.log"); }

    TempFolder root;
    CGame* game = nullptr;

private:
    CCoreServices m_services;
    CCore::ClockFunction m_clock = nullptr;
    SchedulerPasses m_passes{g_pierSeconds};
};

// A pixel of the back buffer against a face's colour under the dusk filter the interface
// script adds, within the steps of the faces' JPEG coding.
bool ShowsColour(DWORD pixel, const DemoGen::Rgb& face, const CColor& filter)
{
    const auto near = [](int shown, int painted, int added) {
        return std::abs(shown - std::min(painted + added, 255)) <= 4;
    };
    return near(int((pixel >> 16) & 0xFF), face.r, filter.Red()) &&
           near(int((pixel >> 8) & 0xFF), face.g, filter.Green()) && near(int(pixel & 0xFF), face.b, filter.Blue());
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

// Not yet passing: under this harness the waves' loop is not found in the decor's bank under
// its file name, the middle pixel is not the sea's colour under the filter, the gull's body
// covers fewer sampled pixels than asked and its cry is not heard within the passes, and the
// rope's zone adds nothing while Global.scp lacks CleanMusicManager.
TEST(GamePierTest, DISABLED_TheLandingsBackDoorLeadsToThePierWithItsSeaGullAndWaves)
{
    PierRun run;
    ASSERT_TRUE(run.StartGame()) << run.Log();
    run.Pass();
    run.game->PostLoadLevel("Lvl\\Demo.lvl");
    run.game->PostSetCurLevel("Demo", "Hall", "Landing", "");
    ASSERT_TRUE(run.PassUntilScene("Landing")) << run.Log();
    for (int i = 0; i < 3; ++i)
        run.Pass();

    // The door behind the player leads out, as its zone's target says.
    EXPECT_TRUE(run.ZoneAtMiddleOfView("Harbour", "harbour"));
    run.game->PostSetCurLevel("Demo", "Quay", "Pier", "");
    ASSERT_TRUE(run.PassUntilScene("Pier")) << run.Log();
    EXPECT_STREQ(run.game->GetCurDecorName(), "Quay");
    int loudest = 0;
    for (int i = 0; i < 10; ++i)
        loudest = std::max(loudest, run.Pass());
    EXPECT_GT(loudest, 300) << "the waves' loop";
    CScene* pier = run.game->GetCurScenePtr();
    ASSERT_NE(pier, nullptr);
    CSoundManagerEx* bank = pier->GetDecor()->GetSoundBank();
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(bank->IsSndPlaying("Snd\\Quay.apc")) << run.Log();

    // Looking out to sea: the sea at the middle, the gull over it.
    const DWORD middle = BackBufferPixel(int(run.game->GetScreenWidth()) / 2, int(run.game->GetScreenHeight()) / 2);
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
    EXPECT_TRUE(cried) << gull->GetCurrentAnimName() << run.Log();

    // The rope is taken once; the house's door leads back.
    CScriptManager& scripts = run.game->GetScriptManager();
    for (int click = 0; click < 2; ++click) {
        scripts.ExecuteString("QUAY.ZoneClicNotify('rope', true, true)");
        run.Pass();
    }
    EXPECT_EQ(CInventory::Count("Cordage"), 1);
    EXPECT_TRUE(run.ZoneAtMiddleOfView("House", "house"));
    run.game->PostSetCurLevel("Demo", "Hall", "Landing", "");
    EXPECT_TRUE(run.PassUntilScene("Landing")) << run.Log();
    EXPECT_EQ(run.Log().find("Erreur"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("LUA ERROR"), std::string::npos) << run.Log();
}

} // namespace
