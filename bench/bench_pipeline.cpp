// Full-screen 1024 by 768 quads of the states beyond the one-stage kernels, in megapixels
// per second, on one thread (argument 1) and on one thread a core (argument 0): a
// trilinear mip-mapped texture, seen face on and in perspective, two stages with the second modulating a texture
// projected from the camera-space position (as projected shadows draw), a stencil-tested, fogged draw (as a mirror
// draws), and a light-mapped one: a texture modulated by the diffuse colour, then by a second texture on its own
// coordinates (the two-stage kernels); and a one-stage shadow darkening the target and a point-sampled texture with
// clamped edges.

#include "BenchDevice.h"

#include "platform/d3d9/SoftDevice.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int ScreenWidth = BenchDevice::ScreenWidth, ScreenHeight = BenchDevice::ScreenHeight;

struct Device : BenchDevice {
    using BenchDevice::BenchDevice;

    // A 256 by 256 A8R8G8B8 texture with its whole mip chain (levels 0), each level a
    // pattern seeded by seed and the level.
    IDirect3DTexture9* Texture(UINT levels, std::uint32_t seed)
    {
        IDirect3DTexture9* texture = nullptr;
        device->CreateTexture(256, 256, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
            const int size = 256 >> level;
            D3DLOCKED_RECT locked{};
            texture->LockRect(level, &locked, nullptr, 0);
            for (int y = 0; y < size; ++y) {
                auto* row = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
                for (int x = 0; x < size; ++x) {
                    const std::uint32_t texel = 0x80000000u | ((x ^ y) * 0x010203u + (seed + level) * 0x404040u);
                    std::memcpy(row + x * 4, &texel, 4);
                }
            }
            texture->UnlockRect(level);
        }
        textures.push_back(texture);
        return texture;
    }

    // Identity transforms: positions are clip-space, and camera-space positions equal them.
    void Identity()
    {
        const D3DMATRIX identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &identity);
    }

    void Bilinear(DWORD stage)
    {
        device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
};

void Pixels(benchmark::State& bench)
{
    bench.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(ScreenWidth) * ScreenHeight *
                                                        static_cast<double>(bench.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}

struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    float u, v;
};

// A full-screen trilinear quad modulated by the diffuse colour, of the given corners.
void TrilinearQuad(benchmark::State& bench, const ScreenVertex (&quad)[4])
{
    Device d(static_cast<int>(bench.range(0)));
    IDirect3DDevice9* device = d.device;
    device->SetTexture(0, d.Texture(0, 3));
    d.Bilinear(0);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    for (auto _ : bench) {
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
        device->EndScene();
    }
    Pixels(bench);
}

constexpr float Left = -0.5f, Top = -0.5f, Right = ScreenWidth - 0.5f, Bottom = ScreenHeight - 0.5f;

// The texture repeats eight times across the screen: two to three texels a pixel, so
// every pixel blends two levels. One 1/w: one level of detail over each triangle, on the
// span kernels.
void BM_TrilinearQuad(benchmark::State& bench)
{
    const ScreenVertex quad[4] = {{Left, Top, 0.5f, 1, 0xFFFFE0C0, 0, 0},
                                  {Right, Top, 0.5f, 1, 0xFFC0E0FF, 8, 0},
                                  {Right, Bottom, 0.5f, 1, 0xFFFFFFFF, 8, 8},
                                  {Left, Bottom, 0.5f, 1, 0xFF808080, 0, 8}};
    TrilinearQuad(bench, quad);
}

// The same quad as a floor going away: its top edge four times as far as its bottom one, so
// that the level of detail changes from pixel to pixel: the span kernels draw its rows in
// segments, each on the levels picked at its middle.
void BM_TrilinearPerspectiveQuad(benchmark::State& bench)
{
    const ScreenVertex quad[4] = {{Left, Top, 0.5f, 0.25f, 0xFFFFE0C0, 0, 0},
                                  {Right, Top, 0.5f, 0.25f, 0xFFC0E0FF, 8, 0},
                                  {Right, Bottom, 0.5f, 1, 0xFFFFFFFF, 8, 8},
                                  {Left, Bottom, 0.5f, 1, 0xFF808080, 0, 8}};
    TrilinearQuad(bench, quad);
}

struct ClipVertex {
    float x, y, z;
    std::uint32_t diffuse;
    float u, v;
};

