// A 1024 x 768 picture converted by our blitters and, beside each, by SDL2 on the same pixels.

#include "display/PixelConvert.h"
#include "display/PixelFormat.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int Width = 1024;
constexpr int Height = 768;
constexpr DWORD Key = 0x00FF00FF;

// Noise with a run of key pixels now and then, so that keyed loops meet both kinds.
std::vector<std::uint32_t> Picture32()
{
    std::vector<std::uint32_t> pixels(std::size_t(Width) * Height);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        pixels[i] = (i / 7) % 5 == 0 ? Key : (seed >> 8) & 0x00FFFFFF;
    }
    return pixels;
}

template <typename T>
std::vector<T> Narrow(const std::vector<std::uint32_t>& pixels)
{
    std::vector<T> out(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        out[i] = static_cast<T>(pixels[i] ^ (pixels[i] >> 16));
    return out;
}

// A whole picture in memory: already addressable, so locking it changes nothing.
struct Picture : Tarnwel::CSurface {
    Picture(DWORD format, void* pixels) { Set(Width, Height, format, Width, pixels, 0, 1); }
};

void SetBytes(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

void Ours_X8R8G8B8_To_R5G6B5(benchmark::State& state)
{
    auto source = Picture32();
    std::vector<std::uint16_t> destination(source.size());
    Picture from(PF_X8R8G8B8, source.data());
    Picture to(PF_R5G6B5, destination.data());
    for (auto _ : state) {
        ConvertSurface(&to, &from);
        benchmark::DoNotOptimize(destination.data());
    }
    SetBytes(state);
}

void Sdl_X8R8G8B8_To_R5G6B5(benchmark::State& state)
{
    auto source = Picture32();
    std::vector<std::uint16_t> destination(source.size());
    for (auto _ : state) {
        SDL_ConvertPixels(Width, Height, SDL_PIXELFORMAT_RGB888, source.data(), Width * 4, SDL_PIXELFORMAT_RGB565,
                          destination.data(), Width * 2);
        benchmark::DoNotOptimize(destination.data());
    }
    SetBytes(state);
}

void Ours_R5G6B5_To_X8R8G8B8(benchmark::State& state)
{
    auto source = Narrow<std::uint16_t>(Picture32());
    std::vector<std::uint32_t> destination(source.size());
    Picture from(PF_R5G6B5, source.data());
    Picture to(PF_X8R8G8B8, destination.data());
    for (auto _ : state) {
        ConvertSurface(&to, &from);
        benchmark::DoNotOptimize(destination.data());
    }
    SetBytes(state);
}

void Sdl_R5G6B5_To_X8R8G8B8(benchmark::State& state)
{
    auto source = Narrow<std::uint16_t>(Picture32());
    std::vector<std::uint32_t> destination(source.size());
    for (auto _ : state) {
        SDL_ConvertPixels(Width, Height, SDL_PIXELFORMAT_RGB565, source.data(), Width * 2, SDL_PIXELFORMAT_RGB888,
                          destination.data(), Width * 4);
        benchmark::DoNotOptimize(destination.data());
    }
    SetBytes(state);
}

// Colour-keyed x8r8g8b8 into a8r8g8b8: key pixels become transparent, the rest opaque.
void Ours_Keyed_X8R8G8B8_To_A8R8G8B8(benchmark::State& state)
{
    auto source = Picture32();
    std::vector<std::uint32_t> destination(source.size());
    Picture from(PF_X8R8G8B8, source.data());
    Picture to(PF_A8R8G8B8, destination.data());
    for (auto _ : state) {
        ConvertSurfaceKeyed(&to, &from, Key);
        benchmark::DoNotOptimize(destination.data());
    }
    SetBytes(state);
}

void Sdl_X8R8G8B8_To_A8R8G8B8(benchmark::State& state)
{
    auto source = Picture32();
    std::vector<std::uint32_t> destination(source.size());
    for (auto _ : state) {
        SDL_ConvertPixels(Width, Height, SDL_PIXELFORMAT_RGB888, source.data(), Width * 4, SDL_PIXELFORMAT_ARGB8888,
                          destination.data(), Width * 4);
        benchmark::DoNotOptimize(destination.data());
    }
    SetBytes(state);
}

// SDL's own colour-keyed path: a blit that skips key pixels.
void Sdl_KeyedBlit_X8R8G8B8_To_A8R8G8B8(benchmark::State& state)
{
    auto source = Picture32();
    std::vector<std::uint32_t> destination(source.size());
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(source.data(), Width, Height, 32, Width * 4, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(destination.data(), Width, Height, 32, Width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetColorKey(from, SDL_TRUE, Key);
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
    for (auto _ : state) {
        SDL_BlitSurface(from, nullptr, to, nullptr);
        benchmark::DoNotOptimize(destination.data());
    }
    SDL_FreeSurface(to);
    SDL_FreeSurface(from);
    SetBytes(state);
}

std::vector<std::uint8_t> Indices()
{
    auto pixels = Picture32();
    std::vector<std::uint8_t> indices(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(pixels[i]);
    return indices;
}

std::vector<std::uint32_t> Palette()
{
    std::vector<std::uint32_t> palette(256);
    for (std::uint32_t i = 0; i < 256; ++i)
        palette[i] = (i << 16) | ((255 - i) << 8) | (i * 7 & 0xFF);
    return palette;
}

void Ours_P8_To_X8R8G8B8(benchmark::State& state)
{
    auto source = Indices();
    auto entries = Palette();
    std::vector<std::uint32_t> destination(source.size());
    Picture from(PF_P8, source.data());
    Picture to(PF_X8R8G8B8, destination.data());
    Tarnwel::CSurface palette;
    palette.Set(256, 1, PF_X8R8G8B8, 256, entries.data(), 0, 1);
    for (auto _ : state) {
        ConvertSurfacePalette(&to, &from, &palette);
        benchmark::DoNotOptimize(destination.data());
    }
    SetBytes(state);
}

void Sdl_P8_To_X8R8G8B8(benchmark::State& state)
{
    auto source = Indices();
    auto entries = Palette();
    std::vector<std::uint32_t> destination(source.size());
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(source.data(), Width, Height, 8, Width, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(destination.data(), Width, Height, 32, Width * 4, SDL_PIXELFORMAT_RGB888);
    std::vector<SDL_Color> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[i] = SDL_Color{Uint8(entries[i] >> 16), Uint8(entries[i] >> 8), Uint8(entries[i]), 255};
    SDL_SetPaletteColors(from->format->palette, colors.data(), 0, 256);
    for (auto _ : state) {
        SDL_BlitSurface(from, nullptr, to, nullptr);
        benchmark::DoNotOptimize(destination.data());
    }
    SDL_FreeSurface(to);
    SDL_FreeSurface(from);
    SetBytes(state);
}

} // namespace

BENCHMARK(Ours_X8R8G8B8_To_R5G6B5);
BENCHMARK(Sdl_X8R8G8B8_To_R5G6B5);
BENCHMARK(Ours_R5G6B5_To_X8R8G8B8);
BENCHMARK(Sdl_R5G6B5_To_X8R8G8B8);
BENCHMARK(Ours_Keyed_X8R8G8B8_To_A8R8G8B8);
BENCHMARK(Sdl_X8R8G8B8_To_A8R8G8B8);
BENCHMARK(Sdl_KeyedBlit_X8R8G8B8_To_A8R8G8B8);
BENCHMARK(Ours_P8_To_X8R8G8B8);
BENCHMARK(Sdl_P8_To_X8R8G8B8);
