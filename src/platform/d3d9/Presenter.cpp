/*
 * Puts finished back buffers on screen through SDL and records each shown frame for the window
 * layer. Show drives the work: it finds or creates the window, then the renderer and a streaming
 * texture, each made on first need and reused while it still fits. A 32-bit back buffer with no
 * child windows over it is uploaded directly; otherwise a converted copy is composed and uploaded.
 * Configure and the window-destroyed hook discard what no longer matches, and the next Show
 * rebuilds it if the window still exists.
 */
#include "platform/d3d9/Presenter.h"

#include "platform/d3d9/WindowLink.h"
#include "platform/win32/ChildWindowFrames.h"
#include "platform/win32/PresentedFrame.h"
#include "platform/win32/Window.h"

#include <SDL.h>

#include <cstring>

namespace {

// The textures of the back buffers shown as they are.
Uint32 SdlFormatOf(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_X8R8G8B8:
        // SDL2's RGB888 is a 32-bit word with an unused top byte, so the pixels match X8R8G8B8
        // without conversion.
        return SDL_PIXELFORMAT_RGB888;
    case D3DFMT_A8R8G8B8:
        return SDL_PIXELFORMAT_ARGB8888;
    default:
        return SDL_PIXELFORMAT_UNKNOWN;
    }
}

// An R5G6B5 back buffer is shown as words.
bool IsShown(D3DFORMAT format) { return SdlFormatOf(format) != SDL_PIXELFORMAT_UNKNOWN || format == D3DFMT_R5G6B5; }

// The back buffer as 0x00RRGGBB words, rows packed; a 32-bit one's top byte as it is.
std::vector<std::uint32_t> FrameWords(const PixelStore& backBuffer)
{
    const int width = static_cast<int>(backBuffer.width), height = static_cast<int>(backBuffer.height);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = backBuffer.Row(static_cast<unsigned>(y));
        // Rows are copied one by one because the source pitch may exceed width * 4, while the
        // result has no gaps.
        std::uint32_t* out = &words[static_cast<std::size_t>(y) * width];
        if (backBuffer.info->format != D3DFMT_R5G6B5) {
            std::memcpy(out, row, static_cast<std::size_t>(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // The 16-bit pixel is stored low byte first.
            const std::uint32_t p = row[2 * x] | static_cast<std::uint32_t>(row[2 * x + 1]) << 8;
            const std::uint32_t r = p >> 11 & 0x1F, g = p >> 5 & 0x3F, b = p & 0x1F;
            // The top bits are repeated in the low ones so that full intensity stays full: 31
            // becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. The word 0xF800 gives
            // 0x00FF0000.
            out[x] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
        }
    }
    return words;
}

} // namespace

Presenter::Presenter(HWND window) : m_handle(window)
{
    // A failure is remembered, not reported: Show then returns false, and the destructor skips the
    // matching quit.
    m_videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The hook keeps this object's address, which is why copying is deleted and the destructor
    // must remove it.
    AddWindowDestroyHook(OnWindowDestroyed, this);
}

