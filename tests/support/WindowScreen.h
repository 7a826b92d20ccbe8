#pragma once

// What a window of the window layer shows on the screen, read back headless: under SDL's dummy
// video driver the presenter's software renderer draws into the SDL window's own surface.

#include "platform/win32/Window.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

// The window's screen pixels as 0x00RRGGBB words, top row first; empty when it has none.
inline std::vector<std::uint32_t> WindowScreen(HWND window, int& width, int& height)
{
    std::vector<std::uint32_t> pixels;
    SDL_Window* sdl = GetSDLWindow(window);
    SDL_Surface* surface = sdl ? SDL_GetWindowSurface(sdl) : nullptr;
    SDL_Surface* words = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0) : nullptr;
    if (!words)
        return pixels;
    width = words->w;
    height = words->h;
    pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row =
            static_cast<const std::uint8_t*>(words->pixels) + static_cast<std::ptrdiff_t>(y) * words->pitch;
        std::memcpy(&pixels[static_cast<std::size_t>(y) * width], row, static_cast<std::size_t>(width) * 4);
    }
    SDL_FreeSurface(words);
    for (std::uint32_t& pixel : pixels)
        pixel &= 0x00FFFFFFu;
    return pixels;
}
