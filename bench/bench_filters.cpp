// The colour filter's software add over a 1024 x 768 image in 5-6-5 and in 32-bit pixels,
// beside pixman's saturating ADD of a solid colour over the same image; and the screen
// fader's draw of a full 1024 x 768 frame with Direct3D (the still target, then the old
// screen blended over it) beside the same two textured quads sent straight to the device.
// Run interleaved for ratios on a shared machine:
// --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true.

#include "core/CoreFolder.h"

#include "display/device/Direct3DTexture.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "platform/d3d9/SoftDevice.h"
#include "ui/fades/ColorFilter.h"
#include "ui/fades/ScreenFader.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int Width = 1024;
constexpr int Height = 768;
// The filter colour as 5-bit components.
constexpr int Red = 3, Green = 2, Blue = 1;

// An image of varied pixels, so that no add saturates everywhere at once.
template <typename Pixel>
std::vector<Pixel> Image()
{
    std::vector<Pixel> pixels(std::size_t(Width) * Height);
    std::uint32_t noise = 12345;
    for (Pixel& pixel : pixels) {
        noise = noise * 1103515245u + 12345u;
        pixel = static_cast<Pixel>(noise >> 8);
    }
    return pixels;
}

void Count(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * Width * Height); }

void BM_AddColor16(benchmark::State& state)
{
    std::vector<std::uint16_t> image = Image<std::uint16_t>();
    CColorFilter::BuildAddTables(16);
    for (auto _ : state) {
        CColorFilter::AddColor16(image.data(), Red, Green, Blue, Width, Height, Width);
        benchmark::ClobberMemory();
    }
    Count(state);
}

void BM_AddColor32(benchmark::State& state)
{
    std::vector<std::uint32_t> image = Image<std::uint32_t>();
    for (auto _ : state) {
        CColorFilter::AddColor32(image.data(), Red, Green, Blue, Width, Height, Width);
        benchmark::ClobberMemory();
    }
    Count(state);
}

template <typename Pixel>
void PixmanAdd(benchmark::State& state, pixman_format_code_t format)
{
    std::vector<Pixel> image = Image<Pixel>();
    pixman_image_t* destination = pixman_image_create_bits(
        format, Width, Height, reinterpret_cast<std::uint32_t*>(image.data()), int(Width * sizeof(Pixel)));
    // Each component times 8, as the filter adds it to 8-bit channels.
    const pixman_color_t colour{std::uint16_t(Red * 8 * 257), std::uint16_t(Green * 8 * 257),
                                std::uint16_t(Blue * 8 * 257), 0};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_ADD, solid, nullptr, destination, 0, 0, 0, 0, 0, 0, Width, Height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    pixman_image_unref(destination);
    Count(state);
}

void BM_PixmanAdd565(benchmark::State& state) { PixmanAdd<std::uint16_t>(state, PIXMAN_r5g6b5); }
void BM_PixmanAdd8888(benchmark::State& state) { PixmanAdd<std::uint32_t>(state, PIXMAN_x8r8g8b8); }

// One core for the whole program: the display can be made once a process. A 1024 x 768
// 32-bit screen drawn with Direct3D.
class FaderScreen {
public:
    FaderScreen()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder.MakeCore();
        m_folder.Set("bUse32BitsScreen", "1");
        m_folder.Set("bScreenResolution", "2");
        m_folder.Set("bUseHardware", "1");
        m_ready = m_folder.Create() && m_folder.core->GetScreenWidth() == unsigned(Width);
    }
    bool Ready() const { return m_ready; }

    static FaderScreen& Get()
    {
        static FaderScreen screen;
        return screen;
    }

private:
    CoreFolder m_folder;
    bool m_ready = false;
};

bool Prepare(benchmark::State& state)
{
    if (!FaderScreen::Get().Ready()) {
        state.SkipWithError("the core did not start");
        return false;
    }
    static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(static_cast<int>(state.range(0)));
    return true;
}

void CountFrames(benchmark::State& state)
{
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ScreenFaderDraw(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    CScreenFader fader;
    fader.SetDuration(CFaderDuration{1000, 0});
    fader.Reset();
    fader.Update(0);
    fader.Update(500);
    CDisplay::BeginScene();
    for (auto _ : state)
        fader.Draw();
    CDisplay::EndScene();
    CountFrames(state);
}

struct QuadVertex {
    float x, y, z, rhw;
    float u, v;
};

void BM_FaderQuadsStraightToTheDevice(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    // The fader's own textures: screen-sized render targets in the display's format.
    CScreenFader fader;
    IDirect3DDevice9* device = CDisplay::GetD3DDevice();
    const float w = float(Width), h = float(Height);
    const float u = 0.5f / w, v = 0.5f / h;
    // The fader's corners and texture coordinates.
    const QuadVertex quad[4] = {
        {0, 0, 0, 1, u, v}, {w, 0, 0, 1, 1 + u, v}, {w, h, 0, 1, 1 + u, 1 + v}, {0, h, 0, 1, u, 1 + v}};
    device->BeginScene();
    // The states the fader's quads reach the device with: the render state's constant colour
    // is the texture factor, and the depth test is the frame's.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    for (auto _ : state) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
        device->SetTexture(0, fader.GetTarget()->GetTexture());
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(QuadVertex));
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);
        device->SetTexture(0, fader.GetSource()->GetTexture());
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(QuadVertex));
    }
    device->SetTexture(0, nullptr);
    device->EndScene();
    // The display's own record of the device's states is no longer true.
    CRenderState::ClearApplied();
    CountFrames(state);
}

} // namespace

BENCHMARK(BM_AddColor16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanAdd565)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddColor32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanAdd8888)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenFaderDraw)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaderQuadsStraightToTheDevice)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMicrosecond);