Presenter::~Presenter()
{
    RemoveWindowDestroyHook(OnWindowDestroyed, this);
    DropRenderer();
    // A window found through the handle belongs to the program and is never destroyed here. The
    // renderer goes first, since it was made on the window.
    if (m_ownsWindow && m_window != nullptr) {
        SDL_DestroyWindow(m_window);
    } else if (m_window != nullptr && m_fullScreen) {
        // The device's full screen goes with it: the program's window is given back as a window.
        SDL_SetWindowFullscreen(m_window, 0);
    }
    if (m_videoReady)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Presenter::DropRenderer()
{
    // The texture belongs to the renderer and must go before it, as destroying the renderer also
    // frees its textures.
    if (m_texture != nullptr)
        SDL_DestroyTexture(m_texture);
    if (m_renderer != nullptr)
        SDL_DestroyRenderer(m_renderer);
    m_texture = nullptr;
    m_renderer = nullptr;
    m_textureFormat = D3DFMT_UNKNOWN;
}

void Presenter::OnWindowDestroyed(HWND window, void* self)
{
    Presenter& presenter = *static_cast<Presenter*>(self);
    // The hook reports other windows too, and a window of our own does not depend on the handle's.
    if (window != presenter.m_handle || presenter.m_ownsWindow)
        return;
    presenter.DropRenderer();
    presenter.m_window = nullptr;
    // Blocks Show from now on, so it does not create a substitute window; Configure lifts this
    // when given a different handle.
    presenter.m_windowGone = true;
    ForgetPresentedFrame(window);
}

void Presenter::Configure(HWND window, bool fullScreen, bool vsync)
{
    // The comparisons need the old values, so they come before the assignments. Vsync is chosen
    // when the renderer is created, so changing it takes a new renderer.
    if (window != m_handle || vsync != m_vsync)
        DropRenderer();
    if (window != m_handle && !m_ownsWindow)
        m_window = nullptr;
    if (window != m_handle)
        m_windowGone = false;
    m_handle = window;
    m_fullScreen = fullScreen;
    m_vsync = vsync;
    // With no window yet, the mode is only stored, and EnsureWindow applies it later.
    if (m_window != nullptr)
        SDL_SetWindowFullscreen(m_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Presenter::ClientSize(HWND window, UINT& width, UINT& height)
{
    int w = 0;
    int h = 0;
    RECT client{};
    if (!D3D9_HasWindowResolver() && GetClientRect(window, &client)) {
        // The window layer's own client area: SDL reports a window it shows full screen at the
        // desktop's size, and a hidden one at the size it was made with.
        w = static_cast<int>(client.right - client.left);
        h = static_cast<int>(client.bottom - client.top);
    } else if (SDL_Window* found = D3D9_FindWindow(window)) {
        SDL_GetWindowSize(found, &w, &h);
    }
    // On failure width and height keep the caller's values.
    if (w <= 0 || h <= 0)
        return false;
    width = static_cast<UINT>(w);
    height = static_cast<UINT>(h);
    return true;
}

bool Presenter::EnsureWindow(UINT width, UINT height)
{
    if (m_window != nullptr)
        return true;
    m_window = D3D9_FindWindow(m_handle);
    if (m_window == nullptr) {
        m_window = SDL_CreateWindow("Fendral", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    static_cast<int>(width), static_cast<int>(height), 0);
        // Ownership is recorded only when creation succeeded; it decides whether the destructor
        // destroys the window.
        m_ownsWindow = m_window != nullptr;
    }
    if (m_window != nullptr && m_fullScreen)
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return m_window != nullptr;
}

bool Presenter::EnsureTexture(UINT width, UINT height, D3DFORMAT format)
{
    if (m_renderer == nullptr) {
        m_renderer = SDL_CreateRenderer(m_window, -1, m_vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (m_renderer == nullptr)
            return false;
    }
    // A change of size or format needs a new texture, as SDL fixes both at creation.
    if (m_texture != nullptr && m_textureWidth == width && m_textureHeight == height && m_textureFormat == format)
        return true;
    if (m_texture != nullptr)
        SDL_DestroyTexture(m_texture);
    m_texture = SDL_CreateTexture(m_renderer, SdlFormatOf(format), SDL_TEXTUREACCESS_STREAMING, static_cast<int>(width),
                                  static_cast<int>(height));
    // Stored even if creation failed; the null check above still makes the next call try again.
    m_textureWidth = width;
    m_textureHeight = height;
    m_textureFormat = format;
    return m_texture != nullptr;
}

bool Presenter::ShowPixels(const void* pixels, std::size_t pitch, UINT width, UINT height, D3DFORMAT format)
{
    if (!EnsureTexture(width, height, format) ||
        SDL_UpdateTexture(m_texture, nullptr, pixels, static_cast<int>(pitch)) != 0)
        return false;
    SDL_RenderClear(m_renderer);
    // The null rectangles stretch the whole texture over the whole target, so a back buffer of
    // another size is scaled.
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
    return true;
}

bool Presenter::Show(const PixelStore& backBuffer)
{
    if (m_windowGone || !m_videoReady || !IsShown(backBuffer.info->format))
        return false;
    if (!EnsureWindow(backBuffer.width, backBuffer.height))
        return false;
    const int width = static_cast<int>(backBuffer.width), height = static_cast<int>(backBuffer.height);
    const std::vector<ChildWindowPlace> children = ShownChildWindows(m_handle);
    if (children.empty() && backBuffer.info->format != D3DFMT_R5G6B5) {
        if (!ShowPixels(backBuffer.bytes.data(), backBuffer.pitch, backBuffer.width, backBuffer.height,
                        backBuffer.info->format))
            return false;
        // Recorded only after the pixels were shown, so a failed Show leaves the kept frame as it
        // was.
        SetPresentedFrame(m_handle, reinterpret_cast<const std::uint32_t*>(backBuffer.bytes.data()),
                          static_cast<int>(backBuffer.pitch), width, height);
        return true;
    }
    // The children go over a copy: the back buffer stays what was drawn.
    std::vector<std::uint32_t> frame = FrameWords(backBuffer);
    DrawChildWindowFrames(m_handle, children, frame.data(), width, height);
    // The copy is packed, so its pitch is four bytes per pixel. For an A8R8G8B8 back buffer this
    // format differs from the direct path's, so the texture is remade whenever children appear or
    // vanish.
    if (!ShowPixels(frame.data(), backBuffer.width * 4u, backBuffer.width, backBuffer.height, D3DFMT_X8R8G8B8))
        return false;
    SetPresentedFrame(m_handle, frame.data(), width * 4, width, height);
    return true;
}
