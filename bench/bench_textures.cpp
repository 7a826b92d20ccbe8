// The texture formats that need more than a texel read: decoding a 1024 by 1024 DXT5 level,
// which the device does once after each lock, and a full-screen bump-mapped quad at 1024 by
// 768 (a V8U8 bump map perturbing a bilinear environment map), on one thread (argument 1)
// and on one thread a core (argument 0).

#include "BenchDevice.h"

#include "platform/raster/BlockDecoder.h"
#include "platform/d3d9/SoftDevice.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Times two separate paths: one calls the block decoder directly on two pixel stores, the other
// draws through the device interface. Each benchmark builds its input before the timed loop, so
// only decoding or drawing is measured. The quad's textures come from a shared helper that locks,
// fills and unlocks them, and the benchmark releases them after its last frame.
void DecodeDxt5Level(benchmark::State& state)
{
    PixelStore compressed, decoded;
    if (!compressed.Allocate(*FindFormat(D3DFMT_DXT5), 1024, 1024)) {
        state.SkipWithError("no memory for the level");
        return;
    }
    // A fixed seed gives the same blocks on every run. Each byte takes the generator's top bits,
    // as the low bits of a power-of-two modulus repeat after short periods.
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : compressed.bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    for (auto _ : state) {
        DecodeBlocks(compressed, decoded);
        benchmark::DoNotOptimize(decoded.bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(DecodeDxt5Level);

struct Vertex {
    float x, y, z, rhw;
    float t0[2], t1[2];
};

// The caller owns the returned reference. bytes must be the format's texel size and at most 4,
// since each texel is copied from one 32-bit value.
IDirect3DTexture9* Filled(IDirect3DDevice9* device, D3DFORMAT format, int bytes, std::uint32_t (*texel)(int, int))
{
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(256, 256, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 256; ++y) {
        // Rows step by Pitch, which may be larger than 256 * bytes.
        auto* row = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
        for (int x = 0; x < 256; ++x) {
            const std::uint32_t v = texel(x, y);
            std::memcpy(row + x * bytes, &v, bytes);
        }
    }
    texture->UnlockRect(0);
    return texture;
}

void BumpMappedQuad(benchmark::State& state)
{
    BenchDevice d;
    IDirect3DDevice9* device = d.device;
    static_cast<SoftDevice*>(device)->SetRasterThreads(static_cast<int>(state.range(0)));
    // Both components stay within 0 to 63, so as signed bytes they are never negative: x = 10
    // gives 70 & 63 = 6.
    IDirect3DTexture9* bump = Filled(device, D3DFMT_V8U8, 2, [](int x, int y) {
        return static_cast<std::uint32_t>((x * 7) & 0x3F) | static_cast<std::uint32_t>((y * 5) & 0x3F) << 8;
    });
    IDirect3DTexture9* env = Filled(device, D3DFMT_A8R8G8B8, 4, [](int x, int y) {
        // x ^ y is at most 255, so the multiplication repeats it in three channels without a
        // carry: 5 ^ 3 = 6 gives 0xFF060606.
        return 0xFF000000u | static_cast<std::uint32_t>(x ^ y) * 0x010101u;
    });
    device->SetTexture(0, bump);
    device->SetTexture(1, env);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    // Stage states are DWORDs, so the float's bits are passed, not its converted value, which
    // would be 0.
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, std::bit_cast<DWORD>(0.05f));
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, std::bit_cast<DWORD>(0.05f));
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX2);
    // Direct3D 9 puts pixel centres at whole coordinates, so the edges lie half a pixel outside
    // them.
    const float w = BenchDevice::ScreenWidth - 0.5f, h = BenchDevice::ScreenHeight - 0.5f;
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, {0, 0}, {0, 0}},
                            {w, -0.5f, 0.5f, 1, {4, 0}, {1, 0}},
                            {w, h, 0.5f, 1, {4, 3}, {1, 1}},
                            {-0.5f, h, 0.5f, 1, {0, 3}, {0, 1}}};
    for (auto _ : state) {
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex));
        device->EndScene();
    }
    const double pixels = static_cast<double>(BenchDevice::ScreenWidth) * BenchDevice::ScreenHeight;
    state.counters["Mpixel/s"] =
        benchmark::Counter(pixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    env->Release();
    bump->Release();
}
// Real time is used because CPU time would miss work done on other threads.
BENCHMARK(BumpMappedQuad)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
