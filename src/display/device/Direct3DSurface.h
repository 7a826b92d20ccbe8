#pragma once

// A surface description over a Direct3D 9 surface: an off-screen plain surface, a
// depth-stencil surface, or one the device hands out (back buffer, depth buffer, render
// target). Every one is on its device's surface list from construction to destruction, so
// that it survives a device reset.

#include "display/surface/ClipRect.h"
#include "display/surface/Surface.h"
#include "platform/d3d9/Direct3DDevice9.h"

#include <cstdint>
#include <vector>

class CDirect3DDevice;

class CDirect3DSurface : public Tarnwel::CSurface {
public:
    explicit CDirect3DSurface(CDirect3DDevice* device);
    // Takes over one reference to surface.
    CDirect3DSurface(CDirect3DDevice* device, IDirect3DSurface9* surface);
    CDirect3DSurface(CDirect3DDevice* device, DWORD width, DWORD height, DWORD format, bool systemMemory);
    ~CDirect3DSurface() override;

    // Creates the Direct3D surface: a depth-stencil surface for a depth format, else an
    // off-screen plain surface in system memory or the default pool.
    void Initialize(DWORD width, DWORD height, DWORD format, bool systemMemory);
    // Takes a surface made elsewhere (one reference), letting go of the one held.
    void AttachSurface(IDirect3DSurface9* surface);
    // Releases the Direct3D surface.
    virtual void ReleaseSurface();
    // Before a device reset: a copy of the pixels of a colour surface that Initialize made,
    // so that Restore gives them back to the surface it makes again.
    void KeepPixels();
    // After a device reset: makes its surface again when Initialize made the one it lost,
    // with the pixels KeepPixels kept.
    void Restore();

    // Locks the whole surface, or a rectangle whose top-left pixel is then at bits. The lock
    // discards the contents unless it comes through a rectangle lock (flags bit 0), and is
    // read-only unless the write bit is set.
    virtual void LockViewport(const CClipRect* rect);
    virtual void UnlockViewport(DWORD value);
    // Always the whole surface, whatever the level.
    void VirtualLock(DWORD level) override;
    void VirtualUnlock() override;

    // A GDI device context on the pixels.
    HDC GetDC();
    void ReleaseDC(HDC dc);

    CDirect3DDevice* GetDevice() const { return m_device; }

    IDirect3DSurface9* GetD3DSurface() const { return m_surface; }
    bool IsCreated() const { return m_created; }
    D3DPOOL GetPool() const { return m_pool; }

private:
    IDirect3DSurface9* m_surface = nullptr;
    CDirect3DDevice* m_device;
    bool m_created = false;
    D3DPOOL m_pool = D3DPOOL_DEFAULT;
    // Rows of whole pixels, without padding; empty but across a reset.
    std::vector<std::uint8_t> m_kept;
};
