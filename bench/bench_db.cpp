// LoadDbScene of a 2 MB ".db" of 200 meshes (corner normals, texture coordinates and parts)
// from a compressed member of a manifest-mode archive, beside CFileManager::Read of the same
// member in one call: the bytes alone. CKeyTrack::EvaluatePose of a track of 1,000 keys a
// channel at 1,000 random times, beside the interpolation alone (Slerp and the two linear
// steps of the same key pairs, found by index beforehand).

#include "support/ArchiveInstall.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"

#include "bfpack/BigFileWriter.h"
#include "dbpack/DbDescription.h"
#include "world3d/animation/KeyTrack.h"
#include "world3d/db/DbScene.h"

#include "foundation/Quaternion.h"
#include "foundation/Transform.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

// Two pairs of benchmarks, each setting a piece of the engine's work beside a plainer measure of
// the same data. The archive pair shares one Setup, which turns a generated text into a scene,
// saves it and opens it as an archive member. The key track pair builds a TrackSetup each, from
// the same seed, so both work on equal keys and times. All of this is built before the timed
// loops.
constexpr int Meshes = 200;

// A strip of 14 triangles a mesh, smooth-shaded, with a part of a vertex per corner.
std::string Description()
{
    std::string text;
    for (int m = 0; m < Meshes; ++m) {
        text += "mesh Mesh" + std::to_string(m) + "\n";
        // Two rows of eight: vertex 5 stands at 2 1 m, and m sets each mesh one step behind the
        // last.
        for (int v = 0; v < 16; ++v)
            text += "vertex " + std::to_string(v / 2) + " " + std::to_string(v % 2) + " " + std::to_string(m) + "\n";
        for (int f = 0; f < 14; ++f) {
            // Each face takes three consecutive vertices, so 16 vertices give 14 faces and face 13
            // ends on vertex 15. The nine numbers after the material are three corner normals,
            // unequal within a face.
            text += "face " + std::to_string(f) + " " + std::to_string(f + 1) + " " + std::to_string(f + 2) +
                    (f % 2 ? " Stone" : " Wood") + " 0 0 1 0 0.1 1 0.1 0 1\n";
            text += "uv 0 0 1 0 0 1\n";
        }
        text += "parts 152 0\n";
    }
    return text;
}

struct Setup {
    Setup()
    {
        CDbScene scene;
        std::string error;
        DbPack::ParseDescription(Description(), scene, error);
        file = SaveDbFile(scene);
        CBigFileWriter writer;
        writer.AddFile("db\\scene.db", file, CBigFileWriter::Storage::Compressed);
        WriteArchiveInstall(folder, writer, {"db\\scene.db"});
        OpenArchiveInstall(folder, link.files);
    }
    static Setup& Get()
    {
        // Built on the first call, which both benchmarks make ahead of their loops, and then kept
        // for the rest of the run.
        static Setup setup;
        return setup;
    }

    // Members are destroyed in reverse order, so link, which has the archive open, goes before the
    // folder the archive lies in.
    TempFolder folder;
    CoreLinkDouble link;
    // The member's bytes before compression. Their count sizes the read buffer and is the base of
    // both rates, so the two compare directly.
    std::vector<std::uint8_t> file;
};

void LoadDbSceneFromArchive(benchmark::State& state)
{
    Setup& setup = Setup::Get();
    CDbScene scene;
    for (auto _ : state) {
        std::istream* stream = setup.link.files.OpenStream("db\\scene.db", std::ios::in | std::ios::binary);
        if (!stream) {
            state.SkipWithError("the member did not open");
            return;
        }
        scene.LoadDbScene(*stream);
        setup.link.files.CloseStream(stream);
    }
    // Every pass loads into the same scene, so this count also needs a load to replace the
    // previous one: meshes appended over two passes would make 400.
    if (scene.meshes.size() != Meshes)
        state.SkipWithError("the scene was not read");
    state.counters["MB"] = double(setup.file.size()) / 1e6;
    state.SetBytesProcessed(state.iterations() * std::int64_t(setup.file.size()));
}
BENCHMARK(LoadDbSceneFromArchive)->Unit(benchmark::kMillisecond);

