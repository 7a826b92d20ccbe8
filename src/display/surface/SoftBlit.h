#pragma once

// The software rectangle copy between two surfaces, used where the device refuses a copy:
// one to one, or nearest neighbour when the rectangles differ in size. Built on the stack by
// its caller and run once.

#include "display/surface/ClipRect.h"
#include "display/surface/Surface.h"
#include "platform/win32/Types.h"

// Flag bit of CSoftBlit: copy the bytes even when the two formats differ (their pixels must
// still be of one size).
constexpr DWORD SoftBlitRaw = 0x1;
// Flag bit of CSoftBlit: between two RGB formats of whole bytes, convert each pixel through
// the channel masks (alpha kept when the source has it, else set), as the device's
// StretchRect converts between its surfaces.
constexpr DWORD SoftBlitConvert = 0x2;

class CSoftBlit {
public:
    // Whole surfaces.
    CSoftBlit(Tarnwel::CSurface* destination, Tarnwel::CSurface* source, DWORD flags);
    CSoftBlit(Tarnwel::CSurface* destination, const CClipRect& destinationRect, Tarnwel::CSurface* source,
              const CClipRect& sourceRect, DWORD flags);

    // Copies what lies inside both surfaces; a case it does not handle (different formats
    // without SoftBlitRaw or SoftBlitConvert, pixels of different or unsupported sizes, a
    // compressed format) copies nothing.
    void Run();

private:
    struct Side {
        DWORD format = 0;
        Tarnwel::CSurface* surface = nullptr;
        CClipRect rect;    // as asked
        CClipRect clip;    // the whole surface
        CClipRect clipped; // what is copied
    };

    static Side MakeSide(Tarnwel::CSurface* surface, const CClipRect* rect);
    // The same-size case: both rectangles shrink together until each lies in its clip.
    bool ClipSameSize();
    // The scaled case: the destination is cut to its clip; the source is read clamped.
    bool ClipScaled();
    void CopySameSize();
    void CopyScaled();
    // The converting copy of either case, over the clipped destination; the two rectangles
    // pair the destination's pixels with the source's.
    void CopyConverted(const CClipRect& destinationRect, const CClipRect& sourceRect);
    bool Converts() const;

    Side m_source;
    Side m_destination;
    DWORD m_stepX = 0; // 16.16 fixed point
    DWORD m_stepY = 0;
    DWORD m_flags;
};
