#pragma once

// A device context over a buffer of 32-bit pixels owned by the test, for reading back what
// GDI text output drew.

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class PixelDC {
public:
    PixelDC(int width, int height, std::uint32_t fill)
        : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, fill)
    {
        m_dc = GdiCreateSurfaceDC(m_pixels.data(), width * 4, width, height);
    }
    ~PixelDC() { GdiDeleteSurfaceDC(m_dc); }
    PixelDC(const PixelDC&) = delete;
    PixelDC& operator=(const PixelDC&) = delete;

    HDC dc() const { return m_dc; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    std::uint32_t at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }

    // The smallest box holding every pixel that differs from the fill; empty (right <= left)
    // when nothing changed.
    RECT changed(std::uint32_t fill) const
    {
        RECT box{m_width, m_height, 0, 0};
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (at(x, y) != fill) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
    HDC m_dc = nullptr;
};
