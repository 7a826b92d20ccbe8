/*
 * Creates or resets the Direct3D 9 device and carries its dependent objects across a reset.
 * Initialize builds the present parameters, gets the device, then reads its capabilities and
 * attaches its surfaces. A later reset has three parts in order: ReleaseResources, then Reset or
 * Initialize, then RestoreResources. The resource lists hold plain pointers that the device
 * doesn't own, while the default and override surface objects are its own. SetRenderTarget fills
 * or empties the overrides, and the two surface getters choose between override and default from
 * that.
 */
#include "display/device/Direct3DDevice.h"

#include "display/device/DeviceResource.h"
#include "display/device/Direct3DSurface.h"
#include "display/surface/PixelFormat.h"
#include "display/device/RenderState.h"
#include "display/device/Texture.h"
#include "foundation/Exception.h"

namespace {

// Shader versions 1.0 to 1.4 give levels first + 0 to first + 4; others leave the level.
unsigned ShaderLevel(DWORD version, unsigned first, unsigned current)
{
    const DWORD major = (version >> 8) & 0xFF;
    const DWORD minor = version & 0xFF;
    // Pixel shader version 0xFFFF0104 splits into major 1 and minor 4, so with first 1 the level
    // is 5. 0xFFFF0300 has major 3 and returns current unchanged.
    if (major != 1 || minor > 4)
        return current;
    return first + minor;
}

} // namespace

// =============================================================================================
// Creation and reset
// =============================================================================================

D3DPRESENT_PARAMETERS CDirect3DDevice::BuildParameters(HWND window, const CAdapterInfo& adapter,
                                                       const CDisplayMode& mode)
{
    // Zeroing matters for the windowed case: width, height and refresh rate stay 0, which Direct3D
    // reads as the client size and requires for a windowed refresh rate.
    D3DPRESENT_PARAMETERS p{};
    p.hDeviceWindow = window;
    if ((mode.flags & DisplayFullscreen) != 0) {
        p.Windowed = FALSE;
        p.BackBufferWidth = mode.width;
        p.BackBufferHeight = mode.height;
        p.BackBufferFormat = D3DFormatFromFormat(mode.displayFormat);
        p.FullScreen_RefreshRateInHz = mode.refreshRate;
    } else {
        // The back buffer takes the window's client size and the desktop's format.
        p.Windowed = TRUE;
        p.BackBufferFormat = adapter.desktopMode.Format;
    }
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.BackBufferCount = mode.backBufferCount;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFormatFromFormat(mode.depthFormat);
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // Only the value 1 waits for the vertical blank; any other setting presents at once.
    p.PresentationInterval = mode.verticalSync == 1 ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
    // Direct3D does not allow a lockable back buffer together with multisampling, so the flag
    // above depends on this value.
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    return p;
}

