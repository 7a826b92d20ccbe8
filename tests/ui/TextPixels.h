#pragma once

// What the text widgets' tests read back: one frame of items on a black screen, the pixels of
// a surface, GDI's own measure of a font, and counts of exact colours in a rectangle.

#include "WidgetCore.h"

#include "core/Item.h"
#include "display/device/Display.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/surface/PixelFormat.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

// One frame of the items on a black screen; the screen's pixels after it.
inline std::vector<DWORD> PaintAlone(std::initializer_list<CItem*> items)
{
    CDisplay::Clear(1 | 2, CColor(0xFF000000), 1.0f, 0);
    CDisplay::BeginScene();
    for (CItem* item : items)
        item->OnPaint();
    CDisplay::EndScene();
    return ScreenPixels();
}

// The pixels of a 32-bit surface, row by row without padding, their top byte dropped.
inline std::vector<DWORD> SurfacePixels(Tarnwel::CDirectDrawSurface& surface)
{
    std::vector<DWORD> pixels;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&surface, Tarnwel::SurfaceLockRead);
    if (surface.bits == nullptr || GetPixelFormat(surface.format).BytesPerPixel() != 4)
        return pixels;
    pixels.resize(std::size_t(surface.width) * surface.height);
    for (DWORD y = 0; y < surface.height; ++y)
        for (DWORD x = 0; x < surface.width; ++x)
            pixels[std::size_t(y) * surface.width + x] =
                static_cast<const DWORD*>(surface.bits)[std::size_t(y) * surface.pitch + x] & 0xFFFFFF;
    return pixels;
}

// A memory DC with one of the font manager's fonts, to measure with GDI itself.
struct FontDC {
    explicit FontDC(HFONT font) : dc(CreateCompatibleDC(nullptr)) { SelectObject(dc, font); }
    ~FontDC() { DeleteDC(dc); }
    FontDC(const FontDC&) = delete;
    FontDC& operator=(const FontDC&) = delete;
    LONG Height() const
    {
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        return metrics.tmHeight;
    }
    LONG Width(const std::string& text) const
    {
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
        return size.cx;
    }
    HDC dc;
};

// The pixels of the rectangle (inclusive, cut to the screen) that equal colour.
inline int CountColour(const std::vector<DWORD>& pixels, int width, const CClipRect& rect, DWORD colour)
{
    const int height = int(pixels.size()) / width;
    int count = 0;
    for (LONG y = std::max<LONG>(rect.top, 0); y <= std::min<LONG>(rect.bottom, height - 1); ++y)
        for (LONG x = std::max<LONG>(rect.left, 0); x <= std::min<LONG>(rect.right, width - 1); ++x)
            count += pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] == colour ? 1 : 0;
    return count;
}

// The pixels of the rectangle that are the colour at some coverage over black, bright enough
// to tell colours apart: each channel within 2 of the colour's scaled to the pixel's
// strongest channel.
inline int CountTint(const std::vector<DWORD>& pixels, int width, const CClipRect& rect, DWORD colour)
{
    const auto channel = [](DWORD value, int shift) { return int((value >> shift) & 0xFF); };
    const int strongest = std::max({channel(colour, 16), channel(colour, 8), channel(colour, 0)});
    const int height = int(pixels.size()) / width;
    int count = 0;
    for (LONG y = std::max<LONG>(rect.top, 0); y <= std::min<LONG>(rect.bottom, height - 1); ++y)
        for (LONG x = std::max<LONG>(rect.left, 0); x <= std::min<LONG>(rect.right, width - 1); ++x) {
            const DWORD p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            const int level = std::max({channel(p, 16), channel(p, 8), channel(p, 0)});
            if (level < 64)
                continue;
            bool same = true;
            for (int shift : {16, 8, 0})
                same = same && std::abs(channel(p, shift) - channel(colour, shift) * level / strongest) <= 2;
            count += same ? 1 : 0;
        }
    return count;
}

// The rectangle grown by a pixel on every side, for glyphs that reach past their box.
inline CClipRect Grown(const CClipRect& rect)
{
    return CClipRect(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1);
}

// The strongest channel of any pixel of the rectangle.
inline DWORD Brightest(const std::vector<DWORD>& pixels, int width, const CClipRect& rect)
{
    const int height = int(pixels.size()) / width;
    DWORD brightest = 0;
    for (LONG y = std::max<LONG>(rect.top, 0); y <= std::min<LONG>(rect.bottom, height - 1); ++y)
        for (LONG x = std::max<LONG>(rect.left, 0); x <= std::min<LONG>(rect.right, width - 1); ++x) {
            const DWORD p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            brightest = std::max({brightest, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
        }
    return brightest;
}
