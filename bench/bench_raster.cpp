// Rasteriser throughput: a full-screen 1024 by 768 textured quad (256 by 256 A8R8G8B8,
// bilinear, modulated with the diffuse colour) into an X8R8G8B8 back buffer, with and
// without alpha blending, and opaque under linear table fog over a depth growing across
// the screen, in megapixels per second; on one thread (argument 1) and on one thread a
// core (argument 0). And 20,000 clip-space triangles of a pixel or two, a third of them
// crossing the near plane, in triangles per second: their clipping, projection and set-up.

#include "platform/raster/Rasterizer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int ScreenWidth = 1024, ScreenHeight = 768, TEXTURE = 256;

void FullScreenQuad(benchmark::State& bench, bool blend, bool fog)
{
    std::vector<std::uint32_t> back(ScreenWidth * ScreenHeight, 0xFF102030);
    std::vector<std::uint32_t> texels(TEXTURE * TEXTURE);
    for (int i = 0; i < TEXTURE * TEXTURE; ++i)
        texels[i] = 0x80000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    const Raster::PixelView texture{reinterpret_cast<std::uint8_t*>(texels.data()), TEXTURE * 4, TEXTURE, TEXTURE,
                                    D3DFMT_A8R8G8B8};

    Raster::DrawState s;
    s.options.pretransformed = true;
    s.options.cull = Raster::Cull::None;
    s.options.viewport = {0, 0, ScreenWidth, ScreenHeight, 0, 1};
    s.color = {reinterpret_cast<std::uint8_t*>(back.data()), ScreenWidth * 4, ScreenWidth, ScreenHeight,
               D3DFMT_X8R8G8B8};
    s.samplers[0].texture = &texture;
    s.samplers[0].minFilter = Raster::Filter::Linear;
    s.samplers[0].magFilter = Raster::Filter::Linear;
    s.stages[0].colorOp = Raster::TextureOp::Modulate;
    s.stages[0].colorArg1 = Raster::TextureArg::Texture;
    s.stages[0].colorArg2 = Raster::TextureArg::Diffuse;
    s.stages[0].alphaOp = Raster::TextureOp::Modulate;
    s.stages[0].alphaArg1 = Raster::TextureArg::Texture;
    s.stages[0].alphaArg2 = Raster::TextureArg::Diffuse;
    s.blend.enable = blend;
    s.blend.source = Raster::BlendFactor::SrcAlpha;
    s.blend.destination = Raster::BlendFactor::InvSrcAlpha;
    s.vertex.fogEnable = fog;
    s.vertex.tableFog = Raster::FogMode::Linear;
    s.vertex.fogStart = 0;
    s.vertex.fogEnd = 1;
    s.fog.color = 0xFF8090A0;

    auto vertex = [](float x, float y, float u, float v) {
        Raster::Vertex r;
        r.x = x - 0.5f;
        r.y = y - 0.5f;
        r.z = x / ScreenWidth;
        r.diffuse = {0.9f, 0.8f, 0.7f, 1.0f};
        r.texCoords[0][0] = u;
        r.texCoords[0][1] = v;
        return r;
    };
    const std::vector<Raster::Vertex> quad = {vertex(0, 0, 0, 0), vertex(ScreenWidth, 0, 1, 0),
                                              vertex(ScreenWidth, ScreenHeight, 1, 1), vertex(0, ScreenHeight, 0, 1)};
    Raster::Rasterizer rasterizer;
    rasterizer.SetThreads(static_cast<int>(bench.range(0)));
    for (auto _ : bench) {
        rasterizer.Draw(s, Raster::Primitive::TriangleFan, 2, quad);
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    bench.counters["Mpixel/s"] = benchmark::Counter(
        static_cast<double>(ScreenWidth) * ScreenHeight * bench.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_TexturedQuadOpaque(benchmark::State& bench) { FullScreenQuad(bench, false, false); }
void BM_TexturedQuadBlended(benchmark::State& bench) { FullScreenQuad(bench, true, false); }
void BM_TexturedQuadFogged(benchmark::State& bench) { FullScreenQuad(bench, false, true); }

// Triangles of a pixel or two each over the screen, in clip space (identity transforms), so
// that their set-up rather than their pixels takes the time; every third has a corner behind
// the near plane and is clipped.
void BM_ClippedTriangles(benchmark::State& bench)
{
    std::vector<std::uint32_t> back(ScreenWidth * ScreenHeight, 0xFF102030);
    Raster::DrawState s;
    s.options.cull = Raster::Cull::None;
    s.options.viewport = {0, 0, ScreenWidth, ScreenHeight, 0, 1};
    s.color = {reinterpret_cast<std::uint8_t*>(back.data()), ScreenWidth * 4, ScreenWidth, ScreenHeight,
               D3DFMT_X8R8G8B8};
    s.stages[0].colorOp = Raster::TextureOp::SelectArg1;
    s.stages[0].colorArg1 = Raster::TextureArg::Diffuse;
    constexpr int Triangles = 20000;
    std::vector<Raster::Vertex> mesh;
    mesh.reserve(Triangles * 3);
    for (int i = 0; i < Triangles; ++i) {
        const float x = static_cast<float>(i % 200) / 100.0f - 1.0f, y = static_cast<float>(i / 200) / 50.0f - 1.0f;
        const float corners[3][3] = {
            {0, 0, 0.5f}, {0.003f, 0.0005f, 0.5f}, {0.001f, 0.005f, i % 3 == 0 ? -0.4f : 0.6f}};
        for (const auto& c : corners) {
            Raster::Vertex v;
            v.x = x + c[0];
            v.y = y + c[1];
            v.z = c[2];
            v.diffuse = {0.3f, 0.6f, 0.9f, 1.0f};
            mesh.push_back(v);
        }
    }
    Raster::Rasterizer rasterizer;
    rasterizer.SetThreads(static_cast<int>(bench.range(0)));
    for (auto _ : bench) {
        rasterizer.Draw(s, Raster::Primitive::TriangleList, Triangles, mesh);
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    bench.counters["Mtriangle/s"] =
        benchmark::Counter(static_cast<double>(Triangles) * bench.iterations() / 1e6, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ClippedTriangles)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexturedQuadOpaque)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexturedQuadBlended)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexturedQuadFogged)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
