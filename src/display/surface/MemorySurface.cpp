/*
 * Gives a surface its pixels in ordinary memory, either a zeroed block held by m_owned or a
 * caller's block it only points at. Changing the block drops the owned one first, then rewrites
 * the surface's description.
 */
#include "display/surface/MemorySurface.h"

#include "display/image/ImageBuffer.h"
#include "display/surface/PixelFormat.h"

#include <new>

using Tarnwel::SurfaceOwnsMemory;

CMemorySurface::CMemorySurface(DWORD width, DWORD height, DWORD format) { Recreate(width, height, format); }

CMemorySurface::CMemorySurface(DWORD width, DWORD height, DWORD format, void* bits)
{
    Attach(width, height, format, bits);
}

void CMemorySurface::VirtualLock(DWORD) {}

void CMemorySurface::VirtualUnlock() {}

void CMemorySurface::Recreate(DWORD width, DWORD height, DWORD format)
{
    m_owned.reset();
    Set(width, height, format, 0, SurfaceOwnsMemory, 1);
    std::size_t size = 0;
    if (!ImageBytes(width, height, GetPixelFormat(format).BytesPerPixel(), size))
        return;
    // The trailing parentheses zero the pixels; a failed allocation leaves bits null instead of
    // throwing.
    m_owned.reset(new (std::nothrow) std::byte[size]());
    bits = m_owned.get();
}

void CMemorySurface::Attach(DWORD width, DWORD height, DWORD format, void* bits)
{
    // The owned block goes first, so the new bits must not point into it.
    m_owned.reset();
    Set(width, height, format, 0, bits, 0, 1);
}

void CMemorySurface::Release()
{
    m_owned.reset();
    Reset();
}
