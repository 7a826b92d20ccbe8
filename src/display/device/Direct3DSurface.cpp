/*
 * Wraps a Direct3D 9 surface as an engine surface that can be locked, drawn on through GDI and
 * rebuilt after a device reset. Surfaces arrive either through Initialize, which creates them, or
 * through AttachSurface, which both paths share and which reads size and format back from
 * Direct3D. Around a reset, KeepPixels has to run while the old surface is still held, and Restore
 * once the device works again. Only surfaces marked by m_created take part in that, as an attached
 * one has to be supplied again from outside.
 */
#include "display/device/Direct3DSurface.h"

#include "display/device/Direct3DDevice.h"
#include "display/surface/PixelFormat.h"
#include "foundation/Exception.h"

#include <cstring>
#include <utility>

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
    // Leaves the list through m_device, so the device object has to outlive its surfaces.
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
    // Starting from a failure code sends a missing Direct3D device down the same throwing path as
    // a refused creation.
    HRESULT result = D3DERR_INVALIDCALL;
    // Depth formats need their own creation call, which takes no pool, so systemMemory has no
    // effect on where such a surface lives.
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
    // The old reference goes first, so the incoming surface needs a reference of its own. A null
    // argument just empties the object and leaves the previous size and format in place.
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

namespace {

// Copies rows of rowBytes between a locked surface and packed memory, either way.
void CopyRows(std::uint8_t* surface, INT pitch, std::uint8_t* packed, std::size_t rowBytes, DWORD rows, bool toSurface)
{
    for (DWORD y = 0; y < rows; ++y) {
        // The pitch can be larger than the row. With 6-byte rows on a pitch of 8, row 2 starts at
        // byte 16 of the surface and at byte 12 of the packed copy.
        std::uint8_t* line = surface + std::ptrdiff_t(y) * pitch;
        std::uint8_t* kept = packed + std::size_t(y) * rowBytes;
        if (toSurface)
            std::memcpy(line, kept, rowBytes);
        else
            std::memcpy(kept, line, rowBytes);
    }
}

} // namespace

void CDirect3DSurface::KeepPixels()
{
    // Emptied before any early return, because Restore takes an empty m_kept to mean that there
    // are no pixels to give back.
    m_kept.clear();
    const PixelFormatInfo& info = GetPixelFormat(format);
    if (!m_created || m_surface == nullptr || info.Has(PffDepth) || info.BytesPerPixel() == 0)
        return;
    D3DLOCKED_RECT locked{};
    if (FAILED(m_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return;
    const std::size_t rowBytes = std::size_t(width) * info.BytesPerPixel();
    m_kept.resize(rowBytes * height);
    CopyRows(static_cast<std::uint8_t*>(locked.pBits), locked.Pitch, m_kept.data(), rowBytes, height, false);
    m_surface->UnlockRect();
}

void CDirect3DSurface::Restore()
{
    if (!m_created)
        return;
    // Moved out before Initialize, which may throw, so that the copy does not stay behind in the
    // object.
    std::vector<std::uint8_t> kept = std::move(m_kept);
    m_kept.clear();
    // The arguments are passed by value, so the description that AttachSurface rewrites during the
    // call does not disturb them.
    Initialize(width, height, format, m_pool == D3DPOOL_SYSTEMMEM);
    D3DLOCKED_RECT locked{};
    if (kept.empty() || m_surface == nullptr || FAILED(m_surface->LockRect(&locked, nullptr, 0)))
        return;
    // KeepPixels stored exactly height rows, so the division has no remainder: 8192 bytes over 32
    // rows give 256 each. A height of 0 would have left kept empty and returned above.
    const std::size_t rowBytes = kept.size() / height;
    CopyRows(static_cast<std::uint8_t*>(locked.pBits), locked.Pitch, kept.data(), rowBytes, height, true);
    m_surface->UnlockRect();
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
    // Direct3D reports the pitch in bytes, while the engine's is in pixels: 1024 bytes at 32 bits
    // per pixel become 256. Formats below 8 bits per pixel keep the byte pitch, which also avoids
    // dividing by zero.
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
    // m_surface cannot be null here, since VirtualLock above throws without a surface.
    const HRESULT result = m_surface->GetDC(&dc);
    if (FAILED(result))
        ThrowDirectXException("CDirect3DSurface::GetDC", result);
    return dc;
}

// Direct3D refuses to lock a surface while its device context is out, so each successful GetDC has
// to be paired with this call before the next lock.
void CDirect3DSurface::ReleaseDC(HDC dc)
{
    if (dc == nullptr || m_surface == nullptr)
        return;
    const HRESULT result = m_surface->ReleaseDC(dc);
    if (FAILED(result))
        ThrowDirectXException("CDirect3DSurface::ReleaseDC", result);
}