// A failure throws before m_parameters and m_mode are written, so both keep describing the last
// setup that worked.
void CDirect3DDevice::Initialize(HWND window, const CAdapterInfo& adapter, const CDeviceInfo& device,
                                 const CDisplayMode& mode)
{
    // Behavior counts only at creation; the reset branch keeps the vertex processing the device
    // was created with.
    const DWORD behavior = (device.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0
                               ? D3DCREATE_MIXED_VERTEXPROCESSING
                               : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    D3DPRESENT_PARAMETERS parameters = BuildParameters(window, adapter, mode);
    if (m_device != nullptr) {
        // Direct3D refuses a reset while default-pool objects are alive, so ReleaseResources has
        // to run before this call.
        const HRESULT result = m_device->Reset(&parameters);
        if (FAILED(result))
            ThrowDirectXException("CDirect3DDevice::Initialize", result);
    } else {
        IDirect3D9* d3d = GetEnumerationDirect3D();
        if (d3d == nullptr)
            ThrowDirectXException("CDirect3DDevice::Initialize", D3DERR_NOTAVAILABLE);
        HRESULT result = d3d->CreateDevice(adapter.ordinal, device.type, window, behavior, &parameters, &m_device);
        // A first failure is tried once more with the same parameters.
        if (FAILED(result))
            result = d3d->CreateDevice(adapter.ordinal, device.type, window, behavior, &parameters, &m_device);
        if (FAILED(result))
            ThrowDirectXException("CDirect3DDevice::Initialize", result);
    }
    // Stored after the call because Direct3D writes the real back buffer size and format into the
    // structure, for example where the windowed size was 0.
    m_parameters = parameters;
    m_mode = mode;
    // The capabilities come first: they set m_renderTargetCount, which bounds both loops in
    // CreateSurfaces.
    ReadCaps();
    CreateSurfaces();
}

void CDirect3DDevice::ReadCaps()
{
    m_device->GetDeviceCaps(&m_caps);
    m_textureStageCount = m_caps.MaxTextureBlendStages;
    m_textureUnitCount = m_caps.MaxTextureBlendStages;
    // The clamp keeps slot numbers inside the fixed arrays: a device reporting 4 targets gives 4,
    // and one reporting more than 8 gives 8.
    m_renderTargetCount = std::min<unsigned>(m_caps.NumSimultaneousRTs, RenderTargetSlots);
    m_twoSidedStencil = (m_caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED) != 0;
    m_dynamicTextures = (m_caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) != 0;
    // The present level goes in as the fallback, so a version outside 1.0 to 1.4 keeps what the
    // member already holds.
    m_pixelShaderLevel = ShaderLevel(m_caps.PixelShaderVersion, 1, m_pixelShaderLevel);
    m_vertexShaderLevel = ShaderLevel(m_caps.VertexShaderVersion, 7, m_vertexShaderLevel);
}

// Resets the device alone. The caller surrounds it with ReleaseResources and RestoreResources, and
// a throw here means the resources are still released.
void CDirect3DDevice::Reset()
{
    if (m_device == nullptr)
        return;
    const HRESULT result = m_device->Reset(&m_parameters);
    if (FAILED(result))
        ThrowDirectXException("CDirect3DDevice::Reset", result);
}

void CDirect3DDevice::Present()
{
    if (m_device != nullptr)
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

// =============================================================================================
// Surfaces and render targets
// =============================================================================================

void CDirect3DDevice::CreateSurfaces()
{
    // Objects that exist are kept, so this can run again after every reset and pointers handed out
    // earlier stay valid.
    for (unsigned slot = 0; slot < m_renderTargetCount; ++slot) {
        if (m_defaultTargets[slot] == nullptr)
            m_defaultTargets[slot] = new CDirect3DSurface(this);
        if (m_targetOverrides[slot] == nullptr)
            m_targetOverrides[slot] = new CDirect3DSurface(this);
    }
    if (m_defaultDepth == nullptr)
        m_defaultDepth = new CDirect3DSurface(this);
    if (m_depthOverride == nullptr)
        m_depthOverride = new CDirect3DSurface(this);
    // Without a device (an activation before the first creation) there is nothing to attach.
    if (m_device == nullptr)
        return;
    for (unsigned slot = 0; slot < m_renderTargetCount; ++slot) {
        IDirect3DSurface9* surface = nullptr;
        // The first slot that fails ends the loop and becomes the new count. With 4 counted and
        // slot 2 failing, the count drops to 2 and SetRenderTarget then handles slots 0 and 1.
        if (FAILED(m_device->GetRenderTarget(slot, &surface))) {
            // The device has fewer targets than its capabilities say.
            m_renderTargetCount = slot;
            break;
        }
        m_defaultTargets[slot]->AttachSurface(surface);
    }
    IDirect3DSurface9* depth = nullptr;
    if (SUCCEEDED(m_device->GetDepthStencilSurface(&depth)))
        m_defaultDepth->AttachSurface(depth);
}

CDirect3DSurface* CDirect3DDevice::GetRenderTarget(unsigned slot) const
{
    // The check is against the array size, not the device's count, so a slot that never got its
    // surface objects returns null as well.
    if (slot >= RenderTargetSlots)
        return nullptr;
    CDirect3DSurface* chosen = m_targetOverrides[slot];
    return chosen != nullptr && chosen->GetD3DSurface() != nullptr ? chosen : m_defaultTargets[slot];
}

CDirect3DSurface* CDirect3DDevice::GetDepthSurface() const
{
    return m_depthOverride != nullptr && m_depthOverride->GetD3DSurface() != nullptr ? m_depthOverride : m_defaultDepth;
}

// entry.texture must not be null; SetRenderTarget tests it before each call. The class record
// decides which interface the base pointer is cast to, and a texture of neither kind yields null.
IDirect3DSurface9* CDirect3DDevice::TargetSurfaceOf(const CRenderTargetDesc::Entry& entry)
{
    IDirect3DBaseTexture9* texture = entry.texture->GetD3DTexture();
    IDirect3DSurface9* surface = nullptr;
    if (texture == nullptr)
        return nullptr;
    if (IsKindOf(*entry.texture, C2DTexture::ClassRecord.record))
        static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(entry.level, &surface);
    else if (IsKindOf(*entry.texture, CCubeTexture::ClassRecord.record))
        static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(entry.face),
                                                                        entry.level, &surface);
    return surface;
}

// Each call replaces the whole setup: a slot without a texture goes back to its default, so an
// empty description restores the device's own targets. Entries at or past m_renderTargetCount are
// ignored.
void CDirect3DDevice::SetRenderTarget(const CRenderTargetDesc& desc)
{
    if (m_device == nullptr)
        return;
    for (unsigned slot = 0; slot < m_renderTargetCount; ++slot) {
        const CRenderTargetDesc::Entry& entry = desc.entries[slot];
        if (entry.texture == nullptr) {
            // Emptying the override is what makes GetRenderTarget fall back to the default object
            // for this slot.
            m_targetOverrides[slot]->ReleaseSurface();
            m_device->SetRenderTarget(slot, m_defaultTargets[slot]->GetD3DSurface());
            continue;
        }
        m_targetOverrides[slot]->AttachSurface(TargetSurfaceOf(entry));
        m_device->SetRenderTarget(slot, m_targetOverrides[slot]->GetD3DSurface());
    }
    if (desc.depth == nullptr) {
        m_depthOverride->ReleaseSurface();
        m_device->SetDepthStencilSurface(m_defaultDepth->GetD3DSurface());
        return;
    }
    // Only a 2D texture gives a depth surface; anything else turns depth off.
    const bool is2D = IsKindOf(*desc.depth, C2DTexture::ClassRecord.record);
    // The braces build an entry with face 0 and level 0, so the slot helper serves for depth too.
    m_depthOverride->AttachSurface(is2D ? TargetSurfaceOf({desc.depth, 0, 0}) : nullptr);
    m_device->SetDepthStencilSurface(m_depthOverride->GetD3DSurface());
}

// =============================================================================================
// Resources around a reset
// =============================================================================================

void CDirect3DDevice::DropDeviceObjects()
{
    // Effects are left out because the two callers treat them differently: ReleaseResources only
    // tells them the device is lost, while the destructor destroys them.
    for (CDeviceResource* texture : m_textures)
        texture->ReleaseDeviceObject();
    for (CDeviceResource* buffer : m_indexBuffers)
        buffer->ReleaseDeviceObject();
    for (CDeviceResource* buffer : m_vertexBuffers)
        buffer->ReleaseDeviceObject();
    for (CDirect3DSurface* surface : m_surfaces)
        surface->ReleaseSurface();
}

void CDirect3DDevice::ReleaseResources()
{
    // KeepPixels runs over all surfaces before anything is dropped, since DropDeviceObjects ends
    // by releasing the surfaces of these same objects.
    for (CDirect3DSurface* surface : m_surfaces)
        surface->KeepPixels();
    DropDeviceObjects();
    for (CDeviceResource* effect : m_effects)
        effect->ReleaseDeviceObject();
}

void CDirect3DDevice::RestoreResources()
{
    // Runs only after a successful reset, as the resources create their Direct3D objects on the
    // device again. A resource that throws ends the walk and leaves the later ones unrestored.
    for (CDeviceResource* texture : m_textures)
        texture->RestoreDeviceObject();
    for (CDeviceResource* buffer : m_indexBuffers)
        buffer->RestoreDeviceObject();
    for (CDeviceResource* buffer : m_vertexBuffers)
        buffer->RestoreDeviceObject();
    for (CDeviceResource* effect : m_effects)
        effect->RestoreDeviceObject();
    // The device's new targets and depth surface are attached before Restore goes over the listed
    // surface objects.
    CreateSurfaces();
    for (CDirect3DSurface* surface : m_surfaces)
        surface->Restore();
    // The reset device holds its own defaults: every state group goes again at the next draw.
    CRenderState::ClearApplied();
}

CDirect3DDevice::~CDirect3DDevice()
{
    // Everything created from the device is let go before the device's own reference. Without a
    // device this part is skipped.
    if (m_device != nullptr) {
        DropDeviceObjects();
        for (CDeviceResource* effect : m_effects)
            effect->DestroyDeviceObject();
        m_device->Release();
        m_device = nullptr;
    }
    // Walks all eight slots rather than m_renderTargetCount, which may have shrunk after the
    // objects were made; deleting a null entry does nothing.
    for (unsigned slot = 0; slot < RenderTargetSlots; ++slot) {
        delete m_defaultTargets[slot];
        delete m_targetOverrides[slot];
    }
    delete m_defaultDepth;
    delete m_depthOverride;
    // Clearing only forgets the pointers; the listed resources belong to others and are not
    // deleted.
    m_surfaces.clear();
    m_effects.clear();
    m_indexBuffers.clear();
    m_vertexBuffers.clear();
    m_textures.clear();
}
