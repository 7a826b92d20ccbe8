// Reading a level file: CLevel::Load of 20 decors of 10 scenes of 30 item records each, from
// a loose file and from a compressed archive member, beside reading the same member through
// the file manager in 64 KiB pieces. The scenes name a script, which each scene runs as it is
// made, or none, which leaves the reading alone. Each decor reads the 3D data the fixture
// holds, as a game's decors read theirs.

#include "core/LevelFileFolder.h"

#include "core/world/Level.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> BigLevel(bool scripted = true)
{
    LevelPack::Level level{"Manor", {}};
    for (int d = 0; d < 20; ++d) {
        LevelPack::Decor decor{"Decor" + std::to_string(d), {}, {{"wind.wav"}}, "Hall"};
        for (int s = 0; s < 10; ++s) {
            LevelPack::Scene scene{
                CScene::TypeWarp, "Warp_" + std::to_string(s), scripted ? "Scp\\Room.scp" : "", 1.0f, {},
                {{"birds.wav"}}};
            for (int i = 0; i < 30; ++i)
                scene.items.push_back(FileFake("Item" + std::to_string(i), ItemZone, false, {1, 2, 3}));
            decor.scenes.push_back(std::move(scene));
        }
        level.decors.push_back(std::move(decor));
    }
    return LevelPack::WriteLevel(level);
}

// Argument 0: the scenes run their scripts (1) or have none (0).
void LoadLevel(benchmark::State& state, Storage storage)
{
    LevelFileFolder folder;
    const std::vector<std::uint8_t> bytes = BigLevel(state.range(0) != 0);
    folder.Put(bytes, storage);
    for (auto _ : state) {
        std::string name;
        std::unique_ptr<CLevel> level;
        if (!CLevel::Load("Lvl\\level.lvl", name, level)) {
            state.SkipWithError("the level does not load");
            break;
        }
        benchmark::DoNotOptimize(level.get());
        // Deleting the level is not part of the load, nor are the fake items' notes, which
        // would otherwise pile up in the heap between the levels.
        state.PauseTiming();
        level.reset();
        g_calls.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_LoadLevelLooseFile(benchmark::State& state) { LoadLevel(state, Storage::LooseFile); }
BENCHMARK(BM_LoadLevelLooseFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_LoadLevelArchiveMember(benchmark::State& state) { LoadLevel(state, Storage::ArchiveMember); }
BENCHMARK(BM_LoadLevelArchiveMember)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The yardstick: the member's bytes alone, as the file manager hands them out.
void BM_ReadArchiveMember64KiB(benchmark::State& state)
{
    LevelFileFolder folder;
    const std::vector<std::uint8_t> bytes = BigLevel();
    folder.Put(bytes, Storage::ArchiveMember);
    std::vector<std::uint8_t> piece(64 * 1024);
    CFileManager& files = folder.Files();
    for (auto _ : state) {
        std::uint32_t id = 0;
        if (!files.Open(id, "Lvl\\level.lvl", "rb")) {
            state.SkipWithError("the member does not open");
            break;
        }
        while (files.Read(id, piece.data(), static_cast<std::int32_t>(piece.size())) > 0)
            benchmark::DoNotOptimize(piece.data());
        files.Close(id);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadArchiveMember64KiB)->Unit(benchmark::kMillisecond);

// A level switch served from the core's queue, [load level B, select B, destroy A], both
// levels of BigLevel's size in one compressed archive. Yardstick: BM_LoadLevelArchiveMember,
// the load of B alone.
void BM_SwitchLevelFromQueue(benchmark::State& state)
{
    LevelFileFolder folder;
    CBigFileWriter archive;
    for (const char* name : {"A", "B"}) {
        std::vector<std::uint8_t> bytes = BigLevel();
        // The level's name is the file's first text, four bytes of length and then "Manor":
        // its last letter tells the two apart ("ManoA", "ManoB").
        bytes[8] = static_cast<std::uint8_t>(name[0]);
        archive.AddFile(std::string("Lvl\\") + name + ".lvl", bytes, CBigFileWriter::Storage::Compressed);
    }
    archive.AddFile("Scp\\Room.scp", SceneRecordingScript("ROOM"), CBigFileWriter::Storage::Compressed);
    archive.AddFile("db\\Hall.db", DescribedDbFile(""), CBigFileWriter::Storage::Compressed);
    folder.itemCore->developerMode = false;
    CFileManager& files = folder.Files();
    files.Reset();
    files.SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
    folder.root.Write("Datas/cd1/cmn_cmn.bf", "");
    archive.Save(folder.root.Path() + "/Datas/cd1/cmn_cmn.bf");
    folder.Store("INS\\Install.ins", "AddBigFile(\"cmn_cmn.bf\",0,1)\n"
                                     "AddFile(\"Lvl\\A.lvl\",0,1)\n"
                                     "AddFile(\"Lvl\\B.lvl\",0,1)\n"
                                     "AddFile(\"Scp\\Room.scp\",0,1)\n"
                                     "AddFile(\"db\\Hall.db\",0,1)\n");
    files.LoadManifest("INS\\Install.ins");
    CCore& core = *folder.itemCore;
    for (auto _ : state) {
        state.PauseTiming();
        core.PostDestroyAllLevel();
        core.PostLoadLevel("Lvl\\A.lvl");
        core.PostSetCurLevel("ManoA", "Decor0", "Warp_0", "");
        core.ServeCommands();
        g_calls.clear();
        state.ResumeTiming();
        core.PostLoadLevel("Lvl\\B.lvl");
        core.PostSetCurLevel("ManoB", "Decor0", "Warp_0", "");
        core.PostDestroyLevel("ManoA");
        core.ServeCommands();
        if (!core.IsLevelCurrent() || core.GetLevels().size() != 1) {
            state.SkipWithError("the switch did not happen");
            break;
        }
    }
}
BENCHMARK(BM_SwitchLevelFromQueue)->Unit(benchmark::kMillisecond);

} // namespace
