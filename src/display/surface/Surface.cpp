#include "display/surface/Surface.h"

#include <cassert>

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
    assert(m_count < Capacity);
    if (surface == nullptr || surface->IsLocked())
        return;
    surface->flags |= lockBits;
    surface->VirtualLock(0);
    m_locked[m_count++] = surface;
}

void CSurfaceLocks::Release()
{
    for (int i = 0; i < m_count; ++i) {
        m_locked[i]->flags &= SURFACE_UNLOCK_MASK;
        m_locked[i]->VirtualUnlock();
    }
    m_count = 0;
}

} // namespace Tarnwel
