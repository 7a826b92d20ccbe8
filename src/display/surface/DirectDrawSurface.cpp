/*
 * Gives the engine one drawable surface over two kinds of backing, a Direct3D surface object or a
 * texture, and sends each operation to whichever is present. A lock copies the address and pitch
 * of the backing into this object, which is what the software fills, copies and blits are handed.
 * Clears, copies and blits go to the device only when Direct3D surfaces are on the sides involved,
 * and give the locks back around the device call. Direct3D failures in locking, clearing and
 * obtaining a texture level are thrown, while a refused device copy falls back to software.
 */
#include "display/surface/DirectDrawSurface.h"

#include "display/device/Direct3DDevice.h"
#include "display/device/Direct3DSurface.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/Display.h"
#include "display/surface/PixelConvert.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/SoftBlit.h"
#include "display/surface/SurfaceDraw.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"

namespace Tarnwel {

namespace {

// Gives back the locks of the surfaces of a device operation and takes them again, for writing
// and in the same order, afterwards: a surface locked for reading or through a rectangle comes
// back locked for writing. A failed operation throws before anything is locked again.
class CUnlockedForDevice {
public:
    void Unlock(CSurface* surface)
    {
        // A surface that was not locked is not recorded, so Relock leaves it unlocked. When one
        // surface is both destination and source, it is recorded once and locked again once.
        if (surface == nullptr || !surface->IsLocked() || m_count == 2 || (m_count == 1 && m_surfaces[0] == surface))
            return;
        // CDirectDrawSurface::VirtualUnlock changes only the flags of its backing, so the lock
        // bits of the object itself are cleared here.
        surface->flags &= SurfaceUnlockMask;
        surface->VirtualUnlock();
        m_surfaces[m_count++] = surface;
    }
    void Relock()
    {
        for (int i = 0; i < m_count; ++i) {
            // The flag is set by hand for the same reason as it is cleared in Unlock. The new lock
            // may return another address, so a pointer taken from bits before the device call must
            // not be used after it.
            m_surfaces[i]->flags |= SurfaceLockWrite;
            m_surfaces[i]->VirtualLock(0);
        }
    }

private:
    CSurface* m_surfaces[2] = {};
    int m_count = 0;
};

// The locked pitch in pixels.
LONG PitchInPixels(INT bytesPitch, DWORD format)
{
    // Formats under 8 bits a pixel give 0 here, and their pitch then stays in bytes. At 32 bits a
    // pitch of 2560 bytes becomes 640 pixels.
    const LONG bytes = LONG(GetPixelFormat(format).bitsPerPixel / 8);
    return bytes == 0 ? bytesPitch : bytesPitch / bytes;
}

} // namespace

CDirectDrawSurface::~CDirectDrawSurface() { Release(); }

bool CDirectDrawSurface::Create(DWORD width, DWORD height, DWORD format, DWORD createFlags)
{
    // The old backing goes first, while m_owner still describes it; both branches below overwrite
    // that flag.
    Release();
    if ((createFlags & DrawableTexture) == 0) {
        Attach(CDisplay::CreateSurface(width, height, format, (createFlags & DrawableSystemMemory) != 0));
        // Must follow Attach, which resets m_owner to false: set before it, the new surface would
        // never be deleted.
        m_owner = true;
        return m_surface != nullptr;
    }
    m_owner = true;
    const DWORD usage = (createFlags & DrawableRenderTarget) != 0 ? TextureRenderTarget : 0;
    m_texture = CDisplay::Create2DTexture(width, height, format, 1, usage, nullptr);
    Set(width, height, format, 0, 0, 1);
    return m_texture != nullptr;
}

void CDirectDrawSurface::Attach(CDirect3DSurface* surface)
{
    Release();
    // An attached object is never this surface's to delete, even after a Create: the device
    // still holds its back-buffer and target wrappers.
    m_owner = false;
    m_surface = surface;
    // Attaching null drops the surface pointer but keeps the previous width, height and format.
    if (surface != nullptr)
        Set(surface->width, surface->height, surface->format, 0, 0, 1);
}

void CDirectDrawSurface::Release()
{
    if (!m_owner)
        return;
    delete m_surface;
    delete m_texture;
    // m_owner stays true, so a later Release, from the destructor for instance, runs the deletes
    // again; null pointers make that harmless.
    m_surface = nullptr;
    m_texture = nullptr;
}

// ---------------------------------------------------------------------------------------
// Device contexts

HDC CDirectDrawSurface::GetDC()
{
    if (m_dc != nullptr) {
        DebugLog("CDirectDrawSurface::GetDC : contexte deja obtenu\n");
        return nullptr;
    }
    if (m_surface != nullptr) {
        // When the backing gives no context, m_dc stays null and a later request is not refused as
        // a second one.
        m_dc = m_surface->GetDC();
        return m_dc;
    }
    if (m_texture == nullptr || m_texture->GetTexture() == nullptr)
        return nullptr;
    // GetSurfaceLevel adds a reference to the level. It is kept in m_dcLevel because the context
    // belongs to that level, and ReleaseDC gives it back.
    const HRESULT result = m_texture->GetTexture()->GetSurfaceLevel(0, &m_dcLevel);
    if (FAILED(result))
        ThrowDirectXException("CDirectDrawSurface::GetDC", result);
    // A level that gives no context is not kept: nothing will release it.
    m_dcLevel->GetDC(&m_dc);
    if (m_dc == nullptr) {
        m_dcLevel->Release();
        m_dcLevel = nullptr;
    }
    return m_dc;
}

void CDirectDrawSurface::ReleaseDC(HDC dc)
{
    if (dc == m_dc)
        m_dc = nullptr;
    if (m_surface != nullptr) {
        m_surface->ReleaseDC(dc);
        return;
    }
    if (m_dcLevel == nullptr)
        return;
    // The context goes back before the reference to the level it came from is dropped.
    m_dcLevel->ReleaseDC(dc);
    m_dcLevel->Release();
    m_dcLevel = nullptr;
}

// ---------------------------------------------------------------------------------------
// Locks

void CDirectDrawSurface::LockViewport(const CClipRect* rect)
{
    flags |= SurfaceLockBits | SurfaceViewportMark;
    if (m_texture != nullptr) {
        m_lockedLevel = 0;
        D3DLOCKED_RECT locked{};
        const RECT area = rect != nullptr ? rect->ToRECT() : RECT{};
        IDirect3DTexture9* texture = m_texture->GetTexture();
        // A missing texture object is turned into an error code so that it takes the same throwing
        // path as a refused lock. With a rectangle, the pitch returned still spans a full row of
        // the level, not the rectangle's width.
        const HRESULT result = texture != nullptr ? texture->LockRect(0, &locked, rect != nullptr ? &area : nullptr, 0)
                                                  : D3DERR_INVALIDCALL;
        if (FAILED(result))
            ThrowDirectXException("CDirectDrawSurface::LockViewport", result);
        bits = locked.pBits;
        pitch = PitchInPixels(locked.Pitch, format);
        return;
    }
    if (m_surface != nullptr) {
        // The backing gets the same marks before its own lock; its bits and pitch are then copied,
        // since callers draw through this object.
        m_surface->flags |= SurfaceLockBits | SurfaceViewportMark;
        m_surface->LockViewport(rect);
        bits = m_surface->bits;
        pitch = m_surface->pitch;
    }
}

void CDirectDrawSurface::UnlockViewport(DWORD value)
{
    flags &= SurfaceViewportUnlockMask;
    if (m_texture != nullptr) {
        // Unlike VirtualUnlock, this ignores a missing texture and does not look at the result of
        // UnlockRect.
        if (m_texture->GetTexture() != nullptr)
            m_texture->GetTexture()->UnlockRect(m_lockedLevel);
        return;
    }
    if (m_surface != nullptr) {
        m_surface->UnlockViewport(value);
        m_surface->flags &= SurfaceViewportUnlockMask;
    }
}

// Leaves this object's own flags to the caller, as CUnlockedForDevice shows. The level matters
// only for a texture; a surface backing is locked at 0 whatever is asked.
void CDirectDrawSurface::VirtualLock(DWORD level)
{
    if (m_texture != nullptr) {
        // UnlockRect must name the level that was locked, and only the latest one is remembered,
        // so one level can be out at a time.
        m_lockedLevel = level;
        D3DLOCKED_RECT locked{};
        IDirect3DTexture9* texture = m_texture->GetTexture();
        const HRESULT result = texture != nullptr ? texture->LockRect(level, &locked, nullptr, 0) : D3DERR_INVALIDCALL;
        if (FAILED(result))
            ThrowDirectXException("CDirectDrawSurface::VirtualLock", result);
        bits = locked.pBits;
        pitch = PitchInPixels(locked.Pitch, format);
        return;
    }
    if (m_surface != nullptr) {
        m_surface->flags |= SurfaceLockWrite;
        m_surface->VirtualLock(0);
        bits = m_surface->bits;
        pitch = m_surface->pitch;
    }
}

// bits and pitch keep their old values after this and must not be used until the next lock.
void CDirectDrawSurface::VirtualUnlock()
{
    if (m_texture != nullptr) {
        IDirect3DTexture9* texture = m_texture->GetTexture();
        const HRESULT result = texture != nullptr ? texture->UnlockRect(m_lockedLevel) : D3DERR_INVALIDCALL;
        if (FAILED(result))
            ThrowDirectXException("CDirectDrawSurface::VirtualUnlock", result);
        return;
    }
    if (m_surface != nullptr) {
        m_surface->flags &= SurfaceUnlockMask;
        m_surface->VirtualUnlock();
    }
}

// ---------------------------------------------------------------------------------------
// Clears, copies and blits

bool CDirectDrawSurface::IsDirect3DSurface() const
{
    // False for a texture backing, which therefore takes the software paths, and for a surface
    // object that holds no Direct3D surface.
    return m_texture == nullptr && m_surface != nullptr && m_surface->GetD3DSurface() != nullptr;
}

void CDirectDrawSurface::Fill(const CClipRect* rect, const CColor& color)
{
    // ColorFill works only on surfaces in the default pool, so others are filled by software
    // through their bits.
    if (!IsDirect3DSurface() || m_surface->GetPool() != D3DPOOL_DEFAULT) {
        if (rect != nullptr)
            SurfaceFillRect(*this, *rect, color);
        else
            SurfaceClear(*this, color);
        return;
    }
    // The device fills only what lies on the surface.
    const CClipResult area = ClipToArea(rect != nullptr ? *rect : CClipRect(0, 0, LONG(width) - 1, LONG(height) - 1),
                                        LONG(width), LONG(height));
    if (!area.valid)
        return;
    CUnlockedForDevice unlocked;
    // The device cannot fill a surface that is locked.
    unlocked.Unlock(this);
    const RECT filled = area.rect.ToRECT();
    IDirect3DDevice9* device = m_surface->GetDevice()->GetD3DDevice();
    // A null rectangle asks for the whole surface; the clipped one is passed only when the caller
    // gave one.
    const HRESULT result = device != nullptr ? device->ColorFill(m_surface->GetD3DSurface(),
                                                                 rect != nullptr ? &filled : nullptr, color.value)
                                             : D3DERR_INVALIDCALL;
    if (FAILED(result))
        ThrowDirectXException("Clear", result);
    unlocked.Relock();
}

void CDirectDrawSurface::Clear(CDirectDrawSurface* surface, const CColor& color) { surface->Fill(nullptr, color); }

void CDirectDrawSurface::Clear(CDirectDrawSurface* surface, const CClipRect& rect, const CColor& color)
{
    surface->Fill(&rect, color);
}

namespace {

// The device copy between two Direct3D surfaces, with their locks given back around it; the
// software copy, converting between formats as the device does, when the device refuses it.
void DeviceCopy(CDirectDrawSurface* destination, const CClipRect* destinationRect, CDirectDrawSurface* source,
                const CClipRect* sourceRect)
{
    // Callers first check IsDirect3DSurface on both sides, because both backings are dereferenced
    // below without a test. The two rectangles must be both given or both null.
    CUnlockedForDevice unlocked;
    unlocked.Unlock(destination);
    unlocked.Unlock(source);
    const RECT to = destinationRect != nullptr ? destinationRect->ToRECT() : RECT{};
    const RECT from = sourceRect != nullptr ? sourceRect->ToRECT() : RECT{};
    IDirect3DDevice9* device = destination->GetSurface()->GetDevice()->GetD3DDevice();
    // Point filtering picks the nearest source pixel and blends none. StretchRect can refuse, for
    // instance when a surface lies outside the default pool, and this is not treated as an error.
    const bool copied =
        device != nullptr &&
        SUCCEEDED(device->StretchRect(source->GetSurface()->GetD3DSurface(), sourceRect != nullptr ? &from : nullptr,
                                      destination->GetSurface()->GetD3DSurface(),
                                      destinationRect != nullptr ? &to : nullptr, D3DTEXF_POINT));
    if (!copied && destinationRect != nullptr)
        CSoftBlit(destination, *destinationRect, source, *sourceRect, SoftBlitConvert).Run();
    else if (!copied)
        CSoftBlit(destination, source, SoftBlitConvert).Run();
    unlocked.Relock();
}

bool SameSize(const CClipRect& a, const CClipRect& b) { return a.Width() == b.Width() && a.Height() == b.Height(); }

} // namespace

void CDirectDrawSurface::Copy(CDirectDrawSurface* destination, CDirectDrawSurface* source, DWORD key)
{
    if (destination->width != source->width || destination->height != source->height) {
        // The whole source stretched over the whole destination: by the device between two of
        // its surfaces, else in software, converting the format (no key), as a thumbnail of the
        // screen is.
        const CClipRect to(0, 0, LONG(destination->width) - 1, LONG(destination->height) - 1);
        const CClipRect from(0, 0, LONG(source->width) - 1, LONG(source->height) - 1);
        if (destination->IsDirect3DSurface() && source->IsDirect3DSurface())
            DeviceCopy(destination, &to, source, &from);
        else
            CSoftBlit(destination, to, source, from, SoftBlitConvert).Run();
        return;
    }
    // The device path is kept for equal formats between two Direct3D surfaces; a texture on either
    // side, or a change of format, goes through the keyed conversion.
    if (destination->format != source->format || !destination->IsDirect3DSurface() || !source->IsDirect3DSurface()) {
        ConvertSurfaceKeyed(destination, source, key);
        return;
    }
    // StretchRect has no colour key, so key plays no part on this path.
    DeviceCopy(destination, nullptr, source, nullptr);
}

void CDirectDrawSurface::Blt(CDirectDrawSurface* destination, const CClipRect& destinationRect,
                             CDirectDrawSurface* source, const CClipRect& sourceRect, DWORD key)
{
    // Tested before formats and sizes, since the device both converts and stretches.
    if (destination->IsDirect3DSurface() && source->IsDirect3DSurface()) {
        DeviceCopy(destination, &destinationRect, source, &sourceRect);
        return;
    }
    // The key holds only for a copy within one format at one size; any other copy converts
    // and stretches as the device would, without a key.
    if (destination->format == source->format && SameSize(destinationRect, sourceRect)) {
        BlitColorKeyed(destination, destinationRect, source, sourceRect, key);
        return;
    }
    CSoftBlit(destination, destinationRect, source, sourceRect, SoftBlitConvert).Run();
}

} // namespace Tarnwel
