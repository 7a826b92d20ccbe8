#pragma once

// The program's one Direct3D 9 device: created (or reset) from the chosen adapter, device
// entry and display-mode record; five lists of the resources that drop and re-create their
// Direct3D objects around a reset, walked in a fixed order; surface objects for the back
// buffers, the depth buffer and the chosen render targets; and a few capabilities.

#include "display/device/AdapterInfo.h"
#include "display/device/Device.h"
#include "display/device/DisplayMode.h"

#include <array>
#include <vector>

class CDeviceResource;
class CDirect3DSurface;
class CTexture;

constexpr unsigned RenderTargetSlots = 8;

// What to render into: per slot a texture (null for the default target), its cube face
// (0 to 5: +X, -X, +Y, -Y, +Z, -Z) and mip level; then the texture whose level 0 becomes the
// depth-stencil surface (null for the default).
struct CRenderTargetDesc {
    struct Entry {
        CTexture* texture = nullptr;
        DWORD face = 0;
        DWORD level = 0;
    };
    std::array<Entry, RenderTargetSlots> entries{};
    CTexture* depth = nullptr;
};

class CDirect3DDevice : public CDevice {
public:
    CDirect3DDevice() = default;
    // Drops every listed resource's Direct3D object (effects entirely), releases the device,
    // then deletes the eighteen surface objects.
    ~CDirect3DDevice() override;
    CDirect3DDevice(const CDirect3DDevice&) = delete;
    CDirect3DDevice& operator=(const CDirect3DDevice&) = delete;

    // Creates the device on the adapter and entry, or resets it with the record's parameters.
    void Initialize(HWND window, const CAdapterInfo& adapter, const CDeviceInfo& device, const CDisplayMode& mode);
    // IDirect3DDevice9::Reset with the stored parameters; nothing without a device.
    virtual void Reset();
    // Presents the whole back buffer; nothing without a device; the result is ignored.
    void Present() override;

    void ReleaseResources();
    void RestoreResources();

    void AddTexture(CDeviceResource* texture) { m_textures.push_back(texture); }
    void AddVertexBuffer(CDeviceResource* buffer) { m_vertexBuffers.push_back(buffer); }
    void AddIndexBuffer(CDeviceResource* buffer) { m_indexBuffers.push_back(buffer); }
    void AddEffect(CDeviceResource* effect) { m_effects.push_back(effect); }
    void AddSurface(CDirect3DSurface* surface) { m_surfaces.push_back(surface); }
    void RemoveTexture(CDeviceResource* texture) { std::erase(m_textures, texture); }
    void RemoveVertexBuffer(CDeviceResource* buffer) { std::erase(m_vertexBuffers, buffer); }
    void RemoveIndexBuffer(CDeviceResource* buffer) { std::erase(m_indexBuffers, buffer); }
    void RemoveEffect(CDeviceResource* effect) { std::erase(m_effects, effect); }
    void RemoveSurface(CDirect3DSurface* surface) { std::erase(m_surfaces, surface); }

    // The slot's override object when it holds a surface, else the default one.
    CDirect3DSurface* GetRenderTarget(unsigned slot) const;
    CDirect3DSurface* GetDepthSurface() const;
    void SetRenderTarget(const CRenderTargetDesc& desc);
    // Creates the missing surface objects and attaches the device's targets and depth surface.
    void CreateSurfaces();

    IDirect3DDevice9* GetD3DDevice() const { return m_device; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_parameters; }
    const D3DCAPS9& GetCaps() const { return m_caps; }
    const CDisplayMode& GetDisplayMode() const { return m_mode; }
    unsigned GetTextureStageCount() const { return m_textureStageCount; }
    unsigned GetTextureUnitCount() const { return m_textureUnitCount; }
    unsigned GetPixelShaderLevel() const { return m_pixelShaderLevel; }
    unsigned GetVertexShaderLevel() const { return m_vertexShaderLevel; }
    unsigned GetRenderTargetCount() const { return m_renderTargetCount; }
    bool HasTwoSidedStencil() const { return m_twoSidedStencil; }
    bool HasDynamicTextures() const { return m_dynamicTextures; }

private:
    void ReadCaps();
    // Textures, index buffers, vertex buffers and surfaces drop their Direct3D objects.
    void DropDeviceObjects();
    static D3DPRESENT_PARAMETERS BuildParameters(HWND window, const CAdapterInfo& adapter, const CDisplayMode& mode);
    // The surface of a texture's face and level for a render-target slot (one reference), or null.
    static IDirect3DSurface9* TargetSurfaceOf(const CRenderTargetDesc::Entry& entry);

    unsigned m_textureStageCount = 1;
    unsigned m_textureUnitCount = 1;
    unsigned m_pixelShaderLevel = 0;
    unsigned m_vertexShaderLevel = 6;
    unsigned m_renderTargetCount = 1;
    bool m_twoSidedStencil = false;
    bool m_dynamicTextures = false;
    CDisplayMode m_mode;
    IDirect3DDevice9* m_device = nullptr;
    D3DPRESENT_PARAMETERS m_parameters{};
    std::vector<CDeviceResource*> m_textures;
    std::vector<CDeviceResource*> m_vertexBuffers;
    std::vector<CDeviceResource*> m_indexBuffers;
    std::vector<CDeviceResource*> m_effects;
    std::vector<CDirect3DSurface*> m_surfaces;
    std::array<CDirect3DSurface*, RenderTargetSlots> m_defaultTargets{};
    std::array<CDirect3DSurface*, RenderTargetSlots> m_targetOverrides{};
    CDirect3DSurface* m_defaultDepth = nullptr;
    CDirect3DSurface* m_depthOverride = nullptr;
    D3DCAPS9 m_caps{};
};
