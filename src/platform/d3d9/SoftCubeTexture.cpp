/*
 * Stores six mip chains of surfaces and routes the cube texture calls to them. Face is the single
 * range check: the description and lock methods look a surface up through it, turn a null result
 * into D3DERR_INVALIDCALL and otherwise pass the call on to the surface.
 */
#include "platform/d3d9/SoftCubeTexture.h"

#include "platform/d3d9/SoftTexture.h"

SoftCubeTexture::SoftCubeTexture(SoftDevice* device, const FormatInfo& format, UINT edge, UINT levels, DWORD usage,
                                 D3DPOOL pool)
    : SoftResource(device, D3DRTYPE_CUBETEXTURE, pool, usage)
{
    for (auto& face : m_faces)
        face = MakeMipLevels(device, *this, format, edge, edge, levels, usage, pool);
}

SoftSurface* SoftCubeTexture::Face(DWORD face, UINT level) const
{
    // The face must be tested first, because the level test already indexes m_faces with it.
    if (face >= m_faces.size() || level >= m_faces[face].size())
        return nullptr;
    return m_faces[face][level].get();
}

HRESULT SoftCubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    // The faces are built with the same arguments, so face 0 answers for the others.
    SoftSurface* surface = Face(0, level);
    return surface != nullptr ? surface->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT SoftCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface)
{
    SoftSurface* found = Face(face, level);
    if (found == nullptr || surface == nullptr)
        return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and must release it.
    found->AddRef();
    *surface = found;
    return D3D_OK;
}

HRESULT SoftCubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                  DWORD flags)
{
    SoftSurface* surface = Face(face, level);
    return surface != nullptr ? surface->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT SoftCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    SoftSurface* surface = Face(face, level);
    return surface != nullptr ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

std::size_t SoftCubeTexture::MemorySize() const
{
    std::size_t total = 0;
    for (const auto& face : m_faces)
        for (const auto& level : face)
            total += level->MemorySize();
    return total;
}
