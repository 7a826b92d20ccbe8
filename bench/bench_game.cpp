// The game's own work in a frame, over the game started at 1024 by 768 in x8r8g8b8 on the
// headless display's software device, the core drawing through Direct3D: the end of a frame
// with both filters and the version line beside what they stand for (two whole-screen
// rectangles and one line of text), and the hooks at the start of a frame and while a video
// plays with the music manager's update, two pieces crossing over.

#include "game/GameFolder.h"

#include "apcenc/VorbisWriter.h"
#include "display/device/Display.h"
#include "display/surface/ClipRect.h"
#include "display/surface/Surface.h"
#include "display/surface/SurfaceDraw.h"
#include "game/MusicManager.h"
#include "platform/d3d9/SoftDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Seconds of a mono tone as an Ogg Vorbis file.
std::string TonePiece(int seconds)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds) * GameFolder::SoundRate);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(8000.0 * std::sin(0.03 * static_cast<double>(i)));
    const std::vector<std::uint8_t> file = EncodeVorbis(samples, 1, GameFolder::SoundRate);
    return std::string(file.begin(), file.end());
}

// The game started once for the program.
class BenchGame {
public:
    BenchGame()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder.Set("bUse32BitsScreen", "1");
        m_folder.Set("bScreenResolution", "2");
        m_folder.Set("bUseHardware", "1");
        for (const char* name : {"snd\\a.ogg", "snd\\b.ogg"})
            m_folder.Store(name, TonePiece(10));
        m_ready =
            m_folder.StartGame() && m_folder.game->GetScreenWidth() == 1024 && m_folder.game->IsHardwareRendering();
        if (m_ready)
            static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(1);
    }

    // The game, or null after the benchmark is told that it did not start.
    static TestGame* Get(benchmark::State& state)
    {
        static BenchGame made;
        if (made.m_ready)
            return made.m_folder.game;
        state.SkipWithError("the game did not start");
        return nullptr;
    }

private:
    GameFolder m_folder;
    bool m_ready = false;
};

constexpr std::uint32_t FilterColour = 0x80402010;

// The argument's bits: 1 the colour filter, 2 the fade filter, 4 the version line.
void BM_EndOfFrameWithFilters(benchmark::State& state)
{
    TestGame* started = BenchGame::Get(state);
    if (!started)
        return;
    TestGame& game = *started;
    game.SetColorFilterColor(CColor(FilterColour));
    game.SetFadeFilterColor(CColor(FilterColour));
    game.SetColorFilterOn((state.range(0) & 1) != 0);
    game.SetFadeFilterOn((state.range(0) & 2) != 0);
    game.SetGameVersion(1, 0, 12);
    CGame::SetVersionDisplay((state.range(0) & 4) != 0);
    for (auto _ : state) {
        CDisplay::BeginScene();
        // The game's own hook, without the test subclass's note.
        game.CGame::OnEndFrame(true);
        CDisplay::EndScene();
    }
    game.SetColorFilterOn(false);
    game.SetFadeFilterOn(false);
    CGame::SetVersionDisplay(false);
    state.SetItemsProcessed(state.iterations());
}

void BM_EndOfFrameYardstick(benchmark::State& state)
{
    TestGame* started = BenchGame::Get(state);
    if (!started)
        return;
    TestGame& game = *started;
    const CClipRect screen(0, 0, 1024, 768);
    const std::string line = game.GetVersionLine();
    for (auto _ : state) {
        CDisplay::BeginScene();
        game.DrawRect(nullptr, screen, FilterColour);
        game.DrawRect(nullptr, screen, FilterColour);
        Tarnwel::CSurface* surface = game.GetScreenSurface();
        Tarnwel::CSurfaceLocks locks;
        locks.Lock(surface, Tarnwel::SurfaceLockWrite | Tarnwel::SurfaceLockViewport);
        SurfaceDrawText(*surface, POINT{0, 768 - 15}, line.c_str(), CColor(0xFF808080));
        locks.Release();
        CDisplay::EndScene();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GameFrameWork(benchmark::State& state)
{
    TestGame* started = BenchGame::Get(state);
    if (!started)
        return;
    TestGame& game = *started;
    CMusicManager& music = *game.GetMusicManager();
    // The second piece fades in while the first fades out.
    music.Playmusic("snd\\a.ogg", 100);
    music.Playmusic("snd\\b.ogg", 100);
    if (game.GetSoundBank()->GetFades().size() != 2) {
        state.SkipWithError("the two pieces do not fade");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        g_mouse.buttons = (++step & 8) ? MouseButtonLeft : 0;
        game.OnBeginFrame();
        benchmark::DoNotOptimize(game.IsVideoSkipRequested("intro.avi", true));
        music.Update();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_EndOfFrameWithFilters)->Arg(7)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EndOfFrameYardstick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameWork)->Unit(benchmark::kNanosecond);