// Draws a quad over the whole viewport, in clip space with the depth growing from left to
// right, once an iteration.
void DrawFullScreen(benchmark::State& bench, IDirect3DDevice9* device)
{
    const ClipVertex quad[4] = {{-1, 1, 0.2f, 0xFFFFFFFF, 0, 0},
                                {1, 1, 0.8f, 0xFFE0C0A0, 2, 0},
                                {1, -1, 0.8f, 0xFFA0C0E0, 2, 2},
                                {-1, -1, 0.2f, 0xFFC0C0C0, 0, 2}};
    for (auto _ : bench) {
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ClipVertex));
        device->EndScene();
    }
    Pixels(bench);
}

// Stage 0 modulates the diffuse colour by a bilinear texture; stage 1 modulates that by a
// second texture projected from the camera-space position, its divisor varying across
// the screen; the result darkens the target as shadows do.
void BM_ProjectedTwoStageQuad(benchmark::State& bench)
{
    Device d(static_cast<int>(bench.range(0)));
    IDirect3DDevice9* device = d.device;
    d.Identity();
    device->SetTexture(0, d.Texture(1, 5));
    device->SetTexture(1, d.Texture(1, 9));
    for (DWORD stage = 0; stage < 2; ++stage) {
        d.Bilinear(stage);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
    // q = 1 + 0.25 x: the projected texture is foreshortened towards the right.
    const D3DMATRIX projector = {{{0.625f, 0, 0, 0.25f}, {0, -0.5f, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 0, 1}}};
    device->SetTransform(D3DTS_TEXTURE1, &projector);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    DrawFullScreen(bench, device);
}

// A one-stage shadow: a bilinear clamped texture modulated by the diffuse colour, its alpha
// darkening the target and its colour adding nothing.
void BM_ShadowQuad(benchmark::State& bench)
{
    Device d(static_cast<int>(bench.range(0)));
    IDirect3DDevice9* device = d.device;
    d.Identity();
    device->SetTexture(0, d.Texture(1, 7));
    d.Bilinear(0);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    DrawFullScreen(bench, device);
}

// A point-sampled texture modulated by the diffuse colour, its edges clamped: the quad's
// coordinates run to 2, so three quarters of the screen repeats the texture's last row or column.
void BM_PointClampedQuad(benchmark::State& bench)
{
    Device d(static_cast<int>(bench.range(0)));
    IDirect3DDevice9* device = d.device;
    d.Identity();
    device->SetTexture(0, d.Texture(1, 13));
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    DrawFullScreen(bench, device);
}

// A mirror's draw: only where the stencil holds the reference, depth tested, bilinear
// texture modulated by the diffuse colour, linear table fog over the depth.
void BM_StencilFoggedQuad(benchmark::State& bench)
{
    Device d(static_cast<int>(bench.range(0)));
    IDirect3DDevice9* device = d.device;
    d.Identity();
    device->SetTexture(0, d.Texture(1, 11));
    d.Bilinear(0);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF8090A0);
    const float fogStart = 0.0f, fogEnd = 1.0f;
    DWORD bits = 0;
    std::memcpy(&bits, &fogStart, 4);
    device->SetRenderState(D3DRS_FOGSTART, bits);
    std::memcpy(&bits, &fogEnd, 4);
    device->SetRenderState(D3DRS_FOGEND, bits);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // Nothing writes depth or stencil, so one clear lets every frame draw every pixel.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 1);
    DrawFullScreen(bench, device);
}

struct LightMapVertex {
    float x, y, z;
    std::uint32_t diffuse;
    float u0, v0, u1, v1;
};

void BM_LightMappedQuad(benchmark::State& bench)
{
    Device d(static_cast<int>(bench.range(0)));
    IDirect3DDevice9* device = d.device;
    d.Identity();
    device->SetTexture(0, d.Texture(1, 5));
    device->SetTexture(1, d.Texture(1, 9));
    d.Bilinear(0);
    d.Bilinear(1);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2);
    const LightMapVertex quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0},
                                    {1, 1, 0.5f, 0xFFE0C0A0, 2, 0, 0.5f, 0},
                                    {1, -1, 0.5f, 0xFFA0C0E0, 2, 2, 0.5f, 0.5f},
                                    {-1, -1, 0.5f, 0xFFC0C0C0, 0, 2, 0, 0.5f}};
    for (auto _ : bench) {
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(LightMapVertex));
        device->EndScene();
    }
    Pixels(bench);
}

} // namespace

BENCHMARK(BM_TrilinearQuad)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrilinearPerspectiveQuad)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectedTwoStageQuad)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StencilFoggedQuad)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightMappedQuad)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowQuad)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointClampedQuad)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
