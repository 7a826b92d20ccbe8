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
#include "platform/win32/PresentedFrame.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

double g_gameSeconds = 1.0;
double GameClock() { return g_gameSeconds; }

enum DemoFrame { StudyFrame, PierFrame, InventoryFrame };

// The title menu's module, by its factory name.
constexpr const char* TitleModule = "MediaViewer2";

// Whether the window shows a frame that is not the black one it was made with.
bool IsFramePresented(HWND window)
{
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!CopyPresentedFrame(window, pixels, width, height))
        return false;
    return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p & 0x00FFFFFFu) != 0; });
}

// The files under root that action opens, seen through the folders' open events.
std::vector<std::string> OpenedFiles(const std::string& root, const std::function<void()>& action)
{
    const int watcher = inotify_init1(IN_NONBLOCK);
    if (watcher < 0)
        return {};
    std::map<int, std::string> folders;
    const auto watch = [&](const std::string& folder) {
        const int id = inotify_add_watch(watcher, folder.c_str(), IN_OPEN);
        if (id >= 0)
            folders[id] = folder;
    };
    watch(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_directory())
            watch(entry.path().string());
    action();
    std::set<std::string> files;
    alignas(inotify_event) char events[1 << 16];
    for (ssize_t length; (length = read(watcher, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if ((event->mask & IN_ISDIR) == 0 && event->len > 0 && folders.count(event->wd))
                files.insert(folders[event->wd] + "/" + event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    close(watcher);
    return {files.begin(), files.end()};
}

// The game as the program makes it.
class DemoGame : public CGame {
public:
    explicit DemoGame(const std::string& programFolder) : CGame(programFolder) {}
};

// The program's game over its own run tree, its display as the argument asks, started by
// Start; it ends with the object.
class DemoPlay {
public:
    explicit DemoPlay(bool hardware) : m_hardware(hardware)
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

    // The game made and started as the program's main makes it, after its pause.
    bool Start()
    {
        game = new DemoGame(m_root.Path() + "/Bin/Game/");
        CCore::SetInstance(game);
        m_started = game->Start() && game->GetScreenWidth() == 1024 && game->IsHardwareRendering() == m_hardware;
        if (m_started)
            static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(1);
        return m_started;
    }
    const std::string& Root() const { return m_root.Path(); }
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
    // The title menu on screen and a frame of it presented; false when it does not come.
    bool PassUntilTitleShown()
    {
        for (int i = 0; i < 40; ++i) {
            Pass();
            const CScriptObject* module = game->GetCurModule();
            if (module && module->GetName() == TitleModule && IsFramePresented(game->GetWindowHandle()))
                return true;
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
    bool m_hardware = false;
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
    play.Start();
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

// Start-up, as the program's main runs it after its pause: the game made and started, then
// its frames until the title menu's first one is presented; the run tree's copy and the
// game's end lie outside the timing.
void BM_StartUp(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto play = std::make_unique<DemoPlay>(state.range(0) != 0);
        state.ResumeTiming();
        const bool shown = play->Start() && play->PassUntilTitleShown();
        state.PauseTiming();
        play.reset();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the title menu was not presented");
            return;
        }
    }
}

// The switch from the landing to the study: the level's files read, the scene built and its
// first frame drawn. The way back to the landing lies outside the timing.
void BM_LevelSwitch(benchmark::State& state)
{
    DemoPlay play(state.range(0) != 0);
    play.Start();
    if (!play.ReachLanding()) {
        state.SkipWithError("the demo did not reach its landing");
        return;
    }
    for (auto _ : state) {
        const bool arrived = play.GoTo("Room", "Study");
        state.PauseTiming();
        const bool back = play.GoTo("Hall", "Landing");
        state.ResumeTiming();
        if (!arrived || !back) {
            state.SkipWithError("the study or the landing did not come");
            return;
        }
    }
}

// The yardstick of the switch: the files it opens, found once by watching the run tree's
// folders, each read whole once, as plain reads from the same cache.
void BM_LevelSwitchFiles(benchmark::State& state)
{
    DemoPlay play(true);
    play.Start();
    if (!play.ReachLanding()) {
        state.SkipWithError("the demo did not reach its landing");
        return;
    }
    const std::vector<std::string> files = OpenedFiles(play.Root() + "/Datas", [&] { play.GoTo("Room", "Study"); });
    if (files.empty()) {
        state.SkipWithError("the switch opened no file of the run tree");
        return;
    }
    std::vector<char> buffer(1 << 16);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const std::string& file : files) {
            std::FILE* stream = std::fopen(file.c_str(), "rb");
            if (!stream)
                continue;
            for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0;)
                bytes += n;
            std::fclose(stream);
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["files"] = double(files.size());
    state.counters["bytes"] = double(bytes);
}

} // namespace

BENCHMARK(BM_DemoFrame)
    ->ArgsProduct({{StudyFrame, PierFrame, InventoryFrame}, {1, 0}})
    ->ArgNames({"frame", "hardware"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp)->Arg(1)->Arg(0)->ArgName("hardware")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSwitch)->Arg(1)->Arg(0)->ArgName("hardware")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSwitchFiles)->Unit(benchmark::kMillisecond);
