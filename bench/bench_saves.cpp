// Saved games over the headless display at 1024 by 768: SaveGame of 1,000 marked variables
// (numbers, texts and flags) with a 256 by 192 thumbnail into a profile folder, and its
// RestoreGame, beside the same bytes written whole with one fwrite, flushed to the disc and
// renamed into place, and read whole with one fread; UpdateGameSav from the back buffer. The
// game's manager's SaveGame and RestoreGame of the same variables with a full inventory, eight
// tool pages, 100 told keys and 50 journal entries, beside the engine's of the same variables
// and the game's block bytes as one more entry of one write and one read. And
// the save arrays: the demo global script's SaveGlobalArray of a table of 1,000 numbers and
// strings in ten subtables through the six primitives, and its LoadGlobalArray, beside the
// same fields written and read with SaveStream from C++.

#include "BenchGameCore.h"
#include "core/SaveFolder.h"

#include "core/save/SaveStream.h"
#include "game/GameDialogManager.h"
#include "game/GameSaveManager.h"
#include "game/inventory/Inventory.h"
#include "game/state/JournalEntry.h"
#include "platform/win32/Time.h"
#include "display/surface/DirectDrawSurface.h"
#include "platform/win32/ReplaceFile.h"
#include "scriptapi/ScriptFunction.h"

#include <lua.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int VariableCount = 1000;

// The saved-game folder of the core's tests (its test save manager, profile "Player" and
// global script) with the game installed as the core: the game's saves keep their blocks'
// state on it.
class GameSaveFolder : public CoreFolder {
public:
    explicit GameSaveFolder(const SaveKeys& keys)
    {
        CScriptManager::SetApi(SaveApi);
        Set("bUse32BitsScreen", "1");
        for (const auto& [key, value] : keys)
            Set(key, value);
        root.Write("Datas/CMN/CMN/Scp/Global.scp", SaveGlobalScript);
        std::filesystem::create_directories(root.Path() + "/Users/Player");
        game = new BenchGameCore(ProgramFolder());
        CCore::SetInstance(game);
        CCoreCreateInfo info = MakeInfo();
        saves = new TestSaveManager;
        info.saveManager = saves;
        created = game->Create(&info);
        saves->UpdateTextSav("Player");
    }
    ~GameSaveFolder() { CScriptManager::SetApi({}); }

    CScriptManager& Scripts() { return game->GetScriptManager(); }
    bool Run(const std::string& text) { return Scripts().ExecuteString(text.c_str()) == 0; }

    BenchGameCore* game = nullptr;
    TestSaveManager* saves = nullptr;
    bool created = false;
};

// One core for the whole program: the display can be made once a process.
class BenchSaves {
public:
    BenchSaves()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder = std::make_unique<GameSaveFolder>(SaveKeys{{"bScreenResolution", "2"}, {"LOG", "0"}});
        m_ready = m_folder->created && Mark();
    }
    bool Ready() const { return m_ready; }
    GameSaveFolder& Folder() { return *m_folder; }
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
        Tarnwel::CDirectDrawSurface::Clear(m_folder->game->GetBackBuffer(), CColor(0xFF336699));
        m_folder->saves->UpdateGameSav();
        return m_folder->saves->SaveGame(1, "Partie", 0);
    }

    std::unique_ptr<GameSaveFolder> m_folder;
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

//-- The game's save manager

// The marked variables of BenchSaves on the game's manager, a game's values in every block,
// and the same entries with the game's block bytes as one entry of the engine's manager.
class BenchGameSaves {
public:
    BenchGameSaves()
    {
        BenchSaves& engine = BenchSaves::Get();
        if (!engine.Ready())
            return;
        engine.Folder().game->SetDialogManager(new CGameDialogManager);
        auto* dialogs = static_cast<CGameDialogManager*>(engine.Folder().game->GetDialogManager());
        for (int i = 1; i <= VariableCount; ++i) {
            const int kind = i % 3;
            const std::string name = (kind == 0 ? "Number" : kind == 1 ? "Text" : "Flag") + std::to_string(i);
            m_saves.AddVariableSav(name.c_str(), kind + 1);
        }
        Fill(*dialogs);
        m_saves.CreateSurfaces(engine.Saves().GetThumbnailWidth(), engine.Saves().GetThumbnailHeight());
        m_saves.UpdateGameSav();
        m_saves.UpdateTextSav("Player");
        m_ready = m_saves.SaveGame(2, "Partie", 0) && m_saves.SaveGame(3, "Partie", 0);
        m_blocks = Blocks();
    }
    bool Ready() const { return m_ready; }
    CGameSaveManager& Saves() { return m_saves; }
    // What the game's manager writes after the engine's entries, but its two type bytes.
    const std::string& BlockBytes() const { return m_blocks; }

