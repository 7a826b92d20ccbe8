/*
 * Allocates a surface's pixels, hands out pointers into them for locking, and supplies compressed
 * ones in decoded form. LockRect turns a rectangle into a byte offset and keeps the surface busy
 * until UnlockRect. Both drop the decoded copy, which SampledPixels rebuilds when it is next asked
 * for.
 */
#include "platform/d3d9/SoftSurface.h"

#include "platform/raster/BlockDecoder.h"
#include "platform/raster/PixelOps.h"

#include <new>

namespace {

// A lock of a compressed surface starts and ends on whole blocks (or the surface's edge).
bool OnBlockEdges(const RECT& r, unsigned width, unsigned height)
{
    // The far edge may also be the surface's own: at width 10, a right of 8 or 10 passes but 9
    // does not.
    const auto aligned = [](LONG v, unsigned edge) { return v % 4 == 0 || v == static_cast<LONG>(edge); };
    return r.left % 4 == 0 && r.top % 4 == 0 && aligned(r.right, width) && aligned(r.bottom, height);
}

} // namespace

SoftSurface::SoftSurface(SoftDevice* device, const FormatInfo& format, UINT width, UINT height, D3DPOOL pool,
                         DWORD usage, SurfaceRole role, bool lockable)
    : SoftResource(device, D3DRTYPE_SURFACE, pool, usage), m_role(role), m_lockable(lockable)
{
    // The device weighed the size before; a refusal here still reaches its caller as
    // E_OUTOFMEMORY through the creation's bad_alloc road, never as an empty surface.
    if (!m_pixels.Allocate(format, width, height))
        throw std::bad_alloc();
}

HRESULT SoftSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (desc == nullptr)
        return D3DERR_INVALIDCALL;
    *desc = {m_pixels.info->format, D3DRTYPE_SURFACE, Usage(), Pool(), D3DMULTISAMPLE_NONE, 0, Width(), Height()};
    return D3D_OK;
}

HRESULT SoftSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    RECT area{};
    // IsBusy refuses a second lock and a lock while a device context is out.
    if (locked == nullptr || !m_lockable || IsBusy() || !ResolveRect(rect, Width(), Height(), area))
        return D3DERR_INVALIDCALL;
    const FormatInfo& format = Format();
    std::size_t offset = 0;
    if (format.IsCompressed()) {
        if (!OnBlockEdges(area, Width(), Height()))
            return D3DERR_INVALIDCALL;
        // The pitch of a compressed surface spans one row of blocks, so coordinates are divided by
        // 4 first. With 16-byte blocks, left 8 and top 4 give one pitch plus 32 bytes.
        offset = static_cast<std::size_t>(area.top / 4) * m_pixels.pitch + (area.left / 4) * format.blockBytes;
    } else {
        offset = static_cast<std::size_t>(area.top) * m_pixels.pitch + area.left * m_pixels.PixelBytes();
    }
    locked->Pitch = static_cast<INT>(m_pixels.pitch);
    locked->pBits = m_pixels.bytes.data() + offset;
    m_locked = true;
    m_decodedValid = false;
    return D3D_OK;
}

HRESULT SoftSurface::UnlockRect()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    // Dropped again because the pixels may have been sampled, and so decoded, between the lock and
    // the program's last write.
    m_decodedValid = false;
    return D3D_OK;
}

PixelStore& SoftSurface::SampledPixels()
{
    if (!m_pixels.info->IsCompressed())
        return m_pixels;
    if (!m_decodedValid) {
        DecodeBlocks(m_pixels, m_decoded);
        m_decodedValid = true;
    }
    return m_decoded;
}
