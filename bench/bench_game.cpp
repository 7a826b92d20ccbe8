// The game's own work in a frame, over the game started at 1024 by 768 in x8r8g8b8 with
// software rendering on the headless display: the hooks at the start of a frame and while a
// video plays, and the music manager's update with two pieces crossing over.

#include "game/GameFolder.h"

#include "apcenc/VorbisWriter.h"
#include "game/MusicManager.h"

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
        for (const char* name : {"snd\\a.ogg", "snd\\b.ogg"})
            m_folder.Store(name, TonePiece(10));
        m_ready = m_folder.StartGame() && m_folder.game->GetScreenWidth() == 1024;
    }

    static BenchGame& Get()
    {
        static BenchGame made;
        return made;
    }
    bool Ready() const { return m_ready; }
    TestGame& Game() { return *m_folder.game; }

private:
    GameFolder m_folder;
    bool m_ready = false;
};

void BM_GameFrameWork(benchmark::State& state)
{
    BenchGame& bench = BenchGame::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the game did not start");
        return;
    }
    TestGame& game = bench.Game();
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

BENCHMARK(BM_GameFrameWork)->Unit(benchmark::kNanosecond);
