// Device contexts on surfaces, drawn into by the GDI layer.

#include "platform/d3d9/SoftSurface.h"

#include "platform/gdi/SurfaceDC.h"

SoftSurface::~SoftSurface()
{
    if (m_dc != nullptr)
        GdiDeleteSurfaceDC(m_dc);
}

HRESULT SoftSurface::GetDC(HDC* dc)
{
    const D3DFORMAT format = Format().format;
    if (dc == nullptr || IsBusy() || (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8))
        return D3DERR_INVALIDCALL;
    m_dc = GdiCreateSurfaceDC(m_pixels.bytes.data(), static_cast<int>(m_pixels.pitch), static_cast<int>(Width()),
                              static_cast<int>(Height()));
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
