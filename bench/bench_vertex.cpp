// Vertex-stage throughput: a lit, textured, fogged mesh of 5,000 triangles as an unindexed
// list (15,000 vertices) through the fixed-function vertex processor: two point lights
// with specular, vertex fog, texture set 0 passed and stage 1 generated from the
// camera-space position through a projected texture matrix; and the same with indexed
// blending over two of 64 world matrices. Millions of vertices per second, on one thread
// (argument 1) and with the vertices shared by a pool of eight (argument 8).

#include "platform/raster/RasterWorkers.h"
#include "platform/raster/VertexProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int TriangleCount = 5000;

std::vector<Raster::Vertex> Mesh()
{
    std::vector<Raster::Vertex> vertices(3 * TriangleCount);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        Raster::Vertex& v = vertices[i];
        const float a = static_cast<float>(i) * 0.01f;
        v.x = std::cos(a) * 10, v.y = std::sin(a * 0.7f) * 10, v.z = std::sin(a) * 10;
        v.normal[0] = std::cos(a), v.normal[1] = 0, v.normal[2] = std::sin(a);
        v.texCoords[0][0] = a, v.texCoords[0][1] = 1 - a, v.texCoords[0][2] = 1;
        v.weights[0] = 0.75f;
        v.matrixIndices[0] = static_cast<std::uint8_t>(i % 64), v.matrixIndices[1] = static_cast<std::uint8_t>(i % 7);
    }
    return vertices;
}

Raster::DrawState LitFoggedState()
{
    Raster::DrawState s;
    s.options.view.m[3][2] = 40;
    s.options.projection.m[2][3] = 1, s.options.projection.m[3][3] = 0;
    Raster::VertexState& v = s.vertex;
    v.lighting = true;
    v.ambient = {0.2f, 0.2f, 0.2f, 1};
    v.material = {{0.8f, 0.7f, 0.6f, 1}, {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 8};
    v.specularEnable = true;
    v.normalizeNormals = true;
    for (int i = 0; i < 2; ++i) {
        Raster::Light& l = v.lights[i];
        l.type = Raster::LightType::Point;
        l.diffuse = l.specular = {1, 0.9f, 0.8f, 1};
        l.position[0] = i == 0 ? 20.0f : -20.0f, l.position[2] = -10;
        l.range = 1000, l.attenuation0 = 1, l.attenuation1 = 0.01f;
    }
    v.lightCount = 2;
    v.fogEnable = true;
    v.vertexFog = Raster::FogMode::Linear;
    v.fogStart = 10, v.fogEnd = 80;
    v.stageCount = 2;
    v.stages[1].generate = Raster::TexGen::CameraSpacePosition;
    v.stages[1].count = 4;
    v.stages[1].projected = true;
    return s;
}

void Process(benchmark::State& bench, const Raster::DrawState& s)
{
    const std::vector<Raster::Vertex> mesh = Mesh();
    std::vector<Raster::ClipVertex> out;
    Raster::VertexProcessor processor;
    const auto threads = static_cast<int>(bench.range(0));
    const auto workers = threads > 1 ? std::make_unique<Raster::Workers>(threads) : nullptr;
    for (auto _ : bench) {
        processor.Process(s, mesh, out, workers.get());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bench.counters["Mvertex/s"] =
        benchmark::Counter(static_cast<double>(mesh.size()) * bench.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_LitFoggedMesh(benchmark::State& bench) { Process(bench, LitFoggedState()); }

void BM_LitFoggedSkinnedMesh(benchmark::State& bench)
{
    std::vector<Raster::Matrix> worlds(Raster::VertexState::WorldMatrices);
    for (std::size_t k = 0; k < worlds.size(); ++k)
        worlds[k].m[3][0] = static_cast<float>(k) * 0.1f;
    Raster::DrawState s = LitFoggedState();
    s.vertex.blendWeights = 1;
    s.vertex.indexedBlend = true;
    s.vertex.worldMatrices = worlds.data();
    Process(bench, s);
}

} // namespace

BENCHMARK(BM_LitFoggedMesh)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LitFoggedSkinnedMesh)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
