// Item records dispatched by class name, from a loose file and from an archive member, against
// the same reads through the file manager alone; and items made and deleted through the
// item registry.

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "bfpack/BigFileWriter.h"
#include "core/Core.h"
#include "core/Item.h"
#include "levelpack/LevelWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

constexpr int RecordCount = 10000;
constexpr std::uint32_t ClassRecordSize = 16;

// A core over a temporary data folder: the file in developer mode, or an archive member
// listed by a manifest.
class BenchCore : public CCore {
public:
    BenchCore(const std::string& folder, bool developer) : CCore(folder + "/"), m_developer(developer) {}
    bool IsDeveloperMode() const override { return m_developer; }

private:
    bool m_developer;
};

bool LoadRecord(std::uint32_t fileId, void** loadRecord)
{
    std::uint8_t bytes[ClassRecordSize];
    if (CCore::GetInstance()->GetFileManager().Read(fileId, bytes, ClassRecordSize) != ClassRecordSize)
        return false;
    *loadRecord = nullptr;
    benchmark::DoNotOptimize(ByteReader(bytes, sizeof bytes).U32());
    return true;
}

CItem* CreateRecord(void*, CScene*) { return nullptr; }
void DestroyRecord(void*, CScene*) {}

std::vector<std::uint8_t> LevelBytes()
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    const std::vector<std::uint8_t> classRecord(ClassRecordSize, 0x5A);
    for (int i = 0; i < RecordCount; ++i)
        LevelPack::WriteItemRecord(out, "Zone" + std::to_string(i), "CBenchItem", classRecord);
    return bytes;
}

class Level {
public:
    explicit Level(bool archive)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fendral-bench-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        const std::vector<std::uint8_t> bytes = LevelBytes();
        const std::string data = m_folder + "/Datas/";
        std::filesystem::create_directories(data + "CMN/CMN/INS");
        std::filesystem::create_directories(data + "cd1");
        if (archive) {
            CBigFileWriter writer;
            writer.AddFile("level.bin", bytes, CBigFileWriter::Storage::Compressed);
            writer.Save(data + "cd1/cmn_cmn.bf");
            std::ofstream(data + "CMN/CMN/INS/Install.ins") << "AddBigFile(\"cmn_cmn.bf\",0,1)\n"
                                                               "AddFile(\"level.bin\",0,1)\n";
        } else {
            std::ofstream(data + "CMN/CMN/level.bin", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        auto* core = new BenchCore(m_folder, !archive);
        CCore::SetInstance(core);
        CFileManager& files = core->GetFileManager();
        files.SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
        files.SetDataPath(data.c_str());
        files.LoadManifest(archive ? "INS\\Install.ins" : nullptr);
        if (!CItem::FindLoader("CBenchItem"))
            CItem::AddLoader("CBenchItem", LoadRecord, CreateRecord, DestroyRecord, 0);
    }
    ~Level()
    {
        CCore::SetInstance(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    CFileManager& Files() { return CCore::GetInstance()->GetFileManager(); }

private:
    std::string m_folder;
};

void Dispatch(benchmark::State& state, bool archive)
{
    Level level(archive);
    for (auto _ : state) {
        std::uint32_t id = 0;
        level.Files().Open(id, "level.bin", "rb");
        int loaded = 0;
        for (int i = 0; i < RecordCount; ++i) {
            CItemRecord record;
            loaded += CItem::Create(id, &record);
        }
        level.Files().Close(id);
        if (loaded != RecordCount)
            state.SkipWithError("a record did not load");
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

// The same reads, in the same sizes and order: two texts (length, then bytes), the record
// size and the class record.
void Yardstick(benchmark::State& state, bool archive)
{
    Level level(archive);
    for (auto _ : state) {
        std::uint32_t id = 0;
        level.Files().Open(id, "level.bin", "rb");
        CFileManager& files = level.Files();
        for (int i = 0; i < RecordCount; ++i) {
            std::uint8_t buffer[64];
            for (int text = 0; text < 2; ++text) {
                files.Read(id, buffer, 4);
                files.Read(id, buffer, std::int32_t(ByteReader(buffer, 4).U32()));
            }
            files.Read(id, buffer, 4);
            files.Read(id, buffer, ClassRecordSize);
            benchmark::DoNotOptimize(buffer);
        }
        files.Close(id);
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

void BM_DispatchLooseFile(benchmark::State& state) { Dispatch(state, false); }
void BM_DispatchArchiveMember(benchmark::State& state) { Dispatch(state, true); }
void BM_YardstickLooseFile(benchmark::State& state) { Yardstick(state, false); }
void BM_YardstickArchiveMember(benchmark::State& state) { Yardstick(state, true); }

// Made and deleted at a spread of addresses, as items of a scene are.
void BM_RegisterItems(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<CItem>> items;
        items.reserve(RecordCount);
        for (int i = 0; i < RecordCount; ++i)
            items.push_back(std::make_unique<CItem>(ItemZone));
        items.clear();
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

BENCHMARK(BM_DispatchLooseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardstickLooseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchArchiveMember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardstickArchiveMember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterItems)->Unit(benchmark::kMillisecond);

} // namespace
