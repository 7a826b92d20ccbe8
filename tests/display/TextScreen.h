#pragma once

// What the font manager's tests stand on: the real display, and a core that holds a screen
// surface and the text surface and tiles, as the core makes them.

#include "display/surface/DirectDrawSurface.h"
#include "display/device/Display.h"
#include "display/surface/PixelFormat.h"
#include "display/text/TextTiles.h"
#include "support/LinkDouble.h"

#include "support/DisplayModule.h"

#include <algorithm>
#include <vector>

// The pixels of a surface, read under a read lock, row by row without padding.
inline std::vector<DWORD> ReadPixels(Tarnwel::CDirectDrawSurface& surface)
{
    std::vector<DWORD> pixels(std::size_t(surface.width) * surface.height);
    const DWORD bytes = GetPixelFormat(surface.format).BytesPerPixel();
    surface.flags |= Tarnwel::SurfaceLockRead;
    surface.VirtualLock(0);
    for (DWORD y = 0; y < surface.height; ++y)
        for (DWORD x = 0; x < surface.width; ++x) {
            const auto* at = static_cast<const BYTE*>(surface.bits) + (std::size_t(y) * surface.pitch + x) * bytes;
            DWORD value = 0;
            std::copy(at, at + bytes, reinterpret_cast<BYTE*>(&value));
            pixels[std::size_t(y) * surface.width + x] = value;
        }
    surface.flags &= Tarnwel::SurfaceUnlockMask;
    surface.VirtualUnlock();
    return pixels;
}

// The box of the pixels that differ from fill (inclusive; empty when none).
inline CClipRect ChangedBox(const std::vector<DWORD>& pixels, DWORD width, DWORD fill, DWORD mask = 0xFFFFFFFF)
{
    const auto height = DWORD(pixels.size() / width);
    CClipRect box(LONG(width), LONG(height), -1, -1);
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            if ((pixels[std::size_t(y) * width + x] & mask) != (fill & mask)) {
                box.left = std::min<LONG>(box.left, LONG(x));
                box.top = std::min<LONG>(box.top, LONG(y));
                box.right = std::max<LONG>(box.right, LONG(x));
                box.bottom = std::max<LONG>(box.bottom, LONG(y));
            }
    return box;
}

// A core with a screen surface and its text surface and tiles, installed while it lives. The
// screen is an off-screen surface of its own, or the display's back buffer (then of the
// display's size).
class TextScreen : public LinkDouble {
public:
    enum class Screen { OffScreen, BackBuffer };

    TextScreen(DWORD width, DWORD height, DWORD screenFormat = PF_X8R8G8B8, Screen kind = Screen::OffScreen)
    {
        InitializeDisplayOnce();
        if (kind == Screen::BackBuffer)
            screen.Attach(CDisplay::GetRenderTarget(0));
        else
            screen.Create(width, height, screenFormat, 0);
        tiles.Create(screen.width, screen.height);
        screenSurface = &screen;
        textTiles = &tiles;
        screenWidth = screen.width;
        screenHeight = screen.height;
    }

    Tarnwel::CDirectDrawSurface& text() { return *tiles.GetTextSurface(); }

    Tarnwel::CDirectDrawSurface screen;
    CTextTiles tiles;
};