void ReadMemberInOneCall(benchmark::State& state)
{
    Setup& setup = Setup::Get();
    std::vector<std::uint8_t> buffer(setup.file.size());
    for (auto _ : state) {
        std::uint32_t id = 0;
        if (!setup.link.files.Open(id, "db\\scene.db", "rb"))
            state.SkipWithError("the member did not open");
        const std::int32_t got = setup.link.files.Read(id, buffer.data(), std::int32_t(buffer.size()));
        setup.link.files.Close(id);
        if (got != std::int32_t(buffer.size()))
            state.SkipWithError("the member was not read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(setup.file.size()));
}
BENCHMARK(ReadMemberInOneCall)->Unit(benchmark::kMillisecond);

constexpr int TrackKeys = 1000;
constexpr int TrackTimes = 1000;

struct TrackSetup {
    TrackSetup()
    {
        // The fixed seed gives both TrackSetup objects the same sequence.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (int k = 0; k < TrackKeys; ++k) {
            // Keys stand at whole times 0 to 999, one apart; InterpolateTheSameKeyPairs relies on
            // this for its index and its fraction.
            const float time = float(k);
            track.positionKeys.push_back({time, {value(random), value(random), value(random)}});
            track.rotationKeys.push_back(
                {time, CQuaternion(3.0f * value(random), 3.0f * value(random), 3.0f * value(random))});
            // From 0.5 up to 2.5, so a scale stays positive.
            track.scaleKeys.push_back({time, 1.5f + value(random)});
        }
        // The upper bound is excluded, so a time stays below 999 and has a key after it.
        std::uniform_real_distribution<float> when(0.0f, float(TrackKeys - 1));
        for (int i = 0; i < TrackTimes; ++i)
            times.push_back(when(random));
    }
    CKeyTrack track;
    std::vector<float> times;
};

void EvaluatePoseOfAThousandKeys(benchmark::State& state)
{
    // The library may call this function several times while it settles the iteration count; the
    // static keeps one track for all the calls.
    static const TrackSetup setup;
    CTransform node;
    for (auto _ : state) {
        for (float t : setup.times)
            CKeyTrack::EvaluatePose(setup.track, t, node, CKeyTrack::PoseItems);
        // The node's address escapes here and the clobber counts as a read of memory, so the
        // compiler must keep the pose writes.
        benchmark::DoNotOptimize(&node);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * TrackTimes);
}
BENCHMARK(EvaluatePoseOfAThousandKeys)->Unit(benchmark::kMicrosecond);

void InterpolateTheSameKeyPairs(benchmark::State& state)
{
    static const TrackSetup setup;
    const CKeyTrack& track = setup.track;
    std::vector<std::size_t> found;
    // The index of the later key: 41.25 gives 42, for the pair 41 and 42.
    for (float t : setup.times)
        found.push_back(std::size_t(t) + 1);
    for (auto _ : state) {
        for (std::size_t i = 0; i < found.size(); ++i) {
            const std::size_t k = found[i];
            // With keys one apart the difference is already the fraction, 0.25 for 41.25, and
            // needs no division.
            const float u = setup.times[i] - track.positionKeys[k - 1].time;
            const C3DVector& p0 = track.positionKeys[k - 1].value;
            const C3DVector position = p0 + (track.positionKeys[k].value - p0) * u;
            const CQuaternion rotation = Slerp(track.rotationKeys[k - 1].value, track.rotationKeys[k].value, u);
            const float s0 = track.scaleKeys[k - 1].value;
            const float scale = s0 + (track.scaleKeys[k].value - s0) * u;
            benchmark::DoNotOptimize(position);
            benchmark::DoNotOptimize(rotation);
            benchmark::DoNotOptimize(scale);
        }
    }
    state.SetItemsProcessed(state.iterations() * TrackTimes);
}
BENCHMARK(InterpolateTheSameKeyPairs)->Unit(benchmark::kMicrosecond);

} // namespace
