/*
 * Copies a surface's pixels into a window through GDI. Both public functions refuse a surface
 * without pixels, then hand the size, the bits and a bitmap header to one shared helper, which
 * borrows the window's context for a single StretchDIBits call. Rows that are not 32-bit RGB take
 * a detour through a temporary surface first.
 */
#include "display/surface/SurfaceWindow.h"

#include "display/surface/PixelConvert.h"
#include "display/surface/PixelFormat.h"
#include "foundation/DebugLog.h"

namespace {

// Draws width x height pixels of bits, laid out as info says, at the window's top-left.
bool DrawInWindow(const char* function, HWND window, DWORD width, DWORD height, const void* bits,
                  const BITMAPINFO& info)
{
    HDC dc = GetDC(window);
    if (dc == nullptr) {
        DebugLog("Erreur ( %s ) : Erreur contexte fenetre !", function);
        return false;
    }
    const int w = int(width);
    const int h = int(height);
    // Source and destination sizes are equal, so nothing is scaled. StretchDIBits returns the
    // number of rows it copied, so a partial copy counts as a failure too.
    const bool drawn = StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, bits, &info, DIB_RGB_COLORS, SRCCOPY) == h;
    ReleaseDC(window, dc);
    if (!drawn)
        DebugLog("Erreur ( %s ) : Erreur affichage surface !", function);
    return drawn;
}

bool IsThirtyTwoBitRgb(DWORD format) { return format == PF_X8R8G8B8 || format == PF_A8R8G8B8; }

} // namespace

bool ShowSurfaceInWindow(HWND window, Tarnwel::CSurface* surface)
{
    constexpr const char* Function = "ShowSurfaceInWindow";
    Tarnwel::CSurfaceLocks locks;
    // The lock is asked for before bits is tested, and the lock object stays in scope until the
    // drawing or the conversion below has finished.
    locks.Lock(surface, Tarnwel::SurfaceLockRead);
    if (surface == nullptr || surface->bits == nullptr || surface->width == 0 || surface->height == 0) {
        DebugLog("Erreur ( %s ) : Erreur surface invalide !", Function);
        return false;
    }
    if (IsThirtyTwoBitRgb(surface->format))
        return DrawInWindow(Function, window, surface->width, surface->height, surface->bits,
                            TopDownBitmapInfo(surface->pitch, surface->height));
    CMemorySurface rows(surface->width, surface->height, PF_X8R8G8B8);
    // This covers two failures: no memory for the converted rows, and a source format without RGB
    // channels, which could not be converted.
    if (rows.bits == nullptr || !GetPixelFormat(surface->format).Has(PffRgb)) {
        DebugLog("Erreur ( %s ) : Erreur surface invalide !", Function);
        return false;
    }
    ConvertSurface(&rows, surface);
    return DrawInWindow(Function, window, rows.width, rows.height, rows.bits,
                        TopDownBitmapInfo(rows.pitch, rows.height));
}

bool ShowBitmapSurfaceInWindow(HWND window, CBitmapSurface* surface)
{
    constexpr const char* Function = "ShowBitmapSurfaceInWindow";
    if (surface == nullptr || surface->bits == nullptr) {
        DebugLog("Erreur ( %s ) : Erreur surface invalide !", Function);
        return false;
    }
    return DrawInWindow(Function, window, surface->width, surface->height, surface->bits, surface->GetBitmapInfo());
}