    static BenchGameSaves& Get()
    {
        static BenchGameSaves saves;
        return saves;
    }

private:
    static void Fill(CGameDialogManager& dialogs)
    {
        CInventory::InitTools();
        const std::uint32_t now = timeGetTime();
        for (int tab = 0; tab < CInventory::TabCount; ++tab)
            for (int column = 0; column < CInventory::ColumnCount; ++column)
                for (int row = 0; row < CInventory::RowCount; ++row)
                    CInventory::GetTab(tab)[{column, row}] =
                        CSlotEntry{"Objet" + std::to_string(tab * 21 + column * 3 + row), -1, now, true};
        for (int page = 0; page < CInventory::ToolPageCount; ++page)
            for (int column = 0; column < 3; ++column)
                CInventory::GetPageEntries()[page][{0, column}] = CSlotEntry{"Outil", -1, now, false};
        for (int key = 0; key < 100; ++key)
            dialogs.SetRetortTold("Personnage_Q_Question" + std::to_string(key));
        ResetJournalEntries();
        for (int entry = 0; entry < 50; ++entry)
            AppendJournalEntry({CJournalEntry::Movie, entry, "spr\\image.spr", "avi\\film.avi"});
    }
    static std::string Blocks()
    {
        std::FILE* file = std::tmpfile();
        if (!file)
            return {};
        CGameSaveManager::WriteJournal(file);
        CGameSaveManager::WriteInventoryBlock(file);
        std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
        std::rewind(file);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
        return bytes.size() > 2 ? bytes.substr(2) : bytes;
    }

    CGameSaveManager m_saves;
    std::string m_blocks;
    bool m_ready = false;
};

