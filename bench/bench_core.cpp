// The core's services over the headless display at 1024 by 768 in x8r8g8b8: DrawRect of the
// whole screen beside the same blended, untextured fan sent straight to the device; an
// interface's update over 100 areas beside the root's hit test alone.

#include "core/CoreFolder.h"
#include "support/BackBufferPixel.h"

#include "core/Item.h"
#include "core/ui/Interface.h"
#include "core/ui/LayoutContainer.h"
#include "display/device/Display.h"
#include "display/input/Input.h"
#include "display/device/RenderState.h"
#include "display/surface/ClipRect.h"
#include "platform/d3d9/SoftDevice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t HalfBlack = 0x80000000;

// One core for the whole program: the display can be made once a process.
class BenchScreen {
public:
    BenchScreen()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder.MakeCore();
        m_folder.Set("bUse32BitsScreen", "1");
        m_folder.Set("bScreenResolution", "2");
        m_ready = m_folder.Create();
    }
    bool Ready() const { return m_ready; }
    CCore& Core() { return *m_folder.core; }
    CoreFolder& Folder() { return m_folder; }
    int Width() { return static_cast<int>(Core().GetScreenWidth()); }
    int Height() { return static_cast<int>(Core().GetScreenHeight()); }

    static BenchScreen& Get()
    {
        static BenchScreen screen;
        return screen;
    }

private:
    CoreFolder m_folder;
    bool m_ready = false;
};

struct FanVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

// The states DrawRect leaves the device in for its fan, set once.
void SetFanStates(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
}

bool Prepare(benchmark::State& state)
{
    BenchScreen& screen = BenchScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("the core did not start");
        return false;
    }
    static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(static_cast<int>(state.range(0)));
    return true;
}

// One draw over white must darken every corner and the centre: a fan that misses pixels
// would be measured fast.
template <typename Draw>
bool CoversTheScreen(benchmark::State& state, BenchScreen& screen, Draw draw)
{
    CDisplay::Clear(D3DCLEAR_TARGET, CColor(0xFFFFFFFF), 1.0f, 0);
    draw();
    const int w = screen.Width(), h = screen.Height();
    const int points[][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}};
    for (const auto& p : points) {
        if ((BackBufferPixel(p[0], p[1]) & 0xFFFFFF) != 0x7F7F7F) {
            state.SkipWithError("the fan does not cover the screen");
            return false;
        }
    }
    return true;
}

void Count(benchmark::State& state, BenchScreen& screen)
{
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * screen.Width() * screen.Height(),
                           benchmark::Counter::kIsRate, benchmark::Counter::OneK::kIs1000);
}

void BM_DrawRectWholeScreen(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    BenchScreen& screen = BenchScreen::Get();
    // Pixel coordinates, as the screens that call DrawRect set them.
    CMatrix pixels;
    pixels.m[0] = 2.0f / static_cast<float>(screen.Width());
    pixels.m[5] = -2.0f / static_cast<float>(screen.Height());
    pixels.m[12] = -1.0f;
    pixels.m[13] = 1.0f;
    CRenderState::Push(true);
    CRenderState::SetTransform(CRenderState::MatrixProjection, pixels);
    CRenderState::SetTransform(CRenderState::MatrixView, CMatrix());
    CDisplay::BeginScene();
    const CClipRect whole(0, 0, screen.Width(), screen.Height());
    const auto draw = [&] { screen.Core().DrawRect(nullptr, whole, HalfBlack); };
    if (!CoversTheScreen(state, screen, draw))
        return;
    for (auto _ : state)
        screen.Core().DrawRect(nullptr, whole, HalfBlack);
    CDisplay::EndScene();
    CRenderState::Pop();
    Count(state, screen);
}

