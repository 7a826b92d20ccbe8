#include "sound/movie/QmvPlayer.h"

#include "platform/gdi/DisplaySettings.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/win32/Kernel32.h"
#include "platform/win32/SystemMetrics.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"

#include <cstring>

// The window road: a bitmap that the clock decodes into, and a thread that copies it into the
// window after each frame.

namespace {

constexpr int WindowSlots = 16;
constexpr int ClassNameSize = 256;

} // namespace

int QmvPlayer::StartWindowMode(HWND window)
{
    // The bitmap holds 5-5-5 or 32-bit pixels, and no output format decodes nothing into it.
    if (m_bytesPerPixel == 0 || m_bits[1] == 6) {
        if (const int code = SetPixelFormat(m_bytesPerPixel == 0 ? 1 : 2); code != Ok)
            return code;
    }
    try {
        m_windowRows.assign(std::size_t(m_width) * std::size_t(m_height) * 3, 0);
    } catch (const std::bad_alloc&) {
        return NoMemory;
    }
    void* pixels = nullptr;
    m_dib = CreateFrameDib(window, &pixels);
    if (!m_dib)
        return WindowFailure;
    m_window = window;
    m_target = pixels;
    if (!m_keepDisplay) {
        m_savedScreenWidth = GetSystemMetrics(SM_CXSCREEN);
        m_savedScreenHeight = GetSystemMetrics(SM_CYSCREEN);
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        mode.dmPelsWidth = static_cast<DWORD>(m_outputWidth);
        mode.dmPelsHeight = static_cast<DWORD>(m_outputHeight);
        // Refused: the display stays as it is and nothing is put back later.
        m_displaySwitched = ChangeDisplaySettingsA(&mode, 0) == DISP_CHANGE_SUCCESSFUL;
        m_keepDisplay = !m_displaySwitched;
    }
    return Ok;
}

HBITMAP QmvPlayer::CreateFrameDib(HWND window, void** pixels) const
{
    HDC dc = GetDC(window);
    if (!dc)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_outputWidth;
    info.bmiHeader.biHeight = -m_outputHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = m_bytesPerPixel == 2 ? 16 : 32;
    info.bmiHeader.biCompression = BI_RGB;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
    ReleaseDC(window, dc);
    return bitmap;
}

int QmvPlayer::PlayInWindow(const char* name, HWND parent, int frameLimit)
{
    if (Open(name, 0) != Ok)
        return m_error = Refused;
    GetFrameEvent();
    if (frameLimit != 0)
        SetFrameLimit(frameLimit);
    char className[ClassNameSize + 1] = {};
    GetClassNameA(parent, className, ClassNameSize);
    // Always a child: a window of its own would need the display switched to the movie's size,
    // and here the display keeps the desktop's mode.
    auto* instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
    m_ownWindow = CreateWindowExA(0, className, "", WS_CHILD, m_windowX, m_windowY, m_outputWidth, m_outputHeight,
                                  parent, nullptr, instance, nullptr);
    if (!m_ownWindow) {
        Close();
        return m_error = WindowFailure;
    }
    // The movie always starts: it has its window whichever road its sound takes.
    // A failed play closes the player, and the window with it; a silent one goes on.
    if (const int code = Play(m_ownWindow, WindowMode, 0, WindowSlots); !m_open)
        return code;
    ShowWindow(m_ownWindow, SW_SHOW);
    SetWindowPos(m_ownWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetFocus(parent);
    m_windowThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &WindowThread, this, 0, nullptr));
    if (!m_windowThread)
        m_error = ThreadFailure;
    return m_error;
}

unsigned QmvPlayer::WindowThread(void* player)
{
    auto* self = static_cast<QmvPlayer*>(player);
    self->RunWindow();
    return static_cast<unsigned>(self->m_error.load());
}

void QmvPlayer::RunWindow()
{
    while (Running()) {
        Sleep(1);
        WaitForSingleObject(m_frameEvent, INFINITE);
        if (Running() && m_dib)
            ShowFrame();
    }
}

void QmvPlayer::ShowFrame()
{
    HDC dc = GetDC(m_window);
    if (!dc)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, m_dib);
    {
        // The clock's thread decodes the next frame into the same bitmap.
        std::lock_guard picture(m_pictureLock);
        BitBlt(dc, 0, 0, m_outputWidth, m_outputHeight, memory, 0, 0, SRCCOPY);
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(m_window, dc);
}

void QmvPlayer::StopWindowThread()
{
    if (!m_windowThread)
        return;
    // The thread waits for a frame that a stopped clock would never give.
    if (m_frameEvent)
        SetEvent(m_frameEvent);
    WaitForSingleObject(m_windowThread, INFINITE);
    DWORD code = 0;
    if (GetExitCodeThread(m_windowThread, &code) && m_error == Ok)
        m_error = static_cast<int>(code);
    CloseHandle(m_windowThread);
    m_windowThread = nullptr;
}

void QmvPlayer::CloseWindowMode()
{
    if (m_displaySwitched) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        mode.dmPelsWidth = static_cast<DWORD>(m_savedScreenWidth);
        mode.dmPelsHeight = static_cast<DWORD>(m_savedScreenHeight);
        ChangeDisplaySettingsA(&mode, 0);
    }
    m_displaySwitched = false;
    if (m_dib)
        DeleteObject(m_dib);
    m_dib = nullptr;
    m_window = nullptr;
    m_windowRows = {};
    if (m_ownWindow)
        DestroyWindow(m_ownWindow);
    m_ownWindow = nullptr;
}

void QmvPlayer::ConvertRgbRows(const std::uint8_t* rows, std::uint8_t* into) const
{
    const std::size_t pixels = std::size_t(m_width) * std::size_t(m_height);
    const int red = m_rgbOrder ? 0 : 2;
    const int blue = 2 - red;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = rows + 3 * i;
        const std::uint32_t r = p[red], g = p[1], b = p[blue];
        if (m_bytesPerPixel == 4) {
            const std::uint32_t word = r << 16 | g << 8 | b;
            std::memcpy(into + 4 * i, &word, 4);
            continue;
        }
        const auto word = static_cast<std::uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        std::memcpy(into + 2 * i, &word, 2);
    }
}
