#pragma once

// Shows the back buffer of the software device in an SDL2 window, with the kept frames of the
// window's shown child windows over it (ChildWindowFrames.h), through a streaming texture: of
// a 32-bit back buffer's own format when nothing lies over it, else of 0x00RRGGBB words.
// Headless (SDL_VIDEODRIVER=dummy) it works the same.

#include "platform/raster/PixelStore.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class Presenter {
public:
    // window: the device window, or null to present into a window of our own.
    explicit Presenter(HWND window);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Takes the presentation settings of a creation or a reset.
    void Configure(HWND window, bool fullScreen, bool vsync);
    // Copies the back buffer, with the window's shown children over it, to the window and
    // keeps that frame as the window's (PresentedFrame.h). Returns false when SDL cannot show
    // it, or when the device window has been destroyed.
    bool Show(const PixelStore& backBuffer);

    // The client size of a handle's window: the window layer's client area, or with a resolver
    // installed the resolved SDL window's size; false when the handle has no window.
    static bool ClientSize(HWND window, UINT& width, UINT& height);

private:
    // Frees the renderer and texture made on a device window that is going away.
    static void OnWindowDestroyed(HWND window, void* self);

    bool EnsureWindow(UINT width, UINT height);
    bool EnsureTexture(UINT width, UINT height, D3DFORMAT format);
    // Shows width x height pixels of the format, rows pitch bytes apart, over the whole window.
    bool ShowPixels(const void* pixels, std::size_t pitch, UINT width, UINT height, D3DFORMAT format);
    void DropRenderer();

    bool m_videoReady = false;
    HWND m_handle = nullptr;
    SDL_Window* m_window = nullptr;
    bool m_ownsWindow = false;
    bool m_windowGone = false;
    bool m_fullScreen = false;
    bool m_vsync = true;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    UINT m_textureWidth = 0;
    UINT m_textureHeight = 0;
    D3DFORMAT m_textureFormat = D3DFMT_UNKNOWN;
};