void BM_FanStraightToTheDevice(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    BenchScreen& screen = BenchScreen::Get();
    IDirect3DDevice9* device = CDisplay::GetD3DDevice();
    const float w = static_cast<float>(screen.Width()), h = static_cast<float>(screen.Height());
    const FanVertex fan[4] = {{-0.5f, -0.5f, 0, 1, HalfBlack},
                              {w - 0.5f, -0.5f, 0, 1, HalfBlack},
                              {w - 0.5f, h - 0.5f, 0, 1, HalfBlack},
                              {-0.5f, h - 0.5f, 0, 1, HalfBlack}};
    device->BeginScene();
    SetFanStates(device);
    const auto draw = [&] { device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(FanVertex)); };
    if (!CoversTheScreen(state, screen, draw))
        return;
    for (auto _ : state)
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(FanVertex));
    device->EndScene();
    // The display's own record of the device's states is no longer true.
    CRenderState::ClearApplied();
    Count(state, screen);
}

} // namespace

BENCHMARK(BM_DrawRectWholeScreen)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FanStraightToTheDevice)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMicrosecond);

namespace {

// An interface of 100 areas in three levels below its root: 4 panels, 4 boxes in each, 5
// items in each box; its script hears every event and does nothing with it.
class BenchInterface {
public:
    BenchInterface()
    {
        BenchScreen& screen = BenchScreen::Get();
        screen.Folder().root.Write("Datas/CMN/CMN/Scp/Bench.scp", "BENCH = {}\n"
                                                                  "function BENCH.WidgetNotify() end\n");
        m_ready = screen.Ready() && m_ui.Create("Scp\\Bench.scp");
        if (!m_ready)
            return;
        int count = 0;
        for (int p = 0; p < 4; ++p) {
            auto* panel = new CLayoutContainer("Panel", 0.5f * (p % 2), 0.5f * (p / 2), 0.5f, 0.5f, 0, -1, true, false);
            for (int b = 0; b < 4; ++b) {
                auto* box = new CLayoutContainer("Box", 0.5f * (b % 2), 0.5f * (b / 2), 0.5f, 0.5f, 0, -1, true, false);
                for (int i = 0; i < 5; ++i) {
                    auto* area = new CLayoutArea("Item", 0.1f, 0.02f + 0.19f * i, 0.8f, 0.17f, 0, -1, true, false);
                    auto* item = new CItem(ItemText);
                    item->Init(("Item" + std::to_string(count)).c_str(), 0.0f, 0.0f, 0.01f, 0.01f);
                    area->SetItem(item);
                    box->AddChild(area, false);
                    ++count;
                }
                panel->AddChild(box, false);
                ++count;
            }
            m_ui.GetRoot()->AddChild(panel, false);
            ++count;
        }
        m_areas = count;
        // A diagonal sweep, 7 and 5 pixels a frame, across areas and the gaps between them.
        const int w = screen.Width(), h = screen.Height();
        for (int step = 0; step < 4096; ++step)
            m_path.push_back({(step * 7) % w, (step * 5) % h});
    }

    static BenchInterface& Get()
    {
        static BenchInterface made;
        return made;
    }

    bool Ready() const { return m_ready; }
    int Areas() const { return m_areas; }
    CInterface& Ui() { return m_ui; }
    const std::vector<std::pair<int, int>>& Path() const { return m_path; }

private:
    CInterface m_ui{1024, 768};
    bool m_ready = false;
    int m_areas = 0;
    std::vector<std::pair<int, int>> m_path;
};

void BM_InterfaceUpdate(benchmark::State& state)
{
    BenchInterface& bench = BenchInterface::Get();
    if (!bench.Ready() || bench.Areas() != 100) {
        state.SkipWithError("the interface was not built");
        return;
    }
    std::size_t step = 0;
    std::uint32_t time = 1;
    for (auto _ : state) {
        const auto& [x, y] = bench.Path()[step++ % bench.Path().size()];
        g_mouse.x = x;
        g_mouse.y = y;
        bench.Ui().Update(time += 16);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RootHitTest(benchmark::State& state)
{
    BenchInterface& bench = BenchInterface::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the interface was not built");
        return;
    }
    const float w = static_cast<float>(BenchScreen::Get().Width());
    const float h = static_cast<float>(BenchScreen::Get().Height());
    std::size_t step = 0;
    for (auto _ : state) {
        const auto& [x, y] = bench.Path()[step++ % bench.Path().size()];
        benchmark::DoNotOptimize(bench.Ui().GetRoot()->HitTest(x / w, y / h));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_InterfaceUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RootHitTest)->Unit(benchmark::kMicrosecond);
