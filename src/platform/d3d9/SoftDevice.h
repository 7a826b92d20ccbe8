#pragma once

// The software Direct3D 9 device: the API side of our layer. It validates every call as the
// real interface does (D3DERR_INVALIDCALL for a call it would refuse), keeps the state of
// every Set* call in a DeviceState, holds the resources it made, and records its calls in a
// CallLog when a test asks for it. Pixels are kept in plain PixelStore blocks, worked on by
// the functions of PixelOps; drawing reads the DeviceState.

#include "platform/d3d9/CallLog.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/DeviceState.h"
#include "platform/d3d9/DrawPixelState.h"
#include "platform/raster/Rasterizer.h"
#include "platform/raster/VertexFetch.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

class Presenter;
class SoftResourceBase;
class SoftSurface;

class SoftDevice final : public IDirect3DDevice9 {
public:
    // Made by IDirect3D9::CreateDevice with parameters it has checked and completed.
    SoftDevice(IDirect3D9* direct3d, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
               const D3DPRESENT_PARAMETERS& parameters);

    // Checks present parameters as CreateDevice and Reset do, filling in the window's size,
    // the desktop format and the back-buffer count; D3DERR_INVALIDCALL when refused.
    static HRESULT CompleteParameters(D3DPRESENT_PARAMETERS& parameters, HWND focusWindow);

    // Threads the rasteriser shares large draws' rows among (0, the default: one a core).
    void SetRasterThreads(int threads) { m_rasterizer.SetThreads(threads); }

    // ---- IUnknown -----------------------------------------------------------------------------
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // ---- device -------------------------------------------------------------------------------
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D9** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND overrideWindow, const RGNDATA* dirty) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;

    // ---- resources ----------------------------------------------------------------------------
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DVolumeTexture9** texture, HANDLE* shared) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                              HANDLE* shared) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD quality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD quality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* shared) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* shared) override;

    // ---- copies and clears --------------------------------------------------------------------
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

    // ---- targets and scenes -------------------------------------------------------------------
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;

    // ---- state --------------------------------------------------------------------------------
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT GetClipPlane(DWORD index, float* plane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) override;
    HRESULT GetPaletteEntries(UINT palette, PALETTEENTRY* entries) override;
    HRESULT SetCurrentTexturePalette(UINT palette) override;
    HRESULT GetCurrentTexturePalette(UINT* palette) override;
    HRESULT SetSoftwareVertexProcessing(BOOL software) override;
    BOOL GetSoftwareVertexProcessing() override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) override;

    // ---- drawing ------------------------------------------------------------------------------
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT primitiveCount,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                   UINT stride) override;

    // ---- for the layer and its tests ----------------------------------------------------------
    const DeviceState& State() const { return m_state; }
    CallLog& Log() { return m_log; }
    const D3DPRESENT_PARAMETERS& Parameters() const { return m_parameters; }
    // The resources made through Create* that are still alive.
    void RememberResource(SoftResourceBase* resource);
    void ForgetResource(SoftResourceBase* resource);

private:
    // Texture memory not taken by default-pool resources and the swap chain.
    std::size_t TextureMemoryLeft() const;
    // D3D_OK when a resource of that many bytes fits its pool, else the out-of-memory result.
    HRESULT RoomFor(std::size_t bytes, D3DPOOL pool) const;
    ~SoftDevice() override;

    void CreateSwapChain();
    void DropSwapChain();
    void ClearBindings();
    void SetFullViewport();
    HRESULT Finish(const char* method, std::initializer_list<std::uint64_t> args, HRESULT result);
    // The surface behind an interface when it is one of this device's, else null.
    SoftSurface* OwnSurface(IDirect3DSurface9* surface) const;
    bool IsOwn(const SoftResourceBase* resource) const;
    // Checks a draw's vertex range against stream 0 and the scene.
    HRESULT CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount) const;
    template <class T>
    static void Rebind(T*& slot, T* value);
    // Draws a checked batch into render target 0: vertexCount vertices of stride bytes of the
    // current vertex format, and, when indexBytes is not 0, indices of that size, each less
    // minIndex naming a vertex.
    void Rasterize(D3DPRIMITIVETYPE type, UINT primitiveCount, std::span<const std::uint8_t> vertices, UINT stride,
                   UINT vertexCount, std::span<const std::uint8_t> indices = {}, unsigned indexBytes = 0,
                   UINT minIndex = 0);
    // The vertex stage's share of a draw's state: lights, material, blending, fog, clip
    // plane and the stages' texture coordinates.
    void SetVertexState(const FvfLayout& layout, Raster::VertexState& v);

    ULONG m_references = 1;
    IDirect3D9* m_direct3d;
    D3DDEVTYPE m_type;
    HWND m_focusWindow;
    DWORD m_behaviorFlags;
    D3DPRESENT_PARAMETERS m_parameters;
    D3DCAPS9 m_caps;
    std::vector<SoftSurface*> m_backBuffers;
    SoftSurface* m_autoDepth = nullptr;
    DeviceState m_state;
    std::vector<SoftResourceBase*> m_resources;
    std::unique_ptr<Presenter> m_presenter;
    bool m_needsReset = false;
    CallLog m_log;
    Raster::Rasterizer m_rasterizer;
    // Scratch of the draws, kept from one to the next.
    std::vector<Raster::Vertex> m_fetched;
    std::vector<std::uint32_t> m_indices;
    // The world matrices lent to a blended draw.
    std::array<Raster::Matrix, Raster::VertexState::WorldMatrices> m_worldMatrices;
    DrawTextures m_drawTextures;
};

template <class T>
void SoftDevice::Rebind(T*& slot, T* value)
{
    // Bind first: the new value may be the old one.
    if (value != nullptr)
        value->Bind();
    T* old = slot;
    slot = value;
    if (old != nullptr)
        old->Unbind();
}

// The software device behind a device interface, or null for another implementation.
inline SoftDevice* AsSoftDevice(IDirect3DDevice9* device) { return dynamic_cast<SoftDevice*>(device); }

// Number of vertices a primitive count takes, by primitive type (0 for an unknown type).
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount);

// Size in bytes of one vertex of a flexible vertex format (0 when the code is not valid).
UINT VertexSizeOfFvf(DWORD fvf);
