/*
 * Keeps one display state, holding the current mode, the window's device and the immediate-mode
 * vertex buffer, and works on it through free functions. Initialize must run first: it fills in
 * the pointers that the frame calls, the factories and the copies use. Initialize over an existing
 * device and Reset share one pattern: release the resources, run the window's Create with the new
 * mode, then restore. Initialize also installs Draw as the render-state stack's draw handler, so
 * batches set up there come back to the display to be drawn.
 */
#include "display/device/Display.h"

#include "display/device/AdapterInfo.h"
#include "display/device/Direct3DDynamicVertexBuffer.h"
#include "display/device/Direct3DEffect.h"
#include "display/device/Direct3DIndexBuffer.h"
#include "display/device/Direct3DPalette.h"
#include "display/device/Direct3DSurface.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/Direct3DWindow.h"
#include "display/surface/PixelFormat.h"
#include "display/device/RenderState.h"
#include "foundation/Exception.h"

#include <array>
#include <new>

namespace {

constexpr const char* WindowTitle = "Q7 - D3D";
constexpr DWORD ProjectionType = 8;
// The immediate-mode buffer: position, normal, diffuse colour, one set of two coordinates.
constexpr DWORD ImmediateVertices = 32;
constexpr VertexFormat ImmediateFormat{VfPosition | VfNormal | VfDiffuse, 2, 0, 0};

struct DisplayState {
    CDisplayMode mode;
    CDirect3DDevice* device = nullptr;
    IDirect3DDevice9* d3dDevice = nullptr;
    // Owned; deleted by ReleaseImmediateBuffer, not through its reference count.
    CVertexBuffer* immediateBuffer = nullptr;
};

// Built on first use, so the order in which other files' statics are initialised does not matter
// to it.
DisplayState& State()
{
    static DisplayState state;
    return state;
}

struct FormatGroup {
    std::initializer_list<DWORD> formats;
    DWORD deviceFormat;
};

constexpr std::array<DWORD, PF_COUNT> MakeDeviceFormats()
{
    // Each list names the formats replaced by the device format after it: PF_R4G4B4A4 becomes
    // PF_A4R4G4B4, which differs in channel order, and PF_A8P8 becomes PF_A8R8G8B8.
    const FormatGroup groups[] = {
        {{PF_P1, PF_P2, PF_P4, PF_P8}, PF_P8},
        {{PF_P16, PF_A8P8}, PF_A8R8G8B8},
        {{PF_R3G3B2, PF_B3G3R2}, PF_R5G6B5},
        {{PF_X1R5G5B5, PF_X1B5G5R5}, PF_X1R5G5B5},
        {{PF_R5G6B5, PF_B5G6R5}, PF_R5G6B5},
        {{PF_R4G4B4, PF_A4R4G4B4, PF_R4G4B4A4}, PF_A4R4G4B4},
        {{PF_A1R5G5B5, PF_A1B5G5R5, PF_R5G5B5A1}, PF_A1R5G5B5},
        {{PF_R3G3B2A8, PF_B3G3R2A8, PF_A8R3G3B2, PF_A8B3G3R2}, PF_A4R4G4B4},
        {{PF_R8G8B8, PF_B8G8R8, PF_X8R8G8B8, PF_X8B8G8R8, PF_R8G8B8X8, PF_B8G8R8X8}, PF_X8R8G8B8},
        {{PF_A8R8G8B8, PF_A8B8G8R8, PF_R8G8B8A8, PF_B8G8R8A8}, PF_A8R8G8B8},
        {{PF_D24, PF_D24X8, PF_X8D24}, PF_D24X8},
        {{PF_Z24, PF_Z24X8, PF_X8Z24}, PF_Z24X8},
        {{PF_JPEG8}, PF_L8},
        {{PF_JPEG24}, PF_A8R8G8B8},
    };
    std::array<DWORD, PF_COUNT> table{};
    // Every id first maps to itself, so one that is in no group stays unchanged; the groups then
    // overwrite their entries. The table is evaluated at compile time, where an index past its end
    // would not compile.
    for (DWORD id = 0; id < PF_COUNT; ++id)
        table[id] = id;
    for (const FormatGroup& group : groups)
        for (DWORD format : group.formats)
            table[format] = group.deviceFormat;
    return table;
}

constexpr std::array<DWORD, PF_COUNT> DeviceFormats = MakeDeviceFormats();

DWORD TranslateClearFlags(DWORD flags)
{
    // Flags 0x3 give target and depth. Bits 0x1 and 0x8 both select the colour target, so 0x9
    // gives the target alone.
    DWORD result = 0;
    if (flags & (0x1 | 0x8))
        result |= D3DCLEAR_TARGET;
    if (flags & 0x2)
        result |= D3DCLEAR_ZBUFFER;
    if (flags & 0x4)
        result |= D3DCLEAR_STENCIL;
    return result;
}

// Level 0 of a texture's Direct3D texture; throws with the caller's name when there is none.
IDirect3DSurface9* TopLevel(const CDirect3D2DTexture& texture, const char* function)
{
    IDirect3DTexture9* d3dTexture = texture.GetTexture();
    if (d3dTexture == nullptr)
        ThrowDirectXException(function, D3DERR_INVALIDCALL);
    // GetSurfaceLevel adds a reference that the caller must release; the copies below hold it in a
    // SurfaceRef.
    IDirect3DSurface9* level = nullptr;
    const HRESULT result = d3dTexture->GetSurfaceLevel(0, &level);
    if (FAILED(result))
        ThrowDirectXException(function, result);
    return level;
}

// Releases a surface interface when the scope ends, also when a copy throws.
struct SurfaceRef {
    // Owns one reference. A copy of this struct would release it a second time, so it is only
    // built in place.
    IDirect3DSurface9* surface = nullptr;
    ~SurfaceRef()
    {
        if (surface != nullptr)
            surface->Release();
    }
};

} // namespace

