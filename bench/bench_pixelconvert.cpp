// A 1024 x 768 picture converted by our blitters and, beside each, by SDL2 on the same pixels.

#include "display/surface/BlitRows.h"
#include "display/surface/PixelConvert.h"
#include "display/surface/PixelFormat.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Times four ways of converting one generated picture and registers them in pairs, so that a
// blitter's result stands next to SDL's under the same case name. Each benchmark body builds its
// source and destination buffers before the timed loop, converts the whole picture once per
// iteration and reports pixels as items. The source depends only on the pixel size, so two cases
// with equal source sizes read identical bytes. Buffers are sized from the format or from the byte
// counts given at registration, and these must agree with what the converter reads and writes.
constexpr int Width = 1024;
constexpr int Height = 768;
constexpr DWORD Key = 0x00FF00FF;

// Noise with a run of key pixels now and then, so that keyed loops meet both kinds, in
// little-endian pixels of 1, 2 or 4 bytes.
std::vector<std::uint8_t> Picture(std::size_t bytes)
{
    // Width is widened to size_t first, so the whole product is computed in that type.
    std::vector<std::uint8_t> pixels(std::size_t(Width) * Height * bytes);
    // A fixed seed gives the same noise on every call, which keeps the paired benchmarks and
    // repeated runs comparable.
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < pixels.size() / bytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Runs of seven pixels, one run in five holding the key: pixels 0 to 6 are key, 7 to 34
        // noise, 35 to 41 key again. The mask leaves the top byte of the noise zero, as it is in
        // Key.
        const std::uint32_t value = (i / 7) % 5 == 0 ? Key : (seed >> 8) & 0x00FFFFFF;
        // Copies the low bytes of value, so narrower pixels get a truncated key: 0x00FF in two
        // bytes, 0xFF in one. Copying bytes also suits 3-byte pixels, which no integer type
        // matches.
        std::memcpy(&pixels[i * bytes], &value, bytes);
    }
    return pixels;
}

// The vector fills itself with zeros. SdlBlit relies on this, as its keyed blit leaves skipped
// pixels as they were.
std::vector<std::uint8_t> Blank(std::size_t bytes)
{
    return std::vector<std::uint8_t>(std::size_t(Width) * Height * bytes);
}

std::vector<std::uint32_t> Palette()
{
    std::vector<std::uint32_t> palette(256);
    // Red rises, green falls and blue wraps round, so neighbouring indices differ in all three.
    // Entry 100 has red 100, green 155 and blue 700 & 0xFF = 188, giving 0x00649BBC.
    for (std::uint32_t i = 0; i < 256; ++i)
        palette[i] = (i << 16) | ((255 - i) << 8) | (i * 7 & 0xFF);
    return palette;
}

// A whole picture in memory: already addressable, so locking it changes nothing.
struct PictureSurface : Tarnwel::CSurface {
    // The default size is the full picture; the palette overrides it with 256 by 1. The pixels
    // stay the caller's, so the buffer must outlive the surface.
    PictureSurface(DWORD format, void* pixels, int width = Width, int height = Height)
    {
        Set(width, height, format, width, pixels, 0, 1);
    }
};

enum class Mode { Plain, Keyed, Palette };

