// Device contexts on surfaces, drawn into by the GDI layer.

#include "platform/d3d9/SoftSurface.h"

#include "platform/gdi/SurfaceDC.h"

#include <optional>

namespace {

// The layouts GDI draws into, as a real device hands out contexts on them.
std::optional<GdiSurfacePixels> DCPixelsOf(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
        return GdiSurfacePixels::Xrgb8888;
    case D3DFMT_R5G6B5:
        return GdiSurfacePixels::Rgb565;
    case D3DFMT_X1R5G5B5:
        return GdiSurfacePixels::Xrgb1555;
    default:
        return std::nullopt;
    }
}

} // namespace

SoftSurface::~SoftSurface()
{
    if (m_dc != nullptr)
        GdiDeleteSurfaceDC(m_dc);
}

HRESULT SoftSurface::GetDC(HDC* dc)
{
    const std::optional<GdiSurfacePixels> pixels = DCPixelsOf(Format().format);
    // A context already out keeps the surface busy: a second one is refused, not stacked.
    if (dc == nullptr || IsBusy() || !pixels)
        return D3DERR_INVALIDCALL;
    m_dc = GdiCreateSurfaceDC(m_pixels.bytes.data(), static_cast<int>(m_pixels.pitch), static_cast<int>(Width()),
                              static_cast<int>(Height()), *pixels);
    if (m_dc == nullptr)
        return D3DERR_INVALIDCALL;
    *dc = m_dc;
    return D3D_OK;
}

HRESULT SoftSurface::ReleaseDC(HDC dc)
{
    if (dc == nullptr || dc != m_dc)
        return D3DERR_INVALIDCALL;
    GdiDeleteSurfaceDC(m_dc);
    m_dc = nullptr;
    return D3D_OK;
}
