/*
 * Implements the life cycle of the software device, its swap chain, the creation of resources, and
 * two helpers that size vertex data. Present parameters pass through CompleteParameters, which
 * fills in defaults and refuses what CreateSwapChain could not build. The create calls share one
 * path: check format, usage and size, ask RoomFor whether the bytes fit, then build and hand out
 * through HandOut. The device keeps a list of its resources, which the memory accounting, Reset
 * and the destructor walk. Reset clears the bindings and drops the old chain before it builds a
 * new one.
 */
#include "platform/d3d9/SoftDevice.h"

#include "platform/d3d9/Presenter.h"
#include "platform/d3d9/SoftAdapter.h"
#include "platform/d3d9/SoftBuffer.h"
#include "platform/d3d9/SoftCubeTexture.h"
#include "platform/d3d9/SoftTexture.h"
#include "platform/d3d9/SoftVolumeTexture.h"
#include "platform/raster/RasterPixels.h"

#include <algorithm>
#include <new>

// =============================================================================================
// Present parameters
// =============================================================================================

namespace {

constexpr DWORD KnownPresentFlags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;

bool IsPresentInterval(UINT interval)
{
    return interval == D3DPRESENT_INTERVAL_DEFAULT || interval == D3DPRESENT_INTERVAL_ONE ||
           interval == D3DPRESENT_INTERVAL_IMMEDIATE;
}

// Completes windowed parameters in place. A refresh rate belongs to a full-screen mode, so
// anything but 0 is refused, and an unknown back-buffer format becomes that of the desktop.
HRESULT CompleteWindowed(D3DPRESENT_PARAMETERS& p, HWND window)
{
    if (p.FullScreen_RefreshRateInHz != 0)
        return D3DERR_INVALIDCALL;
    const D3DFORMAT desktop = SoftAdapter::DesktopMode().Format;
    if (p.BackBufferFormat == D3DFMT_UNKNOWN)
        p.BackBufferFormat = desktop;
    // The second test lets a window use an R5G6B5 back buffer although the desktop is X8R8G8B8.
    if (!SoftAdapter::IsBackBufferFormat(desktop, p.BackBufferFormat) &&
        !SoftAdapter::IsBackBufferFormat(D3DFMT_R5G6B5, p.BackBufferFormat))
        return D3DERR_INVALIDCALL;
    if (p.BackBufferWidth != 0 && p.BackBufferHeight != 0)
        return D3D_OK;
    // A size of 0 takes the client area of the device window.
    UINT width = 0;
    UINT height = 0;
    if (!Presenter::ClientSize(window, width, height))
        return D3DERR_INVALIDCALL;
    // The two sides are filled in separately, so a side the program gave is kept: 800x0 in a
    // window with a 1024x700 client area becomes 800x700.
    if (p.BackBufferWidth == 0)
        p.BackBufferWidth = width;
    if (p.BackBufferHeight == 0)
        p.BackBufferHeight = height;
    return D3D_OK;
}

// Nothing is filled in here: a size of 0 or an unknown format matches no mode and is refused.
// A8R8G8B8 is looked up as X8R8G8B8, since HasMode takes display formats only while the back
// buffer may carry alpha.
HRESULT CompleteFullScreen(const D3DPRESENT_PARAMETERS& p)
{
    const D3DFORMAT display = p.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : p.BackBufferFormat;
    if (!SoftAdapter::HasMode(p.BackBufferWidth, p.BackBufferHeight, display, p.FullScreen_RefreshRateInHz))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

} // namespace

// Checks the parameters and fills in their defaults in place. A failure can come after some fields
// have been changed, which is why Reset passes a copy and writes it back only on success.
HRESULT SoftDevice::CompleteParameters(D3DPRESENT_PARAMETERS& p, HWND focusWindow)
{
    // The swap effects are numbered from 1, so a structure left at zero is refused here.
    if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY)
        return D3DERR_INVALIDCALL;
    if (p.MultiSampleType != D3DMULTISAMPLE_NONE || p.MultiSampleQuality != 0)
        return D3DERR_INVALIDCALL;
    if ((p.Flags & ~KnownPresentFlags) != 0 || !IsPresentInterval(p.PresentationInterval))
        return D3DERR_INVALIDCALL;
    if (p.BackBufferCount == 0)
        p.BackBufferCount = 1;
    // Tested after the default above, so a count of 0 with the copy effect has become 1 and
    // passes.
    if (p.BackBufferCount > D3D9Limits::BackBuffersMax ||
        (p.SwapEffect == D3DSWAPEFFECT_COPY && p.BackBufferCount != 1))
        return D3DERR_INVALIDCALL;
    if (p.EnableAutoDepthStencil) {
        // CreateSwapChain looks this format up again and dereferences the result without a test,
        // so an unknown format must be stopped here.
        const FormatInfo* depth = FindFormat(p.AutoDepthStencilFormat);
        if (depth == nullptr || !depth->IsDepth())
            return D3DERR_INVALIDCALL;
    }
    const HWND window = p.hDeviceWindow != nullptr ? p.hDeviceWindow : focusWindow;
    if (window == nullptr)
        return D3DERR_INVALIDCALL;
    const HRESULT completed = p.Windowed ? CompleteWindowed(p, window) : CompleteFullScreen(p);
    if (FAILED(completed))
        return completed;
    // Back buffers are capped as every other surface is.
    if (p.BackBufferWidth > D3D9Limits::TextureSizeMax || p.BackBufferHeight > D3D9Limits::TextureSizeMax)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// =============================================================================================
// Life cycle
// =============================================================================================

SoftDevice::SoftDevice(IDirect3D9* direct3d, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       const D3DPRESENT_PARAMETERS& parameters)
    : m_direct3d(direct3d), m_type(type), m_focusWindow(focusWindow), m_behaviorFlags(behaviorFlags),
      m_parameters(parameters), m_caps(SoftAdapter::Caps(type))
{
    // Held until the destructor releases it, so the parent object outlives the device. The
    // parameters must already have passed CompleteParameters, because CreateSwapChain relies on
    // their format, size and count.
    m_direct3d->AddRef();
    const HWND window = parameters.hDeviceWindow != nullptr ? parameters.hDeviceWindow : focusWindow;
    m_presenter = std::make_unique<Presenter>(window);
    m_presenter->Configure(window, !parameters.Windowed,
                           parameters.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE);
    CreateSwapChain();
    // Set after CreateSwapChain, which puts the state back to its defaults; Reset keeps the same
    // order.
    m_state.softwareVertexProcessing = (behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
}

// Bindings go first, then the swap chain, so that no state slot refers to a surface the device has
// let go. The loop below walks m_resources directly, so Orphan must not add to or remove from that
// list; it is cleared only afterwards.
SoftDevice::~SoftDevice()
{
    ClearBindings();
    DropSwapChain();
    // Resources the program still holds keep their memory but lose the device.
    for (SoftResourceBase* resource : m_resources)
        resource->Orphan();
    m_resources.clear();
    m_presenter.reset();
    m_direct3d->Release();
}

HRESULT SoftDevice::QueryInterface(REFIID, void** object)
{
    if (object != nullptr)
        *object = nullptr;
    return E_NOINTERFACE;
}

ULONG SoftDevice::AddRef() { return ++m_references; }

ULONG SoftDevice::Release()
{
    // The count is copied to a local because no member may be read once the object has deleted
    // itself.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

void SoftDevice::RememberResource(SoftResourceBase* resource) { m_resources.push_back(resource); }

void SoftDevice::ForgetResource(SoftResourceBase* resource) { std::erase(m_resources, resource); }

bool SoftDevice::IsOwn(const SoftResourceBase* resource) const
{
    return resource != nullptr && resource->Device() == this;
}

// Builds back buffers and the optional depth surface from m_parameters, then resets the state and
// binds the first buffer and the depth surface. These surfaces are held by Bind and not by a
// program reference, so Reset can tell whether the program still has one of them. They do not pass
// through HandOut, and are therefore kept and checked apart from m_resources.
void SoftDevice::CreateSwapChain()
{
    const FormatInfo& format = *FindFormat(m_parameters.BackBufferFormat);
    const bool lockable = (m_parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    for (UINT i = 0; i < m_parameters.BackBufferCount; ++i) {
        auto* surface = new SoftSurface(this, format, m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
                                        D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, SurfaceRole::RenderTarget, lockable);
        surface->Bind();
        m_backBuffers.push_back(surface);
    }
    if (m_parameters.EnableAutoDepthStencil) {
        const FormatInfo& depth = *FindFormat(m_parameters.AutoDepthStencilFormat);
        m_autoDepth =
            new SoftSurface(this, depth, m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, D3DPOOL_DEFAULT,
                            D3DUSAGE_DEPTHSTENCIL, SurfaceRole::DepthStencil, depth.lockableDepth);
        m_autoDepth->Bind();
    }
    SetDefaultStates(m_state, m_parameters.EnableAutoDepthStencil != 0);
    // The chain starts with its first buffer as target 0. Without automatic depth m_autoDepth is
    // null here, and the depth slot is left empty. SetFullViewport has to come last, as it reads
    // the size of target 0.
    Rebind(m_state.renderTargets[0], m_backBuffers.front());
    Rebind(m_state.depthStencil, m_autoDepth);
    SetFullViewport();
}

// Gives up the device's own hold on the swap chain. Both callers run ClearBindings beforehand, so
// the state no longer names these surfaces. Orphan comes before Unbind because the surface must
// not be touched after the device has let go of it.
void SoftDevice::DropSwapChain()
{
    for (SoftSurface* surface : m_backBuffers) {
        surface->Orphan();
        surface->Unbind();
    }
    m_backBuffers.clear();
    if (m_autoDepth != nullptr) {
        m_autoDepth->Orphan();
        m_autoDepth->Unbind();
    }
    // CreateSwapChain assigns this pointer only when automatic depth is on, so a Reset that turns
    // it off would otherwise bind the old surface again.
    m_autoDepth = nullptr;
}

// Empties the target, depth, stream, index and texture slots, releasing the device's hold on what
// they named. In each slot the release precedes the overwrite: clearing a stream or texture
// pointer first would lose the resource that still has to be unbound.
void SoftDevice::ClearBindings()
{
    for (auto& target : m_state.renderTargets)
        Rebind(target, static_cast<SoftSurface*>(nullptr));
    Rebind(m_state.depthStencil, static_cast<SoftSurface*>(nullptr));
    for (auto& stream : m_state.streams) {
        Rebind(stream.buffer, static_cast<SoftVertexBuffer*>(nullptr));
        stream = {};
    }
    Rebind(m_state.indices, static_cast<SoftIndexBuffer*>(nullptr));
    for (auto& texture : m_state.textures) {
        if (texture != nullptr)
            SoftResourceOf(texture)->Unbind();
        texture = nullptr;
    }
}

// Needs a bound render target 0, which it dereferences. For an 800x600 target the viewport is 0,
// 0, 800, 600 with depth 0 to 1. The scissor rectangle has the same four numbers, but there the
// last two are right and bottom edges and not sizes.
void SoftDevice::SetFullViewport()
{
    const SoftSurface* target = m_state.renderTargets[0];
    m_state.viewport = {0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
    m_state.scissorRect = {0, 0, static_cast<LONG>(target->Width()), static_cast<LONG>(target->Height())};
}

// Records a call with its arguments and passes the result through, so that a method can log and
// return in one statement.
HRESULT SoftDevice::Finish(const char* method, std::initializer_list<std::uint64_t> args, HRESULT result)
{
    m_log.Record(method, args, result);
    return result;
}

// =============================================================================================
// Device
// =============================================================================================

HRESULT SoftDevice::TestCooperativeLevel()
{
    // The software device is never lost; only a failed Reset leaves it waiting for another.
    return m_needsReset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

// Adds up the default-pool resources anew on each call, so there is no running total to keep in
// step. The back buffers are added from their own list.
std::size_t SoftDevice::TextureMemoryLeft() const
{
    std::size_t used = 0;
    for (const SoftResourceBase* resource : m_resources)
        if (resource->Pool() == D3DPOOL_DEFAULT)
            used += resource->MemorySize();
    for (const SoftSurface* surface : m_backBuffers)
        used += surface->MemorySize();
    // The minimum keeps the unsigned subtraction from wrapping: when more is in use than the card
    // is said to hold, the answer is 0.
    return D3D9Limits::TextureMemory - std::min(used, D3D9Limits::TextureMemory);
}

// The mask clears the low 20 bits, so 0x1234567 bytes free are reported as 0x1200000. RoomFor
// compares with the exact figure, so a request slightly above the reported one can still succeed.
UINT SoftDevice::GetAvailableTextureMem()
{
    // Reported in whole megabytes, as drivers round it.
    return static_cast<UINT>(TextureMemoryLeft() & ~std::size_t{0xFFFFF});
}

// Only the default pool draws on the card's memory and fails with the video memory error. For the
// other pools a single request is measured against the fixed limit, whatever is already allocated.
HRESULT SoftDevice::RoomFor(std::size_t bytes, D3DPOOL pool) const
{
    if (pool == D3DPOOL_DEFAULT)
        return bytes <= TextureMemoryLeft() ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
    // System memory holds no single resource larger than the whole card would.
    return bytes <= D3D9Limits::TextureMemory ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT SoftDevice::GetDirect3D(IDirect3D9** direct3d)
{
    if (direct3d == nullptr)
        return D3DERR_INVALIDCALL;
    m_direct3d->AddRef();
    *direct3d = m_direct3d;
    return D3D_OK;
}

HRESULT SoftDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    if (caps == nullptr)
        return D3DERR_INVALIDCALL;
    *caps = m_caps;
    return D3D_OK;
}

// A window reports the desktop's mode. Full screen reports the mode set up by the parameters: an
// A8R8G8B8 back buffer is shown as X8R8G8B8, and a rate of 0, which HasMode accepts as any, is
// reported as 60.
HRESULT SoftDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    if (swapChain != 0 || mode == nullptr)
        return D3DERR_INVALIDCALL;
    if (m_parameters.Windowed) {
        *mode = SoftAdapter::DesktopMode();
        return D3D_OK;
    }
    const D3DFORMAT format =
        m_parameters.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : m_parameters.BackBufferFormat;
    const UINT rate = m_parameters.FullScreen_RefreshRateInHz != 0 ? m_parameters.FullScreen_RefreshRateInHz : 60;
    *mode = {m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, rate, format};
    return D3D_OK;
}

// Does its checks on a copy before it changes anything, so a refused call leaves the bindings, the
// swap chain and the caller's parameters as they were. Only the flag stays set, and Present then
// answers D3DERR_DEVICELOST. Being bound to the device does not block a Reset; references held by
// the program do.
HRESULT SoftDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    // Any refusal leaves the device lost until a Reset succeeds.
    m_needsReset = true;
    if (parameters == nullptr || m_state.inScene)
        return Finish("Reset", {}, D3DERR_INVALIDCALL);
    D3DPRESENT_PARAMETERS completed = *parameters;
    if (FAILED(CompleteParameters(completed, m_focusWindow)))
        return Finish("Reset", {}, D3DERR_INVALIDCALL);
    // Every default-pool resource, the swap chain's surfaces included, must have been let go.
    for (const SoftResourceBase* resource : m_resources)
        if (resource->Pool() == D3DPOOL_DEFAULT && resource->ProgramReferences() != 0)
            return Finish("Reset", {}, D3DERR_INVALIDCALL);
    for (const SoftSurface* surface : m_backBuffers)
        if (surface->ProgramReferences() != 0)
            return Finish("Reset", {}, D3DERR_INVALIDCALL);
    if (m_autoDepth != nullptr && m_autoDepth->ProgramReferences() != 0)
        return Finish("Reset", {}, D3DERR_INVALIDCALL);

    // The order matters: slots are emptied before their surfaces go, and m_parameters is replaced
    // before CreateSwapChain reads it. The caller also gets the completed values back, for example
    // a back-buffer count of 1 where it had passed 0.
    ClearBindings();
    DropSwapChain();
    *parameters = completed;
    m_parameters = completed;
    const HWND window = completed.hDeviceWindow != nullptr ? completed.hDeviceWindow : m_focusWindow;
    m_presenter->Configure(window, !completed.Windowed,
                           completed.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE);
    CreateSwapChain();
    m_state.softwareVertexProcessing = (m_behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    m_needsReset = false;
    return Finish("Reset", {completed.BackBufferWidth, completed.BackBufferHeight, completed.BackBufferFormat}, D3D_OK);
}

HRESULT SoftDevice::Present(const RECT* source, const RECT* dest, HWND overrideWindow, const RGNDATA* dirty)
{
    if (m_needsReset)
        return Finish("Present", {}, D3DERR_DEVICELOST);
    // Rectangles and regions are for the copy swap effect only; our device shows the whole
    // back buffer.
    if (source != nullptr || dest != nullptr || overrideWindow != nullptr || dirty != nullptr)
        return Finish("Present", {}, D3DERR_INVALIDCALL);
    if (!m_presenter->Show(m_backBuffers.front()->Pixels()))
        return Finish("Present", {}, E_FAIL);
    if (m_backBuffers.size() > 1 && m_parameters.SwapEffect == D3DSWAPEFFECT_FLIP)
        std::rotate(m_backBuffers.begin(), m_backBuffers.begin() + 1, m_backBuffers.end());
    return Finish("Present", {}, D3D_OK);
}

HRESULT SoftDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface)
{
    if (swapChain != 0 || index >= m_backBuffers.size() || type != D3DBACKBUFFER_TYPE_MONO || surface == nullptr)
        return D3DERR_INVALIDCALL;
    m_backBuffers[index]->AddRef();
    *surface = m_backBuffers[index];
    return D3D_OK;
}

// =============================================================================================
// Resources
// =============================================================================================

namespace {

// A pool and usage pair the interface accepts for textures.
bool IsTexturePlacement(DWORD usage, D3DPOOL pool)
{
    constexpr DWORD known =
        D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING;
    // The pools are numbered from default to scratch, so one comparison refuses values beyond the
    // last.
    if ((usage & ~known) != 0 || pool > D3DPOOL_SCRATCH)
        return false;
    // Targets, depth textures and dynamic textures live in the default pool only, so a managed
    // dynamic texture is refused.
    const bool deviceMemory = (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC)) != 0;
    if (deviceMemory && pool != D3DPOOL_DEFAULT)
        return false;
    // A texture may be a render target or a depth surface but not both.
    return (usage & D3DUSAGE_RENDERTARGET) == 0 || (usage & D3DUSAGE_DEPTHSTENCIL) == 0;
}

// The format a texture of this usage may have: render targets need a colour format with masks,
// depth textures a depth format, other textures any colour or compressed format.
const FormatInfo* TextureFormat(D3DFORMAT format, DWORD usage)
{
    const FormatInfo* info = FindFormat(format);
    if (info == nullptr)
        return nullptr;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) != 0)
        return info->IsDepth() ? info : nullptr;
    if (info->IsDepth())
        return nullptr;
    // A target must be one the rasteriser writes: any other would take clears but not draws.
    if ((usage & D3DUSAGE_RENDERTARGET) != 0 && !Raster::IsColorTarget(info->format))
        return nullptr;
    return info;
}

// Surfaces of every kind are capped as textures are.
bool IsSurfaceSize(UINT width, UINT height)
{
    return width != 0 && height != 0 && width <= D3D9Limits::TextureSizeMax && height <= D3D9Limits::TextureSizeMax;
}

// The level count to make: 0 asks for the full chain; more than the chain is refused (0).
UINT ResolveLevels(UINT levels, UINT width, UINT height, UINT depth = 1)
{
    // The create methods call this before they have tested the sides, so FullMipChain must cope
    // with a side of 0. For 256x256 the full chain has 9 levels: a request for 0 gives 9, for 4
    // gives 4, and for 10 gives 0, which the callers refuse.
    const UINT full = FullMipChain(width, height, depth);
    if (levels == 0)
        return full;
    return levels <= full ? levels : 0;
}

// Bytes of a block of w x h pixels of the format, sized as the pixel store sizes it.
std::size_t StoreBytes(const FormatInfo& format, unsigned w, unsigned h)
{
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 2 bytes take 10 bytes and are stored
    // as 12. A change in the padding of the pixel store must be repeated here, or RoomFor would
    // judge the wrong size.
    const std::size_t pitch = (format.RowBytes(w) + 3u) & ~std::size_t{3};
    return pitch * format.StorageRows(h);
}

// Bytes of a mip chain; the sides are capped, so the sum cannot overflow.
std::size_t ChainBytes(const FormatInfo& format, UINT width, UINT height, UINT depth, UINT levels)
{
    std::size_t total = 0;
    // The slices of a volume are counted as additional rows, which works because
    // CreateVolumeTexture refuses compressed formats and the other callers pass a depth of 1. A
    // 4x4x4 volume of 4-byte pixels with 3 levels takes 256 + 32 + 4 = 292 bytes.
    for (UINT i = 0; i < levels; ++i)
        total += StoreBytes(format, MipSize(width, i), MipSize(height, i) * MipSize(depth, i));
    return total;
}

// Makes the resource and hands out its first reference. The memory was checked beforehand;
// should the allocation still fail, the caller hears it as a result, never as an exception.
template <class Interface, class Make>
HRESULT HandOut(Make make, Interface** out)
{
    // The maker is passed as a callable so that its allocation happens inside this block. The out
    // pointer is written only on success.
    try {
        auto* resource = make();
        resource->Register();
        resource->AddRef();
        *out = resource;
        return D3D_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace

HRESULT SoftDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, HANDLE* shared)
{
    const FormatInfo* info = TextureFormat(format, usage);
    const UINT count = ResolveLevels(levels, width, height);
    // The format and level lookups above report failure as null and 0, and both are refused here
    // before the format is dereferenced for the size. Shared handles are not supported, so that
    // pointer must be null.
    if (texture == nullptr || shared != nullptr || info == nullptr || width == 0 || height == 0 ||
        width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight || count == 0 ||
        !IsTexturePlacement(usage, pool))
        return D3DERR_INVALIDCALL;
    if (const HRESULT room = RoomFor(ChainBytes(*info, width, height, 1, count), pool); FAILED(room))
        return room;
    return HandOut([&] { return new SoftTexture(this, *info, width, height, count, usage, pool); }, texture);
}

HRESULT SoftDevice::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DVolumeTexture9** texture, HANDLE* shared)
{
    const FormatInfo* info = TextureFormat(format, usage);
    const UINT count = ResolveLevels(levels, width, height, depth);
    // One limit applies to the three sides, so testing the largest is enough. Render-target and
    // depth usage are refused below whatever the pool.
    const UINT largest = std::max({width, height, depth});
    if (texture == nullptr || shared != nullptr || info == nullptr || info->IsCompressed() || width == 0 ||
        height == 0 || depth == 0 || largest > m_caps.MaxVolumeExtent || count == 0 ||
        (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0 || !IsTexturePlacement(usage, pool))
        return D3DERR_INVALIDCALL;
    if (const HRESULT room = RoomFor(ChainBytes(*info, width, height, depth, count), pool); FAILED(room))
        return room;
    return HandOut([&] { return new SoftVolumeTexture(this, *info, width, height, depth, count, usage, pool); },
                   texture);
}

HRESULT SoftDevice::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** texture, HANDLE* shared)
{
    const FormatInfo* info = TextureFormat(format, usage);
    const UINT count = ResolveLevels(levels, edge, edge);
    if (texture == nullptr || shared != nullptr || info == nullptr || edge == 0 || edge > m_caps.MaxTextureWidth ||
        count == 0 || (usage & D3DUSAGE_DEPTHSTENCIL) != 0 || !IsTexturePlacement(usage, pool))
        return D3DERR_INVALIDCALL;
    // The six faces are charged together: an edge of 256 with 4-byte pixels and one level needs 6
    // x 262144 = 1572864 bytes.
    if (const HRESULT room = RoomFor(6 * ChainBytes(*info, edge, edge, 1, count), pool); FAILED(room))
        return room;
    return HandOut([&] { return new SoftCubeTexture(this, *info, edge, count, usage, pool); }, texture);
}

HRESULT SoftDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* shared)
{
    // Unlike a dynamic texture, a dynamic buffer may be placed in system memory or scratch; only
    // the managed pool is excluded.
    constexpr DWORD known = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DYNAMIC;
    if (buffer == nullptr || shared != nullptr || length == 0 || (usage & ~known) != 0 || pool > D3DPOOL_SCRATCH ||
        ((usage & D3DUSAGE_DYNAMIC) != 0 && pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    // A buffer with a format must hold at least one vertex of it.
    if (fvf != 0 && (VertexSizeOfFvf(fvf) == 0 || length < VertexSizeOfFvf(fvf)))
        return D3DERR_INVALIDCALL;
    if (const HRESULT room = RoomFor(length, pool); FAILED(room))
        return room;
    return HandOut([&] { return new SoftVertexBuffer(this, length, usage, fvf, pool); }, buffer);
}

HRESULT SoftDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE* shared)
{
    // Only the two index formats may pass, because SoftIndexBuffer::IndexBytes counts anything
    // other than D3DFMT_INDEX32 as 2 bytes.
    constexpr DWORD known = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DYNAMIC;
    if (buffer == nullptr || shared != nullptr || length == 0 || (usage & ~known) != 0 || pool > D3DPOOL_SCRATCH ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ||
        ((usage & D3DUSAGE_DYNAMIC) != 0 && pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    if (const HRESULT room = RoomFor(length, pool); FAILED(room))
        return room;
    return HandOut([&] { return new SoftIndexBuffer(this, length, usage, format, pool); }, buffer);
}

HRESULT SoftDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                       DWORD quality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared)
{
    // Asking with the render-target usage applies the same rule as for target textures, so the
    // rasteriser can write the surface.
    const FormatInfo* info = TextureFormat(format, D3DUSAGE_RENDERTARGET);
    if (surface == nullptr || shared != nullptr || info == nullptr || !IsSurfaceSize(width, height) ||
        multiSample != D3DMULTISAMPLE_NONE || quality != 0)
        return D3DERR_INVALIDCALL;
    if (const HRESULT room = RoomFor(StoreBytes(*info, width, height), D3DPOOL_DEFAULT); FAILED(room))
        return room;
    return HandOut(
        [&] {
            return new SoftSurface(this, *info, width, height, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET,
                                   SurfaceRole::RenderTarget, lockable != 0);
        },
        surface);
}

HRESULT SoftDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL,
                                              IDirect3DSurface9** surface, HANDLE* shared)
{
    // Whether the surface can be locked follows from the format alone, through lockableDepth. The
    // unnamed BOOL argument has no effect.
    const FormatInfo* info = FindFormat(format);
    if (surface == nullptr || shared != nullptr || info == nullptr || !info->IsDepth() ||
        !IsSurfaceSize(width, height) || multiSample != D3DMULTISAMPLE_NONE || quality != 0)
        return D3DERR_INVALIDCALL;
    if (const HRESULT room = RoomFor(StoreBytes(*info, width, height), D3DPOOL_DEFAULT); FAILED(room))
        return room;
    return HandOut(
        [&] {
            return new SoftSurface(this, *info, width, height, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL,
                                   SurfaceRole::DepthStencil, info->lockableDepth);
        },
        surface);
}

HRESULT SoftDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, HANDLE* shared)
{
    const FormatInfo* info = FindFormat(format);
    // Off-screen plain surfaces cannot be managed; depth formats need a depth-stencil surface.
    if (surface == nullptr || shared != nullptr || info == nullptr || info->IsDepth() ||
        !IsSurfaceSize(width, height) ||
        (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH))
        return D3DERR_INVALIDCALL;
    if (const HRESULT room = RoomFor(StoreBytes(*info, width, height), pool); FAILED(room))
        return room;
    // These surfaces carry no usage flags and can be locked whatever their pool.
    return HandOut(
        [&] { return new SoftSurface(this, *info, width, height, pool, 0, SurfaceRole::OffscreenPlain, true); },
        surface);
}

// =============================================================================================
// Vertex formats
// =============================================================================================

UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    // List primitives share no vertices, while each strip or fan primitive after the first adds
    // one: 4 triangles need 12 vertices as a list and 6 as a strip or fan. A type outside the
    // enumeration gives 0.
    switch (type) {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    }
    return 0;
}