// Picks the blitter by mode inside the timed loop; that costs one or two comparisons per 786,432
// pixels. The palette surface is made in all modes but handed over only in Palette mode, which
// expects 1-byte source pixels as indices.
void Ours(benchmark::State& state, DWORD fromFormat, DWORD toFormat, Mode mode)
{
    auto source = Picture(GetPixelFormat(fromFormat).BytesPerPixel());
    auto destination = Blank(GetPixelFormat(toFormat).BytesPerPixel());
    auto entries = Palette();
    // The vectors are declared before the surfaces that point into them, so they are destroyed
    // after them.
    PictureSurface from(fromFormat, source.data());
    PictureSurface to(toFormat, destination.data());
    PictureSurface palette(PF_X8R8G8B8, entries.data(), 256, 1);
    for (auto _ : state) {
        if (mode == Mode::Plain)
            ConvertSurface(&to, &from);
        else if (mode == Mode::Keyed)
            ConvertSurfaceKeyed(&to, &from, Key);
        else
            ConvertSurfacePalette(&to, &from, &palette);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

void SdlConvert(benchmark::State& state, Uint32 fromFormat, Uint32 toFormat)
{
    const int fromBytes = SDL_BYTESPERPIXEL(fromFormat);
    const int toBytes = SDL_BYTESPERPIXEL(toFormat);
    auto source = Picture(fromBytes);
    auto destination = Blank(toBytes);
    for (auto _ : state) {
        // SDL takes its pitches in bytes, so a packed row of 3-byte pixels is 3072 and one of
        // 4-byte pixels 4096.
        SDL_ConvertPixels(Width, Height, fromFormat, source.data(), Width * fromBytes, toFormat, destination.data(),
                          Width * toBytes);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

// SDL's surface blit, for what SDL_ConvertPixels does not do: colour keys (a blit that
// skips key pixels) and palettes.
void SdlBlit(benchmark::State& state, Uint32 fromFormat, Uint32 toFormat, Mode mode)
{
    const int fromBytes = SDL_BYTESPERPIXEL(fromFormat);
    auto source = Picture(fromBytes);
    // Four bytes per pixel is fixed here and in the surface below, so toFormat must be a 32-bit
    // format.
    auto destination = Blank(4);
    // SDL uses the given memory without copying it, and SDL_FreeSurface does not release it: the
    // vectors stay the owners and must outlive both surfaces.
    SDL_Surface* from =
        SDL_CreateRGBSurfaceWithFormatFrom(source.data(), Width, Height, 8 * fromBytes, Width * fromBytes, fromFormat);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(destination.data(), Width, Height, 32, Width * 4, toFormat);
    // Asks for a plain copy, with no blending against the destination.
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
    // The key is compared as a raw pixel of the source format, so Key matches only where Picture
    // stored all four of its bytes.
    if (mode == Mode::Keyed)
        SDL_SetColorKey(from, SDL_TRUE, Key);
    if (mode == Mode::Palette) {
        const auto entries = Palette();
        std::vector<SDL_Color> colors(256);
        for (int i = 0; i < 256; ++i)
            colors[i] = SDL_Color{Uint8(entries[i] >> 16), Uint8(entries[i] >> 8), Uint8(entries[i]), 255};
        // SDL creates the palette together with an indexed surface, so Palette mode needs an
        // indexed fromFormat. SDL copies the colours, so the local vector may go.
        SDL_SetPaletteColors(from->format->palette, colors.data(), 0, 256);
    }
    for (auto _ : state) {
        SDL_BlitSurface(from, nullptr, to, nullptr);
        benchmark::DoNotOptimize(destination.data());
    }
    SDL_FreeSurface(to);
    SDL_FreeSurface(from);
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

// A row converter over the whole picture, rows packed in both buffers.
void Rows(benchmark::State& state, void (*convert)(const void*, void*, DWORD, DWORD, LONG), int fromBytes, int toBytes)
{
    auto source = Picture(fromBytes);
    auto destination = Blank(toBytes);
    for (auto _ : state) {
        convert(source.data(), destination.data(), Width, Height, Width);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

} // namespace

// The second argument names the case and the rest go to the function, so this pair is listed as
// Ours/X8R8G8B8_To_R5G6B5 and SdlConvert/X8R8G8B8_To_R5G6B5.
BENCHMARK_CAPTURE(Ours, X8R8G8B8_To_R5G6B5, PF_X8R8G8B8, PF_R5G6B5, Mode::Plain);
BENCHMARK_CAPTURE(SdlConvert, X8R8G8B8_To_R5G6B5, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565);
BENCHMARK_CAPTURE(Ours, R5G6B5_To_X8R8G8B8, PF_R5G6B5, PF_X8R8G8B8, Mode::Plain);
BENCHMARK_CAPTURE(SdlConvert, R5G6B5_To_X8R8G8B8, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB888);
// Colour-keyed x8r8g8b8 into a8r8g8b8: key pixels become transparent, the rest opaque.
BENCHMARK_CAPTURE(Ours, Keyed_X8R8G8B8_To_A8R8G8B8, PF_X8R8G8B8, PF_A8R8G8B8, Mode::Keyed);
// The same pair of formats without a key test, to show what the keying itself costs.
BENCHMARK_CAPTURE(SdlConvert, X8R8G8B8_To_A8R8G8B8, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888);
BENCHMARK_CAPTURE(SdlBlit, Keyed_X8R8G8B8_To_A8R8G8B8, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, Mode::Keyed);
BENCHMARK_CAPTURE(Ours, R8G8B8_To_X8R8G8B8, PF_R8G8B8, PF_X8R8G8B8, Mode::Plain);
BENCHMARK_CAPTURE(SdlConvert, R8G8B8_To_X8R8G8B8, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_RGB888);
BENCHMARK_CAPTURE(Ours, P8_To_X8R8G8B8, PF_P8, PF_X8R8G8B8, Mode::Palette);
// Index pixels are the low bytes of the generated values, so key runs become index 255.
BENCHMARK_CAPTURE(SdlBlit, P8_To_X8R8G8B8, SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_RGB888, Mode::Palette);

// The row converters, each beside SDL's conversion of the same pair (undithered where ours
// dithers). Our 24-bit pixels are blue, green, red in memory: SDL's BGR24.
BENCHMARK_CAPTURE(Rows, BlitRows32To32, BlitRows32To32, 4, 4);
BENCHMARK_CAPTURE(SdlConvert, BlitRows32To32, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888);
BENCHMARK_CAPTURE(Rows, BlitRows16, BlitRows16, 2, 2);
// Source and destination formats are equal here, so no channel has to be converted.
BENCHMARK_CAPTURE(SdlConvert, BlitRows16, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB565);
BENCHMARK_CAPTURE(Rows, BlitRows16To32, BlitRows16To32, 2, 4);
BENCHMARK_CAPTURE(SdlConvert, BlitRows16To32, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB888);
BENCHMARK_CAPTURE(Rows, BlitRows24To32, BlitRows24To32, 3, 4);
BENCHMARK_CAPTURE(SdlConvert, BlitRows24To32, SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_ARGB8888);
BENCHMARK_CAPTURE(Rows, BlitRows32To555Dither, BlitRows32To555Dither, 4, 2);
BENCHMARK_CAPTURE(SdlConvert, BlitRows32To555Dither, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB555);
BENCHMARK_CAPTURE(Rows, BlitRows32To565Dither, BlitRows32To565Dither, 4, 2);
BENCHMARK_CAPTURE(SdlConvert, BlitRows32To565Dither, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565);
BENCHMARK_CAPTURE(Rows, BlitRows24To555Dither, BlitRows24To555Dither, 3, 2);
BENCHMARK_CAPTURE(SdlConvert, BlitRows24To555Dither, SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_RGB555);
BENCHMARK_CAPTURE(Rows, BlitRows24To565Dither, BlitRows24To565Dither, 3, 2);
BENCHMARK_CAPTURE(SdlConvert, BlitRows24To565Dither, SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_RGB565);
