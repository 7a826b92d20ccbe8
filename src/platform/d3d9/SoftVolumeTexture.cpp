/*
 * Stores each mip level of a volume texture in one block of pixels and gives out pointers into it.
 * The constructor sizes the blocks, LockBox finds the byte where a box begins, and UnlockBox ends
 * the lock. Each level has its own lock flag, so levels are locked independently.
 */
#include "platform/d3d9/SoftVolumeTexture.h"

#include <new>

SoftVolumeTexture::SoftVolumeTexture(SoftDevice* device, const FormatInfo& format, UINT width, UINT height, UINT depth,
                                     UINT levels, DWORD usage, D3DPOOL pool)
    : SoftResource(device, D3DRTYPE_VOLUMETEXTURE, pool, usage), m_levels(levels)
{
    for (UINT i = 0; i < levels; ++i) {
        VolumeLevel& level = m_levels[i];
        level.height = MipSize(height, i);
        level.depth = MipSize(depth, i);
        // Slices are stacked vertically: a level 16 wide, 8 high and 4 deep is allocated as 16 x
        // 32. Height and depth are kept beside it because the store knows only their product.
        if (!level.pixels.Allocate(format, MipSize(width, i), level.height * level.depth))
            throw std::bad_alloc(); // reaches the caller as E_OUTOFMEMORY, as in SoftSurface
    }
}

HRESULT SoftVolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc)
{
    const VolumeLevel* found = Level(level);
    if (found == nullptr || desc == nullptr)
        return D3DERR_INVALIDCALL;
    *desc = {found->pixels.info->format, D3DRTYPE_VOLUME, Usage(),     Pool(),
             found->pixels.width,        found->height,   found->depth};
    return D3D_OK;
}

HRESULT SoftVolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD)
{
    if (level >= m_levels.size() || locked == nullptr)
        return D3DERR_INVALIDCALL;
    VolumeLevel& found = m_levels[level];
    const bool lockable = Pool() != D3DPOOL_DEFAULT || (Usage() & D3DUSAGE_DYNAMIC) != 0;
    if (!lockable || found.locked)
        return D3DERR_INVALIDCALL;
    // Without a box the whole level is locked. The fields run left, top, right, bottom, front,
    // back.
    D3DBOX area{0, 0, found.pixels.width, found.height, 0, found.depth};
    if (box != nullptr) {
        // Empty and inverted boxes are refused. Right, bottom and back are exclusive, so they may
        // equal the level's size.
        if (box->Left >= box->Right || box->Top >= box->Bottom || box->Front >= box->Back ||
            box->Right > found.pixels.width || box->Bottom > found.height || box->Back > found.depth)
            return D3DERR_INVALIDCALL;
        area = *box;
    }
    // With a row pitch of 64, height 8 and 4-byte pixels, a slice takes 512 bytes; front 2, top 1,
    // left 3 gives 1024 + 64 + 12 = 1100.
    const std::size_t offset =
        area.Front * found.SlicePitch() + area.Top * found.pixels.pitch + area.Left * found.pixels.PixelBytes();
    locked->RowPitch = static_cast<INT>(found.pixels.pitch);
    locked->SlicePitch = static_cast<INT>(found.SlicePitch());
    locked->pBits = found.pixels.bytes.data() + offset;
    found.locked = true;
    return D3D_OK;
}

HRESULT SoftVolumeTexture::UnlockBox(UINT level)
{
    if (level >= m_levels.size() || !m_levels[level].locked)
        return D3DERR_INVALIDCALL;
    m_levels[level].locked = false;
    return D3D_OK;
}

std::size_t SoftVolumeTexture::MemorySize() const
{
    std::size_t total = 0;
    for (const VolumeLevel& level : m_levels)
        total += level.pixels.bytes.size();
    return total;
}