// Adds up the bytes of one vertex in the given format. A result of 0 means an unusable format or
// one without elements, and CreateVertexBuffer refuses both when the code is not 0. Position,
// normal and texture coordinates are 4-byte floats, and a packed colour takes 4 bytes. Position
// with a diffuse colour and one two-float texture set gives 12 + 4 + 8 = 24.
UINT VertexSizeOfFvf(DWORD fvf)
{
    UINT size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case 0:
        break;
    case D3DFVF_XYZ:
        size = 12;
        break;
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW:
        size = 16;
        break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
        // The blend codes follow XYZRHW in steps of 2, so the difference halved is the number of
        // extra 4-byte values: XYZB1 gives 12 + 4 = 16 and XYZB3 gives 12 + 12 = 24.
        size = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZRHW) / 2);
        break;
    default:
        return 0;
    }
    if ((fvf & D3DFVF_NORMAL) != 0)
        size += 12;
    if ((fvf & D3DFVF_PSIZE) != 0)
        size += 4;
    if ((fvf & D3DFVF_DIFFUSE) != 0)
        size += 4;
    if ((fvf & D3DFVF_SPECULAR) != 0)
        size += 4;
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field has room for more than the 8 texture sets a vertex can have.
    if (sets > 8)
        return 0;
    for (DWORD i = 0; i < sets; ++i) {
        // Each set has a 2-bit size code from bit 16 upwards, and the codes are not in order of
        // size: 0 means two floats, 1 three, 2 four and 3 one. A code left at 0 therefore adds 8
        // bytes.
        constexpr UINT coordinates[4] = {2, 3, 4, 1};
        size += 4 * coordinates[(fvf >> (16 + 2 * i)) & 3];
    }
    return size;
}
