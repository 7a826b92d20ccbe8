// Software drawing and the software rectangle copy over 1024 x 768 surfaces in memory.

#include "display/surface/PixelFormat.h"
#include "display/surface/SoftBlit.h"
#include "display/surface/SurfaceDraw.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Times fills, clipped lines, text and rectangle copies on surfaces whose pixels sit in ordinary
// vectors, so no window or display device is set up here. Each benchmark builds its canvases
// before the timing loop and reuses them, which keeps allocation out of the measurement. The
// registrations at the end pick the pixel format or the scaling.
constexpr DWORD Width = 1024;
constexpr DWORD Height = 768;

// Pixels of its own, found locked so that no routine locks it.
struct Canvas : Tarnwel::CSurface {
    std::vector<std::uint8_t> pixels;
    explicit Canvas(DWORD format) : pixels(std::size_t(Width) * Height * GetPixelFormat(format).BytesPerPixel())
    {
        // Called in the body because the base surface is built before pixels exists. The pointer
        // holds only while the vector is not resized.
        Set(Width, Height, format, Width, pixels.data(), Tarnwel::SurfaceLockWrite, 1);
    }
};

void FillRect(benchmark::State& state, DWORD format)
{
    Canvas canvas(format);
    for (auto _ : state) {
        SurfaceFillRect(canvas, CClipRect(0, 0, Width - 1, Height - 1), CColor(0xFF336699));
        // Makes the compiler assume the pixels are read, so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

void Lines(benchmark::State& state, DWORD format)
{
    Canvas canvas(format);
    const CClipRect clip(10, 10, Width - 11, Height - 11);
    for (auto _ : state) {
        // A fan of 256 lines from outside the clip to across it, each clipped once.
        for (LONG i = 0; i < 256; ++i)
            SurfaceDrawLine(canvas, {-100 + 5 * i, -50},
                            {static_cast<LONG>(Width) + 100 - 4 * i, static_cast<LONG>(Height) + 60}, clip,
                            CColor(0xFFFFFFFF));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}

void Text(benchmark::State& state)
{
    Canvas canvas(PF_X8R8G8B8);
    const char line[] = "Images par seconde : 60  (x=1024 y=768) \xDB\xB0\xB1\xB2";
    for (auto _ : state) {
        for (LONG row = 0; row < 40; ++row)
            SurfaceDrawText(canvas, {4, 16 * row}, line, CColor(0xFFFFFF00));
        benchmark::ClobberMemory();
    }
    // Counts characters; the one taken off is the terminating null.
    state.SetItemsProcessed(state.iterations() * 40 * (sizeof line - 1));
}

void Blit(benchmark::State& state, bool scaled)
{
    Canvas source(PF_R5G6B5);
    Canvas destination(PF_R5G6B5);
    const CClipRect from =
        scaled ? CClipRect(0, 0, Width / 2 - 1, Height / 2 - 1) : CClipRect(0, 0, Width - 1, Height - 1);
    for (auto _ : state) {
        // Corners are inclusive: -16 to 1007 is 1024 columns, so the full source copies one to one
        // and the 512 x 384 one doubles. The offset puts 16 columns and rows outside the
        // destination, so clipping is exercised too.
        CSoftBlit(&destination, CClipRect(-16, -16, Width - 17, Height - 17), &source, from, 0).Run();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

} // namespace

BENCHMARK_CAPTURE(FillRect, l8, PF_L8);
BENCHMARK_CAPTURE(FillRect, r5g6b5, PF_R5G6B5);
BENCHMARK_CAPTURE(FillRect, r8g8b8, PF_R8G8B8);
BENCHMARK_CAPTURE(FillRect, x8r8g8b8, PF_X8R8G8B8);
BENCHMARK_CAPTURE(Lines, r5g6b5, PF_R5G6B5);
BENCHMARK_CAPTURE(Lines, x8r8g8b8, PF_X8R8G8B8);
BENCHMARK(Text);
BENCHMARK_CAPTURE(Blit, same_size, false);
BENCHMARK_CAPTURE(Blit, scaled_twice, true);
