#include "world3d/db/DbScene.h"

#include "foundation/Exception.h"
#include "world3d/db/DbAnimationRecords.h"
#include "world3d/db/DbMeshRecords.h"
#include "world3d/db/DbNodeRecords.h"
#include "world3d/db/DbPrimitives.h"
#include "world3d/db/DbSceneRecords.h"

#include <algorithm>

namespace {

[[noreturn]] void Invalid() { throw Tarnwel::CException("Load, invalid .db file"); }

} // namespace

void CDbScene::Clear()
{
    environment.clear();
    meshes.clear();
    materials.clear();
    animations.clear();
    hierarchy.clear();
    cameras.clear();
    lights.clear();
    // Kept, a later save would write an earlier file's records.
    paramRecords.clear();
    boxRecords.clear();
}

void CDbScene::LoadDbScene(std::istream& stream)
{
    Clear();
    LoadDbFile(stream, *this);
}

void CDbScene::Save(std::ostream& stream) const { SaveDbFile(stream, *this); }

void LoadDbFile(std::span<const std::uint8_t> bytes, CDbScene& scene)
{
    CDbReader in(bytes);
    SkipDbHeader(in);
    scene.version = in.U32();
    if (scene.version > CDbScene::CurrentVersion)
        Invalid();
    if (scene.version == 0)
        return;
    ReadDbMap(in, scene.environment, ReadDbString);
    ReadDbMap(in, scene.meshes, ReadDbMesh);
    ReadDbMap(in, scene.hierarchy, ReadDbNode);
    ReadDbMap(in, scene.materials, ReadDbMaterial);
    ReadDbAnimationMap(in, scene.animations);
    if (scene.version >= 2) {
        ReadDbCameraMap(in, scene.cameras);
        ReadDbLightMap(in, scene.lights);
    }
    if (scene.version >= 3 && scene.version <= 8)
        ReadDbRetiredSection(in);
    if (scene.version >= 12)
        ReadDbParamMap(in, scene.paramRecords);
    if (scene.version >= 14)
        ReadDbBoxMap(in, scene.boxRecords);
}

void LoadDbFile(std::istream& stream, CDbScene& scene)
{
    // Read to the end in pieces rather than measured by a seek to the end: an archive
    // member's stream decodes the whole member to find its end, and again from the start.
    // The pieces grow from a small first one, so that the many small animation files of an
    // automaton each cost a small buffer rather than the largest piece.
    constexpr std::size_t FirstPiece = 4 * 1024;
    constexpr std::size_t LargestPiece = 256 * 1024;
    std::vector<std::uint8_t> bytes;
    std::size_t total = 0;
    for (std::size_t piece = FirstPiece;; piece = std::min(piece * 2, LargestPiece)) {
        bytes.resize(total + piece);
        stream.read(reinterpret_cast<char*>(bytes.data() + total), std::streamsize(piece));
        const std::size_t got = std::size_t(stream.gcount());
        total += got;
        if (got < piece)
            break;
    }
    if (stream.bad())
        Invalid();
    bytes.resize(total);
    LoadDbFile(bytes, scene);
}

std::vector<std::uint8_t> SaveDbFile(const CDbScene& scene)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.U32(255);
    out.U32(CDbScene::CurrentVersion);
    WriteDbMap(out, scene.environment, WriteDbString);
    WriteDbMap(out, scene.meshes, WriteDbMesh);
    WriteDbMap(out, scene.hierarchy, WriteDbNode);
    WriteDbMap(out, scene.materials, WriteDbMaterial);
    WriteDbMap(out, scene.animations, WriteDbAnimation);
    WriteDbMap(out, scene.cameras, WriteDbCamera);
    WriteDbMap(out, scene.lights, WriteDbLight);
    WriteDbMap(out, scene.paramRecords, WriteDbParamRecord);
    WriteDbBoxMap(out, scene.boxRecords);
    return bytes;
}

void SaveDbFile(std::ostream& stream, const CDbScene& scene)
{
    const std::vector<std::uint8_t> bytes = SaveDbFile(scene);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
