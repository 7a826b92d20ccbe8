#pragma once

// A memory surface shaped as a device-independent bitmap: packed top-down rows of 32-bit
// x8r8g8b8 pixels, with the BITMAPINFO that describes them carried along, so that it can be
// handed to GDI as it is (ShowBitmapSurfaceInWindow).

#include "display/surface/MemorySurface.h"
#include "platform/gdi/GdiDraw.h"

// The header of top-down rows of 32-bit pixels, width pixels apart.
BITMAPINFO TopDownBitmapInfo(LONG width, DWORD height);

class CBitmapSurface : public CMemorySurface {
public:
    // Allocates width x height pixels; bits stay null when the size cannot be allocated.
    CBitmapSurface(DWORD width, DWORD height);

    const BITMAPINFO& GetBitmapInfo() const { return m_info; }

private:
    BITMAPINFO m_info{};
};
