#include "display/device/Direct3DSurface.h"

#include "display/device/Direct3DDevice.h"
#include "display/surface/PixelFormat.h"
#include "foundation/Exception.h"

CDirect3DSurface::CDirect3DSurface(CDirect3DDevice* device) : m_device(device) { m_device->AddSurface(this); }

CDirect3DSurface::CDirect3DSurface(CDirect3DDevice* device, IDirect3DSurface9* surface) : m_device(device)
{
    m_device->AddSurface(this);
    AttachSurface(surface);
}

CDirect3DSurface::CDirect3DSurface(CDirect3DDevice* device, DWORD width, DWORD height, DWORD format, bool systemMemory)
    : m_device(device)
{
    // Listed only once made: a surface the device refuses throws out of here, and no
    // destructor would take it off the device's list again.
    Initialize(width, height, format, systemMemory);
    m_device->AddSurface(this);
}

CDirect3DSurface::~CDirect3DSurface()
{
    m_device->RemoveSurface(this);
    if (m_surface != nullptr)
        m_surface->Release();
}

void CDirect3DSurface::Initialize(DWORD width, DWORD height, DWORD format, bool systemMemory)
{
    m_pool = systemMemory ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
    IDirect3DDevice9* device = m_device->GetD3DDevice();
    const D3DFORMAT d3dFormat = D3DFormatFromFormat(format);
    IDirect3DSurface9* surface = nullptr;
    HRESULT result = D3DERR_INVALIDCALL;
    if (device != nullptr && GetPixelFormat(format).Has(PffDepth))
        result = device->CreateDepthStencilSurface(width, height, d3dFormat, D3DMULTISAMPLE_NONE, 0, FALSE, &surface,
                                                   nullptr);
    else if (device != nullptr)
        result = device->CreateOffscreenPlainSurface(width, height, d3dFormat, m_pool, &surface, nullptr);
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

void CDirect3DSurface::LockViewport(const CClipRect* rect)
{
    DWORD lockFlags = (flags & Tarnwel::SurfaceViewportMark) != 0 ? 0 : D3DLOCK_DISCARD;
    if ((flags & Tarnwel::SurfaceLockWrite) == 0)
        lockFlags |= D3DLOCK_READONLY;
    const RECT area = rect != nullptr ? rect->ToRECT() : RECT{};
    D3DLOCKED_RECT locked{};
    const HRESULT result = m_surface != nullptr
                               ? m_surface->LockRect(&locked, rect != nullptr ? &area : nullptr, lockFlags)
                               : D3DERR_INVALIDCALL;
    if (FAILED(result))
        ThrowDirectXException("CDirect3DSurface::LockViewport", result);
    bits = locked.pBits;
    const LONG bytes = LONG(GetPixelFormat(format).bitsPerPixel / 8);
    pitch = bytes == 0 ? locked.Pitch : locked.Pitch / bytes;
}

void CDirect3DSurface::UnlockViewport(DWORD)
{
    const HRESULT result = m_surface != nullptr ? m_surface->UnlockRect() : D3DERR_INVALIDCALL;
    if (FAILED(result))
        ThrowDirectXException("CDirect3DSurface::UnlockViewport", result);
}

void CDirect3DSurface::VirtualLock(DWORD) { LockViewport(nullptr); }

void CDirect3DSurface::VirtualUnlock() { UnlockViewport(0); }

HDC CDirect3DSurface::GetDC()
{
    // A lock and unlock first, as every other writer of the pixels does.
    flags |= Tarnwel::SurfaceLockWrite;
    VirtualLock(0);
    flags &= Tarnwel::SurfaceUnlockMask;
    VirtualUnlock();
    HDC dc = nullptr;
    const HRESULT result = m_surface->GetDC(&dc);
    if (FAILED(result))
        ThrowDirectXException("CDirect3DSurface::GetDC", result);
    return dc;
}

void CDirect3DSurface::ReleaseDC(HDC dc)
{
    if (dc == nullptr || m_surface == nullptr)
        return;
    const HRESULT result = m_surface->ReleaseDC(dc);
    if (FAILED(result))
        ThrowDirectXException("CDirect3DSurface::ReleaseDC", result);
}
