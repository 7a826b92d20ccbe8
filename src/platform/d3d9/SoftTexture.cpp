/*
 * Builds a texture as a chain of surfaces and forwards its level calls to them. Level finds a
 * surface by index, and the null it gives past the end becomes D3DERR_INVALIDCALL. Pixels and lock
 * state live in each surface, so one level can be locked while another is.
 */
#include "platform/d3d9/SoftTexture.h"

std::vector<std::unique_ptr<SoftSurface>> MakeMipLevels(SoftDevice* device, SoftResourceBase& container,
                                                        const FormatInfo& format, UINT width, UINT height, UINT levels,
                                                        DWORD usage, D3DPOOL pool)
{
    // Only levels outside the default pool, or of a dynamic texture, can be locked.
    const bool lockable = pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC) != 0;
    std::vector<std::unique_ptr<SoftSurface>> result;
    for (UINT i = 0; i < levels; ++i) {
        auto level = std::make_unique<SoftSurface>(device, format, MipSize(width, i), MipSize(height, i), pool, usage,
                                                   SurfaceRole::TextureLevel, lockable);
        // From here on the level's references and bindings count on the container. Its own counts
        // stay at zero and it never deletes itself, which leaves the unique_ptr as its sole owner.
        level->SetContainer(&container);
        result.push_back(std::move(level));
    }
    return result;
}

// The texture passes itself as container while still under construction; this works because its
// base is already built and SetContainer only stores the address.
SoftTexture::SoftTexture(SoftDevice* device, const FormatInfo& format, UINT width, UINT height, UINT levels,
                         DWORD usage, D3DPOOL pool)
    : SoftResource(device, D3DRTYPE_TEXTURE, pool, usage),
      m_levels(MakeMipLevels(device, *this, format, width, height, levels, usage, pool))
{
}

HRESULT SoftTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    SoftSurface* surface = Level(level);
    return surface != nullptr ? surface->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT SoftTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    SoftSurface* found = Level(level);
    if (found == nullptr || surface == nullptr)
        return D3DERR_INVALIDCALL;
    // The reference lands on the texture, so the whole chain stays alive while the program holds a
    // single level.
    found->AddRef();
    *surface = found;
    return D3D_OK;
}

HRESULT SoftTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    SoftSurface* surface = Level(level);
    return surface != nullptr ? surface->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT SoftTexture::UnlockRect(UINT level)
{
    SoftSurface* surface = Level(level);
    return surface != nullptr ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

std::size_t SoftTexture::MemorySize() const
{
    std::size_t total = 0;
    for (const auto& level : m_levels)
        total += level->MemorySize();
    return total;
}
