#pragma once

// A cube texture of the software device: six faces, each a chain of mip levels.

#include "platform/d3d9/SoftSurface.h"

#include <array>
#include <memory>
#include <vector>

class SoftCubeTexture final : public SoftResource<IDirect3DCubeTexture9> {
public:
    SoftCubeTexture(SoftDevice* device, const FormatInfo& format, UINT edge, UINT levels, DWORD usage, D3DPOOL pool);

    DWORD GetLevelCount() override { return static_cast<DWORD>(m_faces[0].size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;

    // The surface of a face and level, or null when either is out of range.
    SoftSurface* Face(DWORD face, UINT level) const;
    std::size_t MemorySize() const override;

private:
    std::array<std::vector<std::unique_ptr<SoftSurface>>, 6> m_faces;
};
