#pragma once

// A surface of the software device: off-screen plain, render target, depth-stencil, back
// buffer, or one level (or cube face level) of a texture. It owns its pixels.

#include "platform/raster/PixelStore.h"
#include "platform/d3d9/SoftResource.h"

enum class SurfaceRole { OffscreenPlain, RenderTarget, DepthStencil, TextureLevel };

class SoftSurface final : public SoftResource<IDirect3DSurface9> {
public:
    SoftSurface(SoftDevice* device, const FormatInfo& format, UINT width, UINT height, D3DPOOL pool, DWORD usage,
                SurfaceRole role, bool lockable);
    ~SoftSurface() override;

    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;

    // Any writable access may change the pixels, so it drops the decoded copy.
    PixelStore& Pixels()
    {
        m_decodedValid = false;
        return m_pixels;
    }
    const PixelStore& Pixels() const { return m_pixels; }
    // The pixels as textures are sampled: a compressed surface's blocks decoded to A8R8G8B8,
    // kept until the pixels are next locked or reached for writing; any other surface's own.
    PixelStore& SampledPixels();
    const FormatInfo& Format() const { return *m_pixels.info; }
    UINT Width() const { return m_pixels.width; }
    UINT Height() const { return m_pixels.height; }
    SurfaceRole Role() const { return m_role; }
    // Locked through LockRect or held by a device context.
    bool IsBusy() const { return m_locked || m_dc != nullptr; }
    std::size_t MemorySize() const override { return m_pixels.bytes.size(); }

private:
    PixelStore m_pixels;
    PixelStore m_decoded;
    bool m_decodedValid = false;
    SurfaceRole m_role;
    bool m_lockable;
    bool m_locked = false;
    HDC m_dc = nullptr;
};
