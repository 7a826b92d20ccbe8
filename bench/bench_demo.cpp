// The demo's heaviest frames, played by the program's own start-up over a copy of the run
// tree at 1024 by 768 in x8r8g8b8, each a whole frame of the main loop (the stepped sound
// output's 20 ms mixed, the input read, the frame drawn) with the rasteriser on one thread:
// the study with its 3D character walking to and fro, the pier with its gull and its waves'
// loop, and the inventory screen over the landing; argument 1 draws through Direct3D (the
// hardware road), 0 through the software surfaces. The yardstick is bench_scenes' cube
// panorama frame, run beside it on the same machine.

#include "game/SchedulerPasses.h"
#include "support/ProgramServices.h"
#include "support/TempFolder.h"

#include "core/CoreServices.h"
#include "display/device/Display.h"
#include "game/Game.h"
#include "game/screens/atelier/Atelier.h"
#include "platform/d3d9/SoftDevice.h"
#include "platform/dsound/SoundOutput.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

double g_gameSeconds = 1.0;
double GameClock() { return g_gameSeconds; }

enum DemoFrame { StudyFrame, PierFrame, InventoryFrame };

// The game as the program makes it.
class DemoGame : public CGame {
public:
    explicit DemoGame(const std::string& programFolder) : CGame(programFolder) {}
};

// The program's game over its own run tree, its display as the argument asks; it ends with the
// object.
class DemoPlay {
public:
    explicit DemoPlay(bool hardware)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const std::filesystem::path tree = m_root.Path();
        std::filesystem::create_directories(tree / "Bin/Game");
        std::ofstream(tree / "Bin/Game/config.ini")
            << "[OPTION]\nDEVMODE=1\nLOG=1\nbScreenResolution=2\n"
            << "bUse32BitsScreen=1\nbUseHardware=" << (hardware ? 1 : 0) << "\n";
        std::filesystem::copy(FENDRAL_DEMO_DATA, tree / "Datas", std::filesystem::copy_options::recursive);
        m_services = CCoreServices::Get();
        RegisterProgramServices();
        m_clock = CCore::SetClockFunction(GameClock);
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, SchedulerPasses::SoundRate);
        m_passes = std::make_unique<SchedulerPasses>(g_gameSeconds);
        game = new DemoGame(m_root.Path() + "/Bin/Game/");
        CCore::SetInstance(game);
        m_started = game->Start() && game->GetScreenWidth() == 1024 && game->IsHardwareRendering() == hardware;
        if (m_started)
            static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(1);
    }
    ~DemoPlay()
    {
        CCore::SetInstance(nullptr);
        m_passes.reset();
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
        CCore::SetClockFunction(m_clock);
        CCoreServices::Get() = m_services;
    }
    DemoPlay(const DemoPlay&) = delete;
    DemoPlay& operator=(const DemoPlay&) = delete;

    void Pass() { m_passes->Pass(); }
    // The landing after the title menu's start button; false when it does not come.
    bool ReachLanding()
    {
        if (!m_started)
            return false;
        for (int i = 0; i < 5; ++i)
            Pass();
        Run("MENUS2INTERFACE.WidgetNotify('Start', 'Clic', nil, '1')");
        return PassUntilScene("Landing");
    }
    bool PassUntilScene(const std::string& name)
    {
        for (int i = 0; i < 40; ++i) {
            const char* current = game->GetCurScenePtr() ? game->GetCurSceneName() : nullptr;
            if (current && name == current)
                return true;
            Pass();
        }
        return false;
    }
    bool GoTo(const char* decor, const char* scene)
    {
        game->RequestCurScene(decor, scene, "");
        return PassUntilScene(scene);
    }
    void Run(const std::string& lua) { game->GetScriptManager().ExecuteString(lua.c_str()); }
    void Click(int x, int y, int button)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        SchedulerPasses::Push(game->GetWindowHandle(), motion);
        Pass();
        for (bool down : {true, false}) {
            SDL_Event press{};
            press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            press.button.button = std::uint8_t(button);
            SchedulerPasses::Push(game->GetWindowHandle(), press);
            Pass();
        }
    }

    CGame* game = nullptr;

private:
    TempFolder m_root;
    CCoreServices m_services;
    CCore::ClockFunction m_clock = nullptr;
    std::unique_ptr<SchedulerPasses> m_passes;
    bool m_started = false;
};

// The study's character sent to the other end of the room whenever he has arrived, as a click
// on the floor sends him.
void KeepWalking(DemoPlay& play, bool& far)
{
    float walking = 0.0f;
    play.Run("BenchWalking = ROOM.walking and 1 or 0");
    ScriptGetGlobalNumber("BenchWalking", walking);
    if (walking != 0.0f)
        return;
    far = !far;
    play.Run(std::string("local p = Vector3D:new(250, 150, ") + (far ? "900" : "300") +
             ") GotoPosition3D('Hero', p, '#Ground', 'walking', 'arrived') p:delete() "
             "SetAnimEvent3D('Hero', 'walk') ROOM.walking = true");
}

// The frame's scene made ready; false, with the benchmark told, when it cannot be.
bool Prepare(benchmark::State& state, DemoPlay& play, DemoFrame frame)
{
    if (!play.ReachLanding()) {
        state.SkipWithError("the demo did not reach its landing");
        return false;
    }
    bool ready = true;
    if (frame == StudyFrame)
        ready = play.GoTo("Room", "Study");
    else if (frame == PierFrame)
        ready = play.GoTo("Quay", "Pier");
    else
        play.Click(500, 300, SDL_BUTTON_RIGHT);
    for (int i = 0; i < 25; ++i)
        play.Pass();
    if (frame == InventoryFrame)
        ready = dynamic_cast<CAtelier*>(play.game->GetCurModule()) != nullptr;
    if (!ready)
        state.SkipWithError("the frame's scene or screen did not come");
    return ready;
}

void BM_DemoFrame(benchmark::State& state)
{
    const auto frame = DemoFrame(state.range(0));
    DemoPlay play(state.range(1) != 0);
    if (!Prepare(state, play, frame))
        return;
    bool far = false;
    for (auto _ : state) {
        if (frame == StudyFrame) {
            state.PauseTiming();
            KeepWalking(play, far);
            state.ResumeTiming();
        }
        play.Pass();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_DemoFrame)
    ->ArgsProduct({{StudyFrame, PierFrame, InventoryFrame}, {1, 0}})
    ->ArgNames({"frame", "hardware"})
    ->Unit(benchmark::kMillisecond);
