#pragma once

// A 2D texture of the software device: a chain of mip levels, each a surface that counts on
// the texture.

#include "platform/d3d9/SoftSurface.h"

#include <memory>
#include <vector>

class SoftTexture final : public SoftResource<IDirect3DTexture9> {
public:
    // levels is already resolved (never 0) and checked by the device.
    SoftTexture(SoftDevice* device, const FormatInfo& format, UINT width, UINT height, UINT levels, DWORD usage,
                D3DPOOL pool);

    DWORD GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    // The level's surface, or null past the last level.
    SoftSurface* Level(UINT level) const { return level < m_levels.size() ? m_levels[level].get() : nullptr; }
    std::size_t MemorySize() const override;

private:
    std::vector<std::unique_ptr<SoftSurface>> m_levels;
};

// Makes the mip levels of a texture or a cube face, each counting on container.
std::vector<std::unique_ptr<SoftSurface>> MakeMipLevels(SoftDevice* device, SoftResourceBase& container,
                                                        const FormatInfo& format, UINT width, UINT height, UINT levels,
                                                        DWORD usage, D3DPOOL pool);
