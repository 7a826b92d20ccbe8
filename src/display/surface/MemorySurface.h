#pragma once

// A software surface over a block of memory that it either owns (flag
// SurfaceOwnsMemory, freed by it) or merely points at (never freed by it). Locking does
// nothing: the pixels are always reachable.

#include "display/surface/Surface.h"

#include <cstddef>
#include <memory>

class CMemorySurface : public Tarnwel::CSurface {
public:
    CMemorySurface() = default;
    // Allocates width x height pixels; bits stay null when the size cannot be allocated.
    CMemorySurface(DWORD width, DWORD height, DWORD format);
    CMemorySurface(DWORD width, DWORD height, DWORD format, void* bits);
    ~CMemorySurface() override = default;

    void VirtualLock(DWORD level) override;
    void VirtualUnlock() override;

    void Recreate(DWORD width, DWORD height, DWORD format);
    void Attach(DWORD width, DWORD height, DWORD format, void* bits);
    void Release();

private:
    std::unique_ptr<std::byte[]> m_owned;
};
