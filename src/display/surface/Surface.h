#pragma once

// The engine's one description of a block of pixels the processor can read and write, and
// the lock protocol every user of a surface follows. There is no lock counter: whoever finds
// a surface unlocked locks it, and only that user unlocks it again.

#include "platform/win32/Types.h"

#include <array>

namespace Tarnwel {

// Lock bits of CSurface::flags.
constexpr DWORD SurfaceLockRead = 0x10000000;
constexpr DWORD SurfaceLockWrite = 0x20000000;
constexpr DWORD SurfaceOwnsMemory = 0x40000000; // never touched by locking
constexpr DWORD SurfaceLockViewport = 0x80000000;
constexpr DWORD SurfaceViewportMark = 0x00000001; // cleared only by a rectangle unlock
constexpr DWORD SurfaceLockBits = SurfaceLockRead | SurfaceLockWrite | SurfaceLockViewport;
constexpr DWORD SurfaceUnlockMask = 0x4FFFFFFF;
constexpr DWORD SurfaceViewportUnlockMask = 0x4FFFFFFE;

class CSurface {
public:
    DWORD flags = 0;
    DWORD levels = 0; // mip levels, 1 for a plain surface
    DWORD width = 0;
    DWORD height = 0;
    LONG pitch = 0;       // in pixels, not bytes; valid while locked
    void* bits = nullptr; // first pixel of the locked level, null when not locked
    DWORD format = 0;     // pixel-format id

    CSurface() = default;
    CSurface(DWORD width, DWORD height, DWORD format, LONG pitch, DWORD flags, DWORD levels);
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;
    virtual ~CSurface() = default;

    // Makes bits and pitch valid for a mip level. The base class has no pixels to reach.
    virtual void VirtualLock(DWORD level);
    // Gives the pixels back. The caller has already cleared the lock bits.
    virtual void VirtualUnlock();

    // The pitch is kept only for a single level and when it is not 0; otherwise the width.
    void Set(DWORD width, DWORD height, DWORD format, LONG pitch, DWORD flags, DWORD levels);
    void Set(DWORD width, DWORD height, DWORD format, LONG pitch, void* bits, DWORD flags, DWORD levels);
    // Forgets the lock: no bits, pitch and flags 0.
    void Reset();

    bool IsLocked() const { return (flags & SurfaceLockBits) != 0; }
};

// Uses of the lock protocol for the surfaces of one operation: Lock locks a surface with
// lockBits (SurfaceLockRead, SurfaceLockWrite, or those with SurfaceLockViewport)
// unless it is null or already locked; Release, or the end of the scope, undoes only these
// locks, in the order they were taken.
class CSurfaceLocks {
public:
    CSurfaceLocks() = default;
    CSurfaceLocks(const CSurfaceLocks&) = delete;
    CSurfaceLocks& operator=(const CSurfaceLocks&) = delete;
    // Unlocks what is still locked; a failing unlock is logged, never thrown from here.
    ~CSurfaceLocks();

    void Lock(CSurface* surface, DWORD lockBits);
    void Release();

private:
    static constexpr int Capacity = 3;
    std::array<CSurface*, Capacity> m_locked{};
    int m_count = 0;
};

} // namespace Tarnwel
