#pragma once

// The drawable surface the engine holds: backed by a Direct3D surface object or by a 2D
// texture, with device contexts for GDI text, rectangle locks, clears, copies and blits that
// use the device where they can and software otherwise.

#include "display/surface/ClipRect.h"
#include "display/surface/Surface.h"
#include "foundation/Color.h"
#include "platform/win32/Types.h"

class CDirect3DSurface;
class CDirect3D2DTexture;
struct IDirect3DSurface9;

namespace Tarnwel {

// Creation flags of CDirectDrawSurface::Create; no other bit changes anything.
constexpr DWORD DrawableTexture = 0x1;        // backed by a 2D texture
constexpr DWORD DrawableSystemMemory = 0x2;   // without DrawableTexture: a surface in system memory
constexpr DWORD DrawableRenderTarget = 0x100; // with DrawableTexture: a render-target texture

class CDirectDrawSurface : public CSurface {
public:
    CDirectDrawSurface() = default;
    // Releases what Create made.
    ~CDirectDrawSurface() override;

    // Replaces what the surface held with a backing of its own, made by the display: a 2D
    // texture of one level or a Direct3D surface. False when none could be allocated; a
    // device that refuses it throws.
    bool Create(DWORD width, DWORD height, DWORD format, DWORD createFlags);
    // Replaces what the surface held with an existing surface object, which stays its owner's.
    void Attach(CDirect3DSurface* surface);
    // Deletes the backing objects when Create made them.
    void Release();

    // A GDI device context on the pixels, or null when the surface gives none. One context at a
    // time: a second request before ReleaseDC is refused with null.
    HDC GetDC();
    void ReleaseDC(HDC dc);

    // Locks level 0, or a rectangle of it whose top-left pixel is then at bits.
    void LockViewport(const CClipRect* rect);
    void UnlockViewport(DWORD value);
    void VirtualLock(DWORD level) override;
    void VirtualUnlock() override;

    CDirect3DSurface* GetSurface() const { return m_surface; }
    CDirect3D2DTexture* GetTexture() const { return m_texture; }

    // The whole surface or a rectangle of it (cut to the surface) in one colour.
    static void Clear(CDirectDrawSurface* surface, const CColor& color);
    static void Clear(CDirectDrawSurface* surface, const CClipRect& rect, const CColor& color);
    // A whole surface into another: converted between formats (source pixels equal to key
    // become 0) when both are of one size, else scaled over the whole destination.
    static void Copy(CDirectDrawSurface* destination, CDirectDrawSurface* source, DWORD key);
    // A rectangle into a rectangle, scaled when their sizes differ and converted between
    // formats; source pixels equal to key are skipped only in a copy within one format at one
    // size that the device does not make (a texture on either side).
    static void Blt(CDirectDrawSurface* destination, const CClipRect& destinationRect, CDirectDrawSurface* source,
                    const CClipRect& sourceRect, DWORD key);

private:
    bool IsDirect3DSurface() const;
    void Fill(const CClipRect* rect, const CColor& color);

    bool m_owner = false;
    CDirect3DSurface* m_surface = nullptr;
    CDirect3D2DTexture* m_texture = nullptr;
    DWORD m_lockedLevel = 0;
    IDirect3DSurface9* m_dcLevel = nullptr; // texture level 0 while its device context is out
    HDC m_dc = nullptr;                     // the context out, until ReleaseDC
};

} // namespace Tarnwel
