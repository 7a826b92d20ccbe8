#pragma once

// A volume texture of the software device: a chain of mip levels, each a stack of slices
// kept as one block of pixels (slice after slice).

#include "platform/raster/PixelStore.h"
#include "platform/d3d9/SoftResource.h"

#include <vector>

struct VolumeLevel {
    PixelStore pixels; // width x (height * depth)
    UINT height = 0;
    UINT depth = 0;
    bool locked = false;

    std::size_t SlicePitch() const { return pixels.pitch * height; }
};

class SoftVolumeTexture final : public SoftResource<IDirect3DVolumeTexture9> {
public:
    SoftVolumeTexture(SoftDevice* device, const FormatInfo& format, UINT width, UINT height, UINT depth, UINT levels,
                      DWORD usage, D3DPOOL pool);

    DWORD GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox(UINT level) override;

    const VolumeLevel* Level(UINT level) const { return level < m_levels.size() ? &m_levels[level] : nullptr; }
    std::size_t MemorySize() const override;

private:
    std::vector<VolumeLevel> m_levels;
};
