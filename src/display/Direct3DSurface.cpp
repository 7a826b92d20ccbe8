/*
 * Wraps an IDirect3DSurface9 that is either created here or handed in, and keeps the wrapper
 * registered with its device until destruction. Both ways end in AttachSurface, which drops the
 * earlier surface and takes size and format from the new one. Restore uses those kept values to
 * create the surface again.
 */
#include "display/Direct3DSurface.h"

#include "display/Direct3DDevice.h"
#include "display/PixelFormat.h"
#include "foundation/Exception.h"

CDirect3DSurface::CDirect3DSurface(CDirect3DDevice* device) : m_device(device) { m_device->AddSurface(this); }

// Takes over the caller's reference: nothing is added to the count here, yet ReleaseSurface and
// the destructor release it.
CDirect3DSurface::CDirect3DSurface(CDirect3DDevice* device, IDirect3DSurface9* surface) : m_device(device)
{
    m_device->AddSurface(this);
    AttachSurface(surface);
}

CDirect3DSurface::CDirect3DSurface(CDirect3DDevice* device, DWORD width, DWORD height, DWORD format,
                                   bool systemMemory)
    : m_device(device)
{
    m_device->AddSurface(this);
    Initialize(width, height, format, systemMemory);
}

CDirect3DSurface::~CDirect3DSurface()
{
    m_device->RemoveSurface(this);
    if (m_surface != nullptr)
        m_surface->Release();
}

void CDirect3DSurface::Initialize(DWORD width, DWORD height, DWORD format, bool systemMemory)
{
    // The pool is kept so that Restore can turn it back into the systemMemory flag.
    m_pool = systemMemory ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
    IDirect3DDevice9* device = m_device->GetD3DDevice();
    const D3DFORMAT d3dFormat = D3DFormatFromFormat(format);
    IDirect3DSurface9* surface = nullptr;
    // Starting from a failure code sends a null device into the throw below.
    HRESULT result = D3DERR_INVALIDCALL;
    if (device != nullptr && GetPixelFormat(format).Has(PFF_DEPTH))
        result = device->CreateDepthStencilSurface(width, height, d3dFormat, D3DMULTISAMPLE_NONE, 0, FALSE, &surface,
                                                   nullptr);
    else if (device != nullptr)
        result = device->CreateOffscreenPlainSurface(width, height, d3dFormat, m_pool, &surface, nullptr);
    // Throwing before AttachSurface leaves an earlier surface attached.
    if (FAILED(result))
        ThrowDirectXException("CDirect3DSurface::Initialize", result);
    m_created = true;
    AttachSurface(surface);
}

void CDirect3DSurface::AttachSurface(IDirect3DSurface9* surface)
{
    ReleaseSurface();
    m_surface = surface;
    if (m_surface == nullptr)
        return;
    D3DSURFACE_DESC desc{};
    m_surface->GetDesc(&desc);
    Set(desc.Width, desc.Height, FormatFromD3DFormat(desc.Format), 0, 0, 1);
}

// Size, format and m_created survive the release, which is what lets Restore rebuild the surface
// afterwards.
void CDirect3DSurface::ReleaseSurface()
{
    if (m_surface != nullptr)
        m_surface->Release();
    m_surface = nullptr;
}

void CDirect3DSurface::Restore()
{
    if (m_created)
        Initialize(width, height, format, m_pool == D3DPOOL_SYSTEMMEM);
}