namespace CDisplay {

void Initialize(const CDisplayMode& mode)
{
    CRenderState::ResetTexCoordIndices();
    CRenderState::SetDrawHandler(Draw);
    SelectDevice(mode);
    CDirect3DWindow& window = GetDirect3DWindow();
    // Over an existing device the window resets it, which no resource may hold through.
    CDirect3DDevice& device = window.GetDirect3DDevice();
    // Asked before Create, which makes the device and would hide whether this is the first call.
    const bool deviceExists = device.GetD3DDevice() != nullptr;
    if (deviceExists)
        device.ReleaseResources();
    window.Create(mode, WindowTitle);
    if (deviceExists)
        device.RestoreResources();
    DisplayState& state = State();
    state.device = &window.GetDirect3DDevice();
    state.d3dDevice = state.device->GetD3DDevice();
    state.mode = mode;
    // A second Initialize frees the earlier buffer here; on the first call there is none and
    // nothing happens. The device must already be stored in the state, because CreateVertexBuffer
    // passes it on.
    ReleaseImmediateBuffer();
    state.immediateBuffer = CreateVertexBuffer(ImmediateVertices, ImmediateFormat, VertexDynamic);
    CRenderState::SetDefaultImmediateBuffer(state.immediateBuffer);
    // The edges name the last column and row, hence the minus one: 640 by 480 gives 0, 0, 639,
    // 479.
    CRenderState::SetViewport(CClipRect{0, 0, static_cast<LONG>(mode.width) - 1, static_cast<LONG>(mode.height) - 1});
    // Comes after the viewport, which bounds what is cleared. Colour and depth are cleared, the
    // stencil is not.
    Clear(0x3, CColor(0), 1.0f, 0);
}

void Reset(const CDisplayMode& mode)
{
    CDirect3DWindow& window = GetDirect3DWindow();
    // Direct3D 9 refuses to reset a device while default-pool resources remain, so the release
    // comes before the window and device change.
    window.GetDirect3DDevice().ReleaseResources();
    SelectDevice(mode);
    window.Create(mode, WindowTitle);
    // Stored before the restore, so code that asks GetMode while resources come back gets the new
    // size.
    State().mode = mode;
    window.GetDirect3DDevice().RestoreResources();
    // The old viewport would clip every draw and clear to the old size.
    CRenderState::SetViewport(CClipRect{0, 0, static_cast<LONG>(mode.width) - 1, static_cast<LONG>(mode.height) - 1});
    // A core that shut down took the immediate-mode buffer with it; the next one draws too.
    DisplayState& state = State();
    if (state.immediateBuffer == nullptr) {
        state.immediateBuffer = CreateVertexBuffer(ImmediateVertices, ImmediateFormat, VertexDynamic);
        CRenderState::SetDefaultImmediateBuffer(state.immediateBuffer);
    }
}

const CDisplayMode& GetMode() { return State().mode; }

bool IsActive() { return GetDirect3DWindow().IsActive(); }

CDirect3DDevice* GetDevice() { return State().device; }

IDirect3DDevice9* GetD3DDevice() { return State().d3dDevice; }

HWND GetWindowHandle() { return GetDirect3DWindow().GetHandle(); }

DWORD GetProjectionType() { return ProjectionType; }

DWORD GetDeviceFormat(DWORD format) { return format < PF_COUNT ? DeviceFormats[format] : format; }

void ReleaseImmediateBuffer()
{
    DisplayState& state = State();
    if (state.immediateBuffer == nullptr)
        return;
    // Immediate mode must not draw into the freed buffer.
    CRenderState::SetDefaultImmediateBuffer(nullptr);
    delete state.immediateBuffer;
    // Null marks the buffer as gone: a second call returns early, and a later Reset makes a new
    // one.
    state.immediateBuffer = nullptr;
}

// Needs Initialize to have run, since the device pointer is used without a test; the same holds
// for the frame calls below.
HRESULT BeginScene() { return State().d3dDevice->BeginScene(); }

HRESULT EndScene() { return State().d3dDevice->EndScene(); }

void Present() { State().device->Present(); }

void Clear(DWORD flags, const CColor& color, float depth, DWORD stencil)
{
    // The clear covers the stack's viewport.
    ApplyViewport();
    State().d3dDevice->Clear(0, nullptr, TranslateClearFlags(flags), color.value, depth, stencil);
}

CDirect3DSurface* GetRenderTarget(unsigned slot) { return State().device->GetRenderTarget(slot); }

CDirect3DSurface* GetDepthSurface() { return State().device->GetDepthSurface(); }

void SetRenderTarget(const CRenderTargetDesc& desc) { State().device->SetRenderTarget(desc); }

UINT GetAvailableTextureMem() { return State().d3dDevice->GetAvailableTextureMem(); }

CDirect3DVertexBuffer* CreateVertexBuffer(DWORD count, const VertexFormat& format, DWORD flags)
{
    // This one flag chooses the class; the whole flag word is still handed to the constructor.
    if ((flags & VertexDynamic) != 0)
        return new (std::nothrow) CDirect3DDynamicVertexBuffer(count, format, flags, State().device);
    return new (std::nothrow) CDirect3DStaticVertexBuffer(count, format, flags, State().device);
}

CDirect3DIndexBuffer* CreateIndexBuffer(DWORD count, DWORD flags)
{
    return new (std::nothrow) CDirect3DIndexBuffer(count, flags, State().device);
}

CDirect3DVertexShader* CreateVertexShader(CDirect3DVertexShader::Description description)
{
    // Both shader factories pass the raw IDirect3DDevice9, where the other factories pass the
    // CDirect3DDevice.
    return new (std::nothrow) CDirect3DVertexShader(description, State().d3dDevice);
}

CDirect3DPixelShader* CreatePixelShader() { return new (std::nothrow) CDirect3DPixelShader(State().d3dDevice); }

CDirect3DEffect* CreateEffect() { return new (std::nothrow) CDirect3DEffect(State().device); }

CDirect3DPalette* CreatePalette(DWORD size, DWORD format)
{
    return new (std::nothrow) CDirect3DPalette(size, format, State().device);
}

CDirect3DSurface* CreateSurface(DWORD width, DWORD height, DWORD format, bool systemMemory)
{
    return new (std::nothrow) CDirect3DSurface(State().device, width, height, format, systemMemory);
}

CDirect3D2DTexture* Create2DTexture(DWORD width, DWORD height, DWORD format, DWORD levels, DWORD flags,
                                    CDirect3DPalette* palette)
{
    return new (std::nothrow) CDirect3D2DTexture(width, height, format, levels, flags, State().device, palette);
}

CDirect3D3DTexture* Create3DTexture(DWORD width, DWORD height, DWORD depth, DWORD format, DWORD levels, DWORD flags)
{
    return new (std::nothrow) CDirect3D3DTexture(width, height, depth, format, levels, flags, State().device, nullptr);
}

CDirect3DCubeTexture* CreateCubeTexture(DWORD edge, DWORD format, DWORD levels, DWORD flags)
{
    return new (std::nothrow) CDirect3DCubeTexture(edge, format, levels, flags, State().device);
}

void CopyFrameBuffer(CDirect3D2DTexture& destination)
{
    constexpr const char* Function = "CDisplay::CopyFrameBuffer";
    IDirect3DDevice9* device = State().d3dDevice;
    SurfaceRef back;
    // GetBackBuffer adds a reference, which back releases on every way out, including a throw from
    // TopLevel.
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back.surface);
    SurfaceRef level{TopLevel(destination, Function)};
    // Null rectangles mean the whole surfaces, so differing sizes are stretched. When the
    // point-filtered copy is refused it is tried again without a filter, and only a second failure
    // throws.
    if (SUCCEEDED(device->StretchRect(back.surface, nullptr, level.surface, nullptr, D3DTEXF_POINT)))
        return;
    const HRESULT result = device->StretchRect(back.surface, nullptr, level.surface, nullptr, D3DTEXF_NONE);
    if (FAILED(result))
        ThrowDirectXException(Function, result);
}

void CopyTexture(CDirect3D2DTexture& source, CDirect3D2DTexture& destination)
{
    constexpr const char* Function = "CDisplay::CopyTexture";
    // Both surfaces are obtained before the copy, so a texture without a Direct3D texture throws
    // D3DERR_INVALIDCALL with the destination unchanged.
    SurfaceRef from{TopLevel(source, Function)};
    SurfaceRef to{TopLevel(destination, Function)};
    State().d3dDevice->StretchRect(from.surface, nullptr, to.surface, nullptr, D3DTEXF_POINT);
}

} // namespace CDisplay
