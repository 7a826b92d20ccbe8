#pragma once

// The Direct3D 9 textures: 2D (sprites, render targets, pictures), volume and cube. A texture
// created with any of the device-memory flags lives in the default pool and is on the device's
// texture list, which drops and re-creates its Direct3D object around a device reset (its
// contents are then undefined and its owner fills it again); any other texture is managed and
// survives a reset.

#include "display/device/DeviceResource.h"
#include "display/device/Texture.h"
#include "platform/d3d9/Direct3DResource9.h"

class CDirect3DDevice;
class CDirect3DPalette;

// Creation flags of a texture.
constexpr DWORD TextureDepthStencil = 0x1;
constexpr DWORD TextureRenderTarget = 0x2;
constexpr DWORD TextureDynamic = 0x4;
constexpr DWORD TextureDeviceMemory = TextureDepthStencil | TextureRenderTarget | TextureDynamic;

class CDirect3D2DTexture : public C2DTexture, public CDeviceResource {
    FENDRAL_CLASS_RECORD()

public:
    // Empty, without a Direct3D texture: what the class record's creators build.
    CDirect3D2DTexture();
    // Holds a counted reference to palette (or none). Throws when the device refuses it.
    CDirect3D2DTexture(DWORD width, DWORD height, DWORD format, DWORD levels, DWORD flags, CDirect3DDevice* device,
                       CDirect3DPalette* palette);
    ~CDirect3D2DTexture() override;
    CDirect3D2DTexture(const CDirect3D2DTexture&) = delete;
    CDirect3D2DTexture& operator=(const CDirect3D2DTexture&) = delete;

    void Release() override;
    // Converts source into mip level `level`; a compressed level is filled with red instead.
    void UpdateLevel(DWORD level, Tarnwel::CSurface& source) override;
    IDirect3DBaseTexture9* GetD3DTexture() const override { return m_texture; }
    IDirect3DTexture9* GetTexture() const { return m_texture; }
    // The palette's device slot, -1 without a palette.
    int GetPaletteSlot() const;

    void ReleaseDeviceObject() override { Release(); }
    void RestoreDeviceObject() override { Create(); }

private:
    // Makes the Direct3D texture when there is none.
    void Create();

    IDirect3DTexture9* m_texture = nullptr;
    CDirect3DDevice* m_device = nullptr;
    CDirect3DPalette* m_palette = nullptr;
};

class CDirect3D3DTexture : public C3DTexture, public CDeviceResource {
    FENDRAL_CLASS_RECORD()

public:
    CDirect3D3DTexture();
    CDirect3D3DTexture(DWORD width, DWORD height, DWORD depth, DWORD format, DWORD levels, DWORD flags,
                       CDirect3DDevice* device, CDirect3DPalette* palette);
    ~CDirect3D3DTexture() override;
    CDirect3D3DTexture(const CDirect3D3DTexture&) = delete;
    CDirect3D3DTexture& operator=(const CDirect3D3DTexture&) = delete;

    void Release() override;
    IDirect3DBaseTexture9* GetD3DTexture() const override { return m_texture; }
    IDirect3DVolumeTexture9* GetTexture() const { return m_texture; }
    int GetPaletteSlot() const;

    void ReleaseDeviceObject() override { Release(); }
    void RestoreDeviceObject() override { Create(); }

private:
    void Create();

    IDirect3DVolumeTexture9* m_texture = nullptr;
    CDirect3DDevice* m_device = nullptr;
    CDirect3DPalette* m_palette = nullptr;
};

class CDirect3DCubeTexture : public CCubeTexture, public CDeviceResource {
    FENDRAL_CLASS_RECORD()

public:
    CDirect3DCubeTexture();
    CDirect3DCubeTexture(DWORD edge, DWORD format, DWORD levels, DWORD flags, CDirect3DDevice* device);
    ~CDirect3DCubeTexture() override;
    CDirect3DCubeTexture(const CDirect3DCubeTexture&) = delete;
    CDirect3DCubeTexture& operator=(const CDirect3DCubeTexture&) = delete;

    void Release() override;
    IDirect3DBaseTexture9* GetD3DTexture() const override { return m_texture; }
    IDirect3DCubeTexture9* GetTexture() const { return m_texture; }

    void ReleaseDeviceObject() override { Release(); }
    void RestoreDeviceObject() override { Create(); }

private:
    void Create();

    IDirect3DCubeTexture9* m_texture = nullptr;
    CDirect3DDevice* m_device = nullptr;
};

namespace {
const ClassRecordCounter<CDirect3D2DTexture> direct3D2DTextureClassRecordCounter;
const ClassRecordCounter<CDirect3D3DTexture> direct3D3DTextureClassRecordCounter;
const ClassRecordCounter<CDirect3DCubeTexture> direct3DCubeTextureClassRecordCounter;
} // namespace
