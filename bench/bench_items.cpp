// Item records dispatched by class name, from a loose file and from an archive member read
// whole, against the same reads field by field through the file manager alone; items made and
// deleted through the item registry; the click zones of a panorama scene missing the mouse,
// against their geometry alone; one frame of the panorama's camera with its effects running; a
// sprite world's frames drawn into the panorama's software faces, against the sprite library
// drawing images of the same size into memory; the hit test of a sprite-world character under
// the mouse; a fixed view's frame pick over a room of 5,000 triangles with the mouse moving,
// against C3DModel::RayCast of the same segments alone; and the fixed view's LoadScene of that
// room from a compressed archive member, against LoadDbScene of the same member alone; the
// per-frame update of ten walking 3D characters with their automata over a floor with two
// trigger boxes, against their automata's advance and the ground ray casts alone.

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "bfpack/BigFileWriter.h"
#include "core/Core.h"
#include "core/Item.h"
#include "display/image/ImageBuffer.h"
#include "display/sprite/Spr.h"
#include "display/sprite/SprLib.h"
#include "display/surface/PixelFormat.h"
#include "foundation/Matrix3.h"
#include "geometry/TriangleTests.h"
#include "dbpack/DbDescription.h"
#include "foundation/BFLoader.h"
#include "items/FixedView3DItem.h"
#include "items/Item3D.h"
#include "items/SpwData.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "levelpack/LevelWriter.h"
#include "platform/spr/Spr.h"
#include "sprconv/SpriteWriter.h"
#include "support/DisplayModule.h"
#include "world3d/db/DbScene.h"

#include "core/ItemFolder.h"
#include "world3d/HeroCharacter.h"

#include <benchmark/benchmark.h>

#include "display/input/Input.h"

#include <algorithm>
#include <array>
#include <cstring>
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

