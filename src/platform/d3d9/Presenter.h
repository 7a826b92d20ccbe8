#pragma once

// Shows the back buffer of the software device in an SDL2 window, through a streaming
// texture of the back buffer's format. Headless (SDL_VIDEODRIVER=dummy) it works the same.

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
    // Copies the back buffer to the window. Returns false when SDL cannot show it, or when
    // the device window has been destroyed.
    bool Show(const PixelStore& backBuffer);

    // The client size of a handle's window; false when the handle has no window.
    static bool ClientSize(HWND window, UINT& width, UINT& height);

private:
    // Frees the renderer and texture made on a device window that is going away.
    static void OnWindowDestroyed(HWND window, void* self);

    bool EnsureWindow(UINT width, UINT height);
    bool EnsureTexture(const PixelStore& backBuffer);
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
