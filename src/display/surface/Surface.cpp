#include "display/surface/Surface.h"

#include "foundation/DebugLog.h"

#include <exception>

namespace Tarnwel {

CSurface::CSurface(DWORD width, DWORD height, DWORD format, LONG pitch, DWORD flags, DWORD levels)
{
    Set(width, height, format, pitch, flags, levels);
}

void CSurface::VirtualLock(DWORD) {}

void CSurface::VirtualUnlock() {}

void CSurface::Set(DWORD width, DWORD height, DWORD format, LONG pitch, DWORD flags, DWORD levels)
{
    Set(width, height, format, pitch, nullptr, flags, levels);
}

void CSurface::Set(DWORD width, DWORD height, DWORD format, LONG pitch, void* bits, DWORD flags, DWORD levels)
{
    this->width = width;
    this->height = height;
    this->format = format;
    this->pitch = (levels <= 1 && pitch != 0) ? pitch : static_cast<LONG>(width);
    this->bits = bits;
    this->flags = flags;
    this->levels = levels;
}

void CSurface::Reset()
{
    bits = nullptr;
    pitch = 0;
    flags = 0;
}

void CSurfaceLocks::Lock(CSurface* surface, DWORD lockBits)
{
    if (surface == nullptr || surface->IsLocked())
        return;
    if (m_count == Capacity) {
        DebugLog("CSurfaceLocks::Lock : trop de surfaces verrouillees\n");
        return;
    }
    // The bits go on before VirtualLock, which reads them for the kind of lock, and come off
    // again when it fails, so a failed lock leaves no surface marked locked.
    surface->flags |= lockBits;
    try {
        surface->VirtualLock(0);
    } catch (...) {
        surface->flags &= SurfaceUnlockMask;
        throw;
    }
    m_locked[m_count++] = surface;
}

void CSurfaceLocks::Release()
{
    // Every surface is unlocked even when one unlock throws; the first failure goes on after.
    std::exception_ptr failure;
    for (int i = 0; i < m_count; ++i) {
        m_locked[i]->flags &= SurfaceUnlockMask;
        try {
            m_locked[i]->VirtualUnlock();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    m_count = 0;
    if (failure)
        std::rethrow_exception(failure);
}

CSurfaceLocks::~CSurfaceLocks()
{
    try {
        Release();
    } catch (...) {
        DebugLog("CSurfaceLocks : echec du deverrouillage\n");
    }
}

} // namespace Tarnwel