bool LoadRecord(ByteReader& file, void** loadRecord)
{
    ByteReader record(file.Bytes(ClassRecordSize));
    if (file.Failed())
        return false;
    *loadRecord = nullptr;
    benchmark::DoNotOptimize(record.U32());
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

// The file read whole, as the level reader reads it, and its records parsed from memory.
void Dispatch(benchmark::State& state, bool archive)
{
    Level level(archive);
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        std::uint32_t id = 0;
        level.Files().Open(id, "level.bin", "rb");
        bytes.resize(std::size_t(level.Files().GetRemainingSize(id)));
        level.Files().Read(id, bytes.data(), std::int32_t(bytes.size()));
        level.Files().Close(id);
        ByteReader file(bytes);
        int loaded = 0;
        for (int i = 0; i < RecordCount; ++i) {
            CItemRecord record;
            loaded += CItem::Create(file, &record);
        }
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

// Twenty frames of a character, 100 by 150 pixels each, spread over the front face of a
// panorama of 1024 faces, the same pictures as sprite images, and 32-bit pixels for both.
constexpr int CharacterFrames = 20;
constexpr int CharacterWidth = 100;
constexpr int CharacterHeight = 150;
constexpr int CharacterFaceSide = 1024;

// An opaque ellipse of varied colours with a half-opaque rim on a transparent box.
SprConv::Picture CharacterPicture(int frame)
{
    SprConv::Picture picture{CharacterWidth, CharacterHeight, {}};
    const float rx = CharacterWidth / 2.0f, ry = CharacterHeight / 2.0f;
    for (int y = 0; y < CharacterHeight; ++y)
        for (int x = 0; x < CharacterWidth; ++x) {
            const float dx = (float(x) + 0.5f - rx) / rx, dy = (float(y) + 0.5f - ry) / ry;
            const float d = dx * dx + dy * dy;
            const std::uint32_t rgb = std::uint32_t(x * 2 + frame) << 16 | std::uint32_t(y) << 8 | 0x40;
            picture.pixels.push_back(d < 0.85f ? 0xFF000000 | rgb : d < 1.0f ? 0x80000000 | rgb : 0);
        }
    return picture;
}

SprPoint CharacterPlace(int frame) { return {40 + 45 * frame, 200 + 150 * (frame % 4)}; }

// A core over a folder holding the sprite world, the sprite library set for 32-bit
// pixels and the file manager, and a panorama whose six software faces are all seen.
class CharacterScene {
public:
    CharacterScene()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fendral-bench-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        const std::string data = m_folder + "/Datas/";
        std::filesystem::create_directories(data + "CMN/CMN/Spw");
        std::vector<SprConv::WorldFrame> frames(CharacterFrames);
        for (int i = 0; i < CharacterFrames; ++i) {
            const SprPoint at = CharacterPlace(i);
            frames[std::size_t(i)].faces[0] = SprConv::FacePart{CharacterPicture(i), at.x, at.y};
        }
        const std::vector<std::uint8_t> world = SprConv::BuildWorld(CharacterFaceSide, frames);
        std::ofstream(data + "CMN/CMN/Spw/walk.spw", std::ios::binary)
            .write(reinterpret_cast<const char*>(world.data()), std::streamsize(world.size()));
        auto* core = new BenchCore(m_folder, true);
        CCore::SetInstance(core);
        CFileManager& files = core->GetFileManager();
        files.SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
        files.SetDataPath(data.c_str());
        files.LoadManifest(nullptr);
        Spr_Release();
        const std::array<BYTE, 8> layout = SprLayoutParameters(PF_X8R8G8B8);
        Spr_Init(SPR_INIT_CODE, layout.data(), 0);
        Spr_FileFonction(&CSpr::OpenSpriteCB, &CSpr::ReadSpriteCB, &CSpr::CloseSpriteCB, &files);
        m_warp = std::make_unique<CWarpItem>();
        for (int k = 0; k < 6; ++k) {
            m_faces[std::size_t(k)] = std::make_unique<CImageBuffer>(CharacterFaceSide, CharacterFaceSide, PF_X8R8G8B8,
                                                                     CharacterFaceSide + 32, 1);
            CWarpItem::GetFaces().SetFace(k, m_faces[std::size_t(k)].get());
        }
        for (CFaceView& view : m_warp->GetFaceViews())
            view = {0, CharacterFaceSide - 1, CharacterFaceSide - 1, 0, true};
        m_loaded = m_data.Load("Spw\\walk.spw") && m_data.SetWarp(m_warp.get());
    }
    ~CharacterScene()
    {
        m_data.Reset();
        for (int k = 0; k < 6; ++k)
            CWarpItem::GetFaces().SetFace(k, nullptr);
        m_warp.reset();
        Spr_Release();
        CCore::SetInstance(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    bool Loaded() const { return m_loaded; }
    CSpwData& Data() { return m_data; }
    // Whether the middle of the first frame's place on the front face holds a pixel.
    bool DrewFirstFrame()
    {
        CImageBuffer& face = *m_faces[0];
        face.VirtualLock(0);
        const SprPoint at = CharacterPlace(0);
        const bool drawn = face.bits != nullptr && static_cast<const std::uint32_t*>(
                                                       face.bits)[std::size_t(at.y + CharacterHeight / 2) * face.pitch +
                                                                  std::size_t(at.x + CharacterWidth / 2)] != 0;
        face.VirtualUnlock();
        return drawn;
    }

private:
    std::string m_folder;
    std::unique_ptr<CWarpItem> m_warp;
    std::array<std::unique_ptr<CImageBuffer>, 6> m_faces;
    CSpwData m_data;
    bool m_loaded = false;
};

void CharacterPixels(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * CharacterFrames * CharacterWidth * CharacterHeight);
}

void BM_SpwDataDrawSoftware(benchmark::State& state)
{
    CharacterScene scene;
    if (!scene.Loaded()) {
        state.SkipWithError("the sprite world did not load");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < CharacterFrames; ++i)
            scene.Data().Draw(i);
        benchmark::ClobberMemory();
    }
    if (!scene.DrewFirstFrame())
        state.SkipWithError("the frames did not reach the face");
    CharacterPixels(state);
}

// The character playing its twenty frames, the panorama camera of a 640 by 480 screen looking
// ahead, and the mouse on the first frame's picture.
void BM_SpwItemHitTest(benchmark::State& state)
{
    CharacterScene scene;
    CCamera& camera = CWarpItem::GetCamera();
    camera.SetScreenCenter(320.0f, 240.0f);
    camera.SetClipRect(0, 479, 639, 0);
    camera.SetProjection(76.0f * 3.1415927f / 180.0f, 640, 480, 640, 480);
    camera.SetNear(1.5f);
    camera.SetFar(100000.0f);
    camera.GetTransform().SetRotation(CTransform::Root, CQuaternion());
    SpwAnimTable anims;
    SpwAnimRecord& idle = anims["Idle"];
    idle.hasLoop = true;
    idle.loopLast = CharacterFrames - 1;
    CSpwItem character;
    if (!character.Create("walk", "Spw\\walk.spw", 66)) {
        state.SkipWithError("the sprite world did not load");
        return;
    }
    character.SetAnimations(&anims);
    character.PlayAnim("Idle", -1, true);
    // The first screen point, row by row, on the picture, then a little further inside it.
    float x = -1, y = -1;
    for (int row = 0; row < 480 && x < 0; row += 4)
        for (int column = 0; column < 640 && x < 0; column += 4)
            if (character.HitTest(float(column), float(row)))
                x = float(column + 8), y = float(row + 40);
    if (!character.HitTest(x, y)) {
        state.SkipWithError("the character is not under the mouse");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(character.HitTest(x, y));
}

// The sprite of the yardstick, served from memory; count 0 reads the rest.
std::vector<std::uint8_t> g_sprite;
std::size_t g_spriteAt = 0;
DWORD OpenSprite(const char*, void*)
{
    g_spriteAt = 0;
    return 1;
}
LONG ReadSprite(DWORD, void* buffer, LONG count, void*)
{
    const std::size_t left = g_sprite.size() - g_spriteAt;
    const std::size_t n = count == 0 ? left : std::min(std::size_t(count), left);
    std::memcpy(buffer, g_sprite.data() + g_spriteAt, n);
    g_spriteAt += n;
    return LONG(n);
}
void CloseSprite(DWORD, void*) {}

// The same pictures as the images of a sprite, drawn at the same places of 32-bit memory.
void BM_SprAffSameImagesYardstick(benchmark::State& state)
{
    std::vector<SprConv::SpriteFrame> images;
    for (int i = 0; i < CharacterFrames; ++i)
        images.push_back({CharacterPicture(i), 0, 0});
    g_sprite = SprConv::BuildSprite(images);
    Spr_Release();
    const std::array<BYTE, 8> layout = SprLayoutParameters(PF_X8R8G8B8);
    Spr_Init(SPR_INIT_CODE, layout.data(), 0);
    Spr_FileFonction(OpenSprite, ReadSprite, CloseSprite, nullptr);
    std::vector<std::uint8_t> sprite(g_sprite.size());
    if (Spr_Load("walk.spr", sprite.data(), DWORD(sprite.size())) != 0) {
        state.SkipWithError("the sprite did not load");
        return;
    }
    const LONG pitch = CharacterFaceSide + 32;
    std::vector<std::uint32_t> pixels(std::size_t(pitch) * CharacterFaceSide);
    const SprTarget target{pixels.data(), pitch, 0, CharacterFaceSide, 0, CharacterFaceSide};
    for (auto _ : state) {
        for (int i = 0; i < CharacterFrames; ++i) {
            const SprPoint place = CharacterPlace(i);
            Spr_Aff(sprite.data(), &target, place.x, place.y, i);
        }
        benchmark::ClobberMemory();
    }
    Spr_Release();
    CharacterPixels(state);
}

// A study of 50 by 50 squares (5,000 triangles) facing the eye 100 in front of it, wider
// than its view, in a compressed member of an archive; the view made over it with its camera.
class FixedViewRoom {
public:
    static constexpr int Cells = 50;
    static constexpr const char* SceneFile = "rooms\\study.db";

    FixedViewRoom()
    {
        InitializeDisplayOnce();
        std::string pattern = (std::filesystem::temp_directory_path() / "fendral-bench-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        const std::string data = m_folder + "/Datas/";
        std::filesystem::create_directories(data + "CMN/CMN/INS");
        std::filesystem::create_directories(data + "cd1");
        CBigFileWriter writer;
        writer.AddFile(SceneFile, RoomBytes(), CBigFileWriter::Storage::Compressed);
        writer.Save(data + "cd1/cmn_cmn.bf");
        std::ofstream(data + "CMN/CMN/INS/Install.ins") << "AddBigFile(\"cmn_cmn.bf\",0,1)\n"
                                                           "AddFile(\"rooms\\study.db\",0,1)\n";
        auto* core = new BenchCore(m_folder, false);
        CCore::SetInstance(core);
        CFileManager& files = core->GetFileManager();
        files.SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
        files.SetDataPath(data.c_str());
        files.LoadManifest("INS\\Install.ins");
        view.LoadScene(SceneFile);
        camera = view.FindCamera("Study");
    }
    ~FixedViewRoom()
    {
        CCore::SetInstance(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    // The mouse of frame i: sweeping the middle rows from left to right.
    static std::pair<float, float> Mouse(std::int64_t i) { return {float(i % 640), float(200 + i % 80)}; }

    CFixedView3DItem view;
    CCamera* camera = nullptr;

private:
    static std::vector<std::uint8_t> RoomBytes()
    {
        std::string text = "mesh Wall\n";
        for (int v = 0; v <= Cells; ++v)
            for (int u = 0; u <= Cells; ++u)
                text += "vertex " + std::to_string(6 * u - 150) + " " + std::to_string(4 * v - 100) + " 100\n";
        for (int v = 0; v < Cells; ++v)
            for (int u = 0; u < Cells; ++u) {
                const int a = v * (Cells + 1) + u;
                // Wound so that their fronts face the eye.
                text += "face " + std::to_string(a) + " " + std::to_string(a + Cells + 2) + " " +
                        std::to_string(a + 1) + " Plaster\n";
                text += "face " + std::to_string(a) + " " + std::to_string(a + Cells + 1) + " " +
                        std::to_string(a + Cells + 2) + " Plaster\n";
            }
        text += "material Plaster 0 FFFFFFFF 0 0 0 0 0 \"\"\n"
                "node Wall \"\" Wall \"\" 0 0 0 0 0 0 0 1 1\n"
                "camera Study 0 0 0 0 0 0 1 1.3264502 10 10000\n";
        CDbScene scene;
        std::string error;
        DbPack::ParseDescription(text, scene, error);
        return SaveDbFile(scene);
    }

    std::string m_folder;
};

void BM_FixedViewFramePick(benchmark::State& state)
{
    FixedViewRoom room;
    std::int64_t frame = 0;
    int hits = 0;
    for (auto _ : state) {
        const auto [x, y] = FixedViewRoom::Mouse(frame++);
        const CPickResult pick = room.view.PickPoint(room.camera, x, y);
        room.view.TakePick(pick);
        hits += pick.hit;
    }
    if (hits != frame)
        state.SkipWithError("a pick missed the wall");
}

// The same segments as the picks, cast over the view's model alone.
void BM_FixedViewRayCastYardstick(benchmark::State& state)
{
    FixedViewRoom room;
    CCamera& camera = *room.camera;
    CTransform& frame = camera.GetTransform();
    const auto toWorld = [&](const C3DVector& p) {
        return frame.GetPosition(CTransform::Root) +
               RotateVector(frame.GetRotation(CTransform::Root), p * frame.GetScale(CTransform::Root));
    };
    std::int64_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const auto [x, y] = FixedViewRoom::Mouse(i++);
        const C3DVector a = toWorld(camera.Unproject({x, y, 1.0f / camera.GetNear()}));
        const C3DVector b = toWorld(camera.Unproject({x, y, 1.0f / camera.GetFar()}));
        CRayCastResult hit;
        room.view.GetModel()->RayCast(hit, a, b, CFixedView3DItem::PickMargin);
        hits += hit.node != nullptr;
    }
    if (hits != i)
        state.SkipWithError("a segment missed the wall");
}

void BM_FixedViewLoadScene(benchmark::State& state)
{
    FixedViewRoom room;
    for (auto _ : state)
        room.view.LoadScene(FixedViewRoom::SceneFile);
    if (!room.view.FindCamera("Study"))
        state.SkipWithError("the room was not loaded");
}

void BM_FixedViewLoadDbSceneYardstick(benchmark::State& state)
{
    FixedViewRoom room;
    CFileManager& files = CCore::GetInstance()->GetFileManager();
    for (auto _ : state) {
        std::istream* stream = files.OpenStream(FixedViewRoom::SceneFile, std::ios::in | std::ios::binary);
        CDbScene scene;
        scene.LoadDbScene(*stream);
        files.CloseStream(stream);
        benchmark::DoNotOptimize(scene.meshes.size());
    }
}

// Ten characters of the skinned hero with his automaton walking over a floor of 20 by 20
// squares, two trigger boxes across their rows, each in the fixed view as the scene has it.
class WalkingCharacters {
    // The display and the core come first: the view and the items need both.
    struct Display {
        Display() { InitializeDisplayOnce(); }
    };
    Display m_display;
    ItemFolder m_folder;

public:
    static constexpr int Count = 10;

    WalkingCharacters()
    {
        m_folder.Store("chars/hero/hero.db", DbText(std::string(Skeleton) + Body + Idle));
        m_folder.Store("chars/hero/idle.db", DbText(std::string(Skeleton) + Idle));
        m_folder.Store("chars/hero/walk.db", DbText(std::string(Skeleton) + Walk));
        m_folder.Store("chars/hero/hero.aut", Automaton);
        m_folder.Store("room/room.db", DbText(Room()));
        view.Create("view", "", "room/room.db", 0, 0, 640, 480);
        for (int i = 0; i < Count; ++i) {
            auto item = std::make_unique<C3DItem>();
            if (!item->Create("Hero", "chars/hero/hero.db"))
                return;
            item->SetView(&view);
            item->SetPosition3D({float(i) - 5.0f, 0.0f, float(i % 3)}, true);
            item->SetAnimEvent("walk");
            items.push_back(std::move(item));
        }
    }

    bool Ready() { return items.size() == Count && view.GetModel() != nullptr; }

    CFixedView3DItem view;
    std::vector<std::unique_ptr<C3DItem>> items;

private:
    static std::string DbText(const std::string& description)
    {
        CDbScene scene;
        std::string error;
        DbPack::ParseDescription(description, scene, error);
        const std::vector<std::uint8_t> bytes = SaveDbFile(scene);
        return std::string(bytes.begin(), bytes.end());
    }
    static std::string Room()
    {
        std::string text = "mesh Floor\n";
        constexpr int Cells = 20;
        for (int v = 0; v <= Cells; ++v)
            for (int u = 0; u <= Cells; ++u)
                text += "vertex " + std::to_string(u - 10) + " 0 " + std::to_string(v - 10) + "\n";
        for (int v = 0; v < Cells; ++v)
            for (int u = 0; u < Cells; ++u) {
                const int a = v * (Cells + 1) + u;
                text += "face " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
                        std::to_string(a + Cells + 2) + " Stone\n";
                text += "face " + std::to_string(a) + " " + std::to_string(a + Cells + 2) + " " +
                        std::to_string(a + Cells + 1) + " Stone\n";
            }
        return text + "mesh Cube\n"
                      "vertex -2 -2 -2\nvertex 2 -2 -2\nvertex 2 2 -2\nvertex -2 2 -2\n"
                      "vertex -2 -2 2\nvertex 2 -2 2\nvertex 2 2 2\nvertex -2 2 2\n"
                      "face 0 1 2 Stone\nface 4 6 5 Stone\n"
                      "material Stone 0 FFFFFFFF 0 0 0 0 0 \"\"\n"
                      "node Floor \"\" Floor \"\" 0 0 0 0 0 0 0 1 1\n"
                      "node #TriggerA \"\" Cube \"\" 0 -3 0 0 0 0 0 1 1\n"
                      "node #TriggerB \"\" Cube \"\" 0 3 0 1 0 0 0 1 1\n";
    }
};

void BM_Item3DUpdates(benchmark::State& state)
{
    WalkingCharacters room;
    if (!room.Ready()) {
        state.SkipWithError("the characters were not made");
        return;
    }
    // An event lasts one update: the scripts offer it again at every "UpdateAutomaton".
    std::int32_t now = 0;
    const auto frame = [&] {
        now += 20;
        for (const auto& item : room.items) {
            item->SetAnimEvent("walk");
            item->UpdateTime(now);
        }
    };
    // Every run measures walking characters: the standing state ends first.
    for (int i = 0; i < 1000 && room.items.front()->GetAnim() != "walk"; ++i)
        frame();
    if (room.items.front()->GetAnim() != "walk") {
        state.SkipWithError("the characters do not walk");
        return;
    }
    for (auto _ : state)
        frame();
    state.counters["characters/s"] =
        benchmark::Counter(double(WalkingCharacters::Count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same frames' automaton steps and ground ray casts alone.
void BM_Item3DAdvanceAndRayCastYardstick(benchmark::State& state)
{
    WalkingCharacters room;
    if (!room.Ready()) {
        state.SkipWithError("the characters were not made");
        return;
    }
    C3DModel& floor = *room.view.GetModel();
    for (const auto& item : room.items)
        item->UpdateTime(0);
    int hits = 0;
    for (auto _ : state) {
        for (const auto& item : room.items) {
            C3DItemAnimationAutomataState& automaton = item->GetAutomataState();
            automaton.SelectEvent("walk");
            automaton.time += 0.02f * item->GetSpeed();
            automaton.Advance(1.0f, 31);
            const float reach = 0.5f * item->GetBoundingSphere().radius;
            const C3DVector p = item->GetPosition3D();
            CRayCastResult hit;
            floor.RayCast(hit, {p.x, p.y - reach, p.z}, {p.x, p.y + reach, p.z}, 0.0f);
            hits += hit.mesh != nullptr;
        }
    }
    if (hits == 0)
        state.SkipWithError("no ray reached the floor");
    state.counters["characters/s"] =
        benchmark::Counter(double(WalkingCharacters::Count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DispatchLooseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardstickLooseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchArchiveMember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardstickArchiveMember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoneUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoneGeometryYardstick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WarpCameraFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpwDataDrawSoftware)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SprAffSameImagesYardstick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpwItemHitTest)->Unit(benchmark::kNanosecond);

BENCHMARK(BM_FixedViewFramePick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FixedViewRayCastYardstick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FixedViewLoadScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedViewLoadDbSceneYardstick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Item3DUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Item3DAdvanceAndRayCastYardstick)->Unit(benchmark::kMicrosecond);

} // namespace
