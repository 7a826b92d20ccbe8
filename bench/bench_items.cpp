// Item records dispatched by class name, from a loose file and from an archive member, against
// the same reads through the file manager alone; items made and deleted through the item
// registry; the click zones of a panorama scene missing the mouse, against their geometry
// alone; and one frame of the panorama's camera with its effects running.

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "bfpack/BigFileWriter.h"
#include "core/Core.h"
#include "core/Item.h"
#include "foundation/Matrix3.h"
#include "geometry/TriangleTests.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "levelpack/LevelWriter.h"

#include <benchmark/benchmark.h>

#include "display/input/Input.h"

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

// A core with no data, the panorama camera of a 640 by 480 screen looking along +z, and 64
// zones of the scene off to the right of the view, so that the line of sight misses them all.
class ZoneScene {
public:
    static constexpr int ZoneCount = 64;

    ZoneScene()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fendral-bench-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        CCore::SetInstance(new BenchCore(m_folder, true));
        CCamera& camera = CWarpItem::GetCamera();
        camera.SetScreenCenter(320.0f, 240.0f);
        camera.SetProjection(76.0f * 3.1415927f / 180.0f, 640, 480, 640, 480);
        camera.SetNear(1.5f);
        camera.SetFar(100000.0f);
        m_warp = std::make_unique<CWarpItem>();
        m_corners.resize(ZoneCount);
        for (int i = 0; i < ZoneCount; ++i) {
            const float x = 3000.0f + 100.0f * float(i);
            m_corners[std::size_t(i)] = {C3DVector{x, -50, 5000}, C3DVector{x + 80, -50, 5000},
                                         C3DVector{x + 80, 50, 5000}, C3DVector{x, 50, 5000}};
            auto zone = std::make_unique<CZoneItem>();
            zone->SetWarp(m_warp.get());
            zone->Create(("Zone" + std::to_string(i)).c_str(), &m_corners[std::size_t(i)], &m_texts, false);
            // Zones take their scene's script; a missed zone only compares the hover key.
            zone->SetScriptItem(1);
            m_zones.push_back(std::move(zone));
        }
    }
    ~ZoneScene()
    {
        m_zones.clear();
        m_warp.reset();
        CCore::SetInstance(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    std::vector<std::unique_ptr<CZoneItem>>& Zones() { return m_zones; }
    const std::vector<std::array<C3DVector, 4>>& Corners() const { return m_corners; }

private:
    std::string m_folder;
    std::unique_ptr<CWarpItem> m_warp;
    std::vector<std::array<C3DVector, 4>> m_corners;
    std::array<std::string, 5> m_texts{"Decor", "Scene", "View", "", ""};
    std::vector<std::unique_ptr<CZoneItem>> m_zones;
};

void BM_ZoneUpdates(benchmark::State& state)
{
    ZoneScene scene;
    g_mouse.x = 320;
    g_mouse.y = 240;
    CCore::GetInstance()->SetOverKey("ZCNDoor");
    std::int32_t now = 0;
    for (auto _ : state) {
        now += 16;
        for (auto& zone : scene.Zones())
            zone->UpdateTime(now);
    }
    if (!CCore::GetInstance()->GetNewOverKey().empty())
        state.SkipWithError("a zone was hit");
    state.SetItemsProcessed(state.iterations() * ZoneScene::ZoneCount);
}

// The geometry the zones' hit tests need: one line of sight and two triangles a zone.
void BM_ZoneGeometryYardstick(benchmark::State& state)
{
    ZoneScene scene;
    CCamera& camera = CWarpItem::GetCamera();
    const C3DVector origin{0, 0, 0};
    for (auto _ : state) {
        const C3DVector local = camera.Unproject(C3DVector{320, 240, 0.0001f});
        C3DVector sight;
        CMatrix3(camera.GetTransform().GetRotation(CTransform::Root)).TransformVector(sight, local);
        std::uint32_t hits = 0;
        for (const auto& p : scene.Corners()) {
            hits |= IntersectRayTriangle(origin, sight, p[0], p[1], p[2], 3).flags;
            hits |= IntersectRayTriangle(origin, sight, p[2], p[3], p[0], 3).flags;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * ZoneScene::ZoneCount);
}

// One panorama frame with the mouse at an edge, a shake, a roll and a smooth view running.
void BM_WarpCameraFrame(benchmark::State& state)
{
    ZoneScene scene;
    CWarpItem warp;
    const float whole[4] = {0, 1, 0, 1};
    const float dead[4] = {0.1f, 0.9f, 0.1f, 0.9f};
    CWarpItem::SetCameraScreen(whole);
    CWarpItem::SetCameraDeadScreen(dead);
    CWarpItem::StartShake(0.05f, 300.0f);
    CWarpItem::StartRool(0.02f, 500.0f);
    CViewDescription view;
    view.rotation = CQuaternion(CMatrix3(C3DVector{0, 1, 0}, 1.0f));
    g_mouse.x = 0;
    g_mouse.y = 240;
    std::int32_t now = 0;
    for (auto _ : state) {
        if (!warp.IsSmoothViewRunning())
            warp.CenterCameraOn(view, true);
        now += 16;
        warp.UpdateTime(now);
    }
    CWarpItem::StopShake();
    CWarpItem::StopRool();
    benchmark::DoNotOptimize(CWarpItem::GetTargetView().GetRotation(CTransform::Root));
}

BENCHMARK(BM_DispatchLooseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardstickLooseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchArchiveMember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardstickArchiveMember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoneUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoneGeometryYardstick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WarpCameraFrame)->Unit(benchmark::kMicrosecond);

} // namespace