void BM_GameSaveGame(benchmark::State& state)
{
    BenchGameSaves& saves = BenchGameSaves::Get();
    if (!saves.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    // Listed first, as the save screen lists them: a slot the listing does not hold would be
    // saved under the first free number, a new file at every call.
    saves.Saves().UpdateTextSav("Player");
    for (auto _ : state)
        benchmark::DoNotOptimize(saves.Saves().SaveGame(2, "Partie", 0));
}
BENCHMARK(BM_GameSaveGame)->Unit(benchmark::kMicrosecond);

// The engine's SaveGame of the same variables, the game's blocks as one more entry.
void BM_GameSaveYardstick(benchmark::State& state)
{
    BenchGameSaves& game = BenchGameSaves::Get();
    if (!game.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    TestSaveManager& engine = *BenchSaves::Get().Folder().saves;
    engine.block = game.BlockBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.SaveGame(4, "Partie", 0));
    engine.block.clear();
}
BENCHMARK(BM_GameSaveYardstick)->Unit(benchmark::kMicrosecond);

void BM_GameRestoreGame(benchmark::State& state)
{
    BenchGameSaves& saves = BenchGameSaves::Get();
    if (!saves.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    saves.Saves().UpdateTextSav("Player");
    for (auto _ : state)
        benchmark::DoNotOptimize(saves.Saves().RestoreGame(2, 0));
}
BENCHMARK(BM_GameRestoreGame)->Unit(benchmark::kMicrosecond);

void BM_GameRestoreYardstick(benchmark::State& state)
{
    BenchGameSaves& game = BenchGameSaves::Get();
    if (!game.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    TestSaveManager& engine = *BenchSaves::Get().Folder().saves;
    engine.block = game.BlockBytes();
    const bool saved = engine.SaveGame(4, "Partie", 0);
    engine.block.clear();
    engine.UpdateTextSav("Player");
    if (!saved || engine.GetCatalogueSize() < 5) {
        state.SkipWithError("no engine save");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.RestoreGame(4, 0));
}
BENCHMARK(BM_GameRestoreYardstick)->Unit(benchmark::kMicrosecond);

//-- The save arrays

constexpr int SubTables = 10;
constexpr int PerSubTable = 100;

int OpenBinding(lua_State* state)
{
    tolua_ScriptFunction_open(state);
    return 0;
}

std::string DemoGlobalScript()
{
    const std::filesystem::path source(__FILE__);
    std::ifstream in(source.parent_path() / "../data/CMN/CMN/Scp/Global.scp", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The table Big: ten subtables of fifty numbers and fifty strings under number keys, and its
// entry written once into a file that the load reads.
class BenchArrays {
public:
    BenchArrays()
    {
        BenchSaves& saves = BenchSaves::Get();
        CScriptManager& host = saves.Folder().Scripts();
        m_ready = saves.Ready() && lua_cpcall(host.GetLuaState(), OpenBinding, nullptr) == 0 &&
                  saves.Folder().Run(DemoGlobalScript()) &&
                  saves.Folder().Run("Big = {} for t = 1, 10 do local sub = {} Big[t] = sub\n"
                                     "  for i = 1, 100, 2 do sub[i] = i / 7 sub[i + 1] = 'texte numero ' .. i end\n"
                                     "end");
        m_file = std::tmpfile();
        m_ready = m_ready && m_file && host.SaveGlobalArray(m_file, "Big");
    }
    ~BenchArrays()
    {
        if (m_file)
            std::fclose(m_file);
    }
    bool Ready() const { return m_ready; }
    std::FILE* File() const { return m_file; }
    CScriptManager& Host() { return BenchSaves::Get().Folder().Scripts(); }

    static BenchArrays& Get()
    {
        static BenchArrays arrays;
        return arrays;
    }

private:
    bool m_ready = false;
    std::FILE* m_file = nullptr;
};

// The fields SaveGlobalArray writes for Big, from C++.
bool WriteBigFields(std::FILE* file)
{
    bool written = SaveStream::WriteU8(file, 's') && SaveStream::WriteText(file, "Big") &&
                   SaveStream::WriteU8(file, 't') && SaveStream::WriteU8(file, 'n') &&
                   SaveStream::WriteF32(file, SubTables);
    for (int t = 1; written && t <= SubTables; ++t) {
        written = SaveStream::WriteU8(file, 'n') && SaveStream::WriteF32(file, float(t)) &&
                  SaveStream::WriteU8(file, 't') && SaveStream::WriteU8(file, 'n') &&
                  SaveStream::WriteF32(file, PerSubTable);
        for (int i = 1; written && i <= PerSubTable; i += 2) {
            const std::string text = "texte numero " + std::to_string(i);
            written = SaveStream::WriteU8(file, 'n') && SaveStream::WriteF32(file, float(i)) &&
                      SaveStream::WriteU8(file, 'n') && SaveStream::WriteF32(file, float(i) / 7.0f) &&
                      SaveStream::WriteU8(file, 'n') && SaveStream::WriteF32(file, float(i + 1)) &&
                      SaveStream::WriteU8(file, 's') && SaveStream::WriteText(file, text);
        }
    }
    return written;
}

// Reads entries as LoadGlobalArray does, type byte first, until the end of the file.
bool ReadFields(std::FILE* file)
{
    std::uint8_t type = 0;
    std::size_t count = 0;
    std::string text;
    float number = 0;
    while (SaveStream::ReadU8(file, type)) {
        const bool read = type == 'n'   ? SaveStream::ReadF32(file, number)
                          : type == 's' ? SaveStream::ReadText(file, text)
                                        : type == 't';
        if (!read)
            return false;
        ++count;
    }
    benchmark::DoNotOptimize(count);
    return true;
}

void BM_SaveGlobalArray(benchmark::State& state)
{
    BenchArrays& arrays = BenchArrays::Get();
    if (!arrays.Ready()) {
        state.SkipWithError("no host");
        return;
    }
    for (auto _ : state) {
        std::rewind(arrays.File());
        benchmark::DoNotOptimize(arrays.Host().SaveGlobalArray(arrays.File(), "Big"));
    }
    state.SetItemsProcessed(state.iterations() * SubTables * PerSubTable);
}
BENCHMARK(BM_SaveGlobalArray)->Unit(benchmark::kMicrosecond);

void BM_SaveArrayYardstick(benchmark::State& state)
{
    BenchArrays& arrays = BenchArrays::Get();
    if (!arrays.Ready()) {
        state.SkipWithError("no host");
        return;
    }
    for (auto _ : state) {
        std::rewind(arrays.File());
        benchmark::DoNotOptimize(WriteBigFields(arrays.File()));
    }
    state.SetItemsProcessed(state.iterations() * SubTables * PerSubTable);
}
BENCHMARK(BM_SaveArrayYardstick)->Unit(benchmark::kMicrosecond);

void BM_LoadGlobalArray(benchmark::State& state)
{
    BenchArrays& arrays = BenchArrays::Get();
    if (!arrays.Ready()) {
        state.SkipWithError("no host");
        return;
    }
    std::rewind(arrays.File());
    arrays.Host().SaveGlobalArray(arrays.File(), "Big");
    std::fflush(arrays.File());
    for (auto _ : state) {
        std::rewind(arrays.File());
        benchmark::DoNotOptimize(arrays.Host().LoadGlobalArray(arrays.File()));
    }
    state.SetItemsProcessed(state.iterations() * SubTables * PerSubTable);
}
BENCHMARK(BM_LoadGlobalArray)->Unit(benchmark::kMicrosecond);

void BM_LoadArrayYardstick(benchmark::State& state)
{
    BenchArrays& arrays = BenchArrays::Get();
    if (!arrays.Ready()) {
        state.SkipWithError("no host");
        return;
    }
    std::rewind(arrays.File());
    arrays.Host().SaveGlobalArray(arrays.File(), "Big");
    std::fflush(arrays.File());
    for (auto _ : state) {
        std::rewind(arrays.File());
        benchmark::DoNotOptimize(ReadFields(arrays.File()));
    }
    state.SetItemsProcessed(state.iterations() * SubTables * PerSubTable);
}
BENCHMARK(BM_LoadArrayYardstick)->Unit(benchmark::kMicrosecond);

} // namespace
