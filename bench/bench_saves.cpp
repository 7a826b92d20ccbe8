// Saved games over the headless display at 1024 by 768: SaveGame of 1,000 marked variables
// (numbers, texts and flags) with a 256 by 192 thumbnail into a profile folder, and its
// RestoreGame, beside the same bytes written whole with one fwrite, flushed to the disc and
// renamed into place, and read whole with one fread; UpdateGameSav from the back buffer.

#include "core/SaveFolder.h"

#include "display/surface/DirectDrawSurface.h"
#include "platform/win32/ReplaceFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int VariableCount = 1000;

// One core for the whole program: the display can be made once a process.
class BenchSaves {
public:
    BenchSaves()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder = std::make_unique<SaveFolder>(SaveKeys{{"bScreenResolution", "2"}, {"LOG", "0"}});
        m_ready = m_folder->created && Mark();
    }
    bool Ready() const { return m_ready; }
    SaveFolder& Folder() { return *m_folder; }
    CSaveManager& Saves() { return *m_folder->saves; }
    std::string SavePath() const { return m_folder->root.Path() + "/Users/Player/Save.001"; }

    static BenchSaves& Get()
    {
        static BenchSaves saves;
        return saves;
    }

private:
    // A third of the variables each a number, a text and a flag.
    bool Mark()
    {
        if (!m_folder->Run("for i = 1, 1000 do\n"
                           "  setglobal('Number' .. i, i / 7) setglobal('Text' .. i, 'texte numero ' .. i)\n"
                           "  setglobal('Flag' .. i, mod(i, 2))\n"
                           "end"))
            return false;
        for (int i = 1; i <= VariableCount; ++i) {
            const std::string index = std::to_string(i);
            const int kind = i % 3;
            const std::string name = (kind == 0 ? "Number" : kind == 1 ? "Text" : "Flag") + index;
            m_folder->saves->AddVariableSav(name.c_str(), kind + 1);
        }
        Tarnwel::CDirectDrawSurface::Clear(m_folder->core->GetBackBuffer(), CColor(0xFF336699));
        m_folder->saves->UpdateGameSav();
        return m_folder->saves->SaveGame(1, "Partie", 0);
    }

    std::unique_ptr<SaveFolder> m_folder;
    bool m_ready = false;
};

std::string ReadWhole(const std::string& path)
{
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    std::fseek(file, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

void BM_SaveGame(benchmark::State& state)
{
    BenchSaves& saves = BenchSaves::Get();
    if (!saves.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(saves.Saves().SaveGame(1, "Partie", 0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(ReadWhole(saves.SavePath()).size()));
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond);

void BM_SaveYardstick(benchmark::State& state)
{
    BenchSaves& saves = BenchSaves::Get();
    if (!saves.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    const std::string bytes = ReadWhole(saves.SavePath());
    const std::string path = saves.SavePath() + ".copy";
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteFileReplacing(path, [&bytes](std::FILE* file) {
            return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        }));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_SaveYardstick)->Unit(benchmark::kMicrosecond);

void BM_RestoreGame(benchmark::State& state)
{
    BenchSaves& saves = BenchSaves::Get();
    if (!saves.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    saves.Saves().UpdateTextSav("Player");
    for (auto _ : state)
        benchmark::DoNotOptimize(saves.Saves().RestoreGame(1, 0));
}
BENCHMARK(BM_RestoreGame)->Unit(benchmark::kMicrosecond);

void BM_RestoreYardstick(benchmark::State& state)
{
    BenchSaves& saves = BenchSaves::Get();
    if (!saves.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWhole(saves.SavePath()));
}
BENCHMARK(BM_RestoreYardstick)->Unit(benchmark::kMicrosecond);

void BM_UpdateGameSav(benchmark::State& state)
{
    BenchSaves& saves = BenchSaves::Get();
    if (!saves.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(saves.Saves().UpdateGameSav());
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(BM_UpdateGameSav)->Unit(benchmark::kMicrosecond);

} // namespace
