/*
 * Builds the bitmap header from the same width and height that the surface's pixels are given.
 */
#include "display/surface/BitmapSurface.h"

#include "display/surface/PixelFormat.h"

BITMAPINFO TopDownBitmapInfo(LONG width, DWORD height)
{
    BITMAPINFO info{};
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    // GDI takes a negative height as rows stored top first, so 480 becomes -480.
    header.biHeight = -LONG(height);
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biXPelsPerMeter = 1;
    header.biYPelsPerMeter = 1;
    return info;
}

CBitmapSurface::CBitmapSurface(DWORD width, DWORD height)
    : CMemorySurface(width, height, PF_X8R8G8B8), m_info(TopDownBitmapInfo(LONG(width), height))
{
}
