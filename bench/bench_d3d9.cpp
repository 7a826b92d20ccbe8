// The software device's whole-surface work: clearing a 1024 x 768 target with its depth
// buffer, and point-scaled copies between render targets.

#include "BenchDevice.h"

#include "platform/d3d9/Direct3D9.h"

#include <benchmark/benchmark.h>

namespace {

using Device = BenchDevice;

// Both benchmarks make their device and surfaces before the timed loop, so the loop holds the
// Clear or StretchRect call alone, and both give their rate in target pixels.
void ClearTargetAndDepth(benchmark::State& state)
{
    Device d;
    for (auto _ : state)
        d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF808080, 1.0f, 0);
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(ClearTargetAndDepth);

void StretchRectScaled(benchmark::State& state)
{
    Device d;
    IDirect3DSurface9* source = nullptr;
    IDirect3DSurface9* back = nullptr;
    // 1024 / 421 is about 2.43 and 768 / 293 about 2.62, so no whole-number pixel repeat fits
    // either axis.
    d.device->CreateRenderTarget(421, 293, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &source, nullptr);
    d.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    for (auto _ : state)
        d.device->StretchRect(source, nullptr, back, nullptr, D3DTEXF_POINT);
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
    // GetBackBuffer adds a reference, so back is released like source, before d goes.
    back->Release();
    source->Release();
}
BENCHMARK(StretchRectScaled);

} // namespace
