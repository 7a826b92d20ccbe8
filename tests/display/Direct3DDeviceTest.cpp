/*
 * Runs the Direct3D device wrapper on the software Direct3D 9 device, with a hidden SDL window
 * standing in for the engine's window. The fixture selects an adapter and device before each test,
 * and Initialize then passes those selections to the wrapper together with a display record. A
 * display change follows a fixed path, ReleaseResources, then Initialize or Reset, then
 * RestoreResources, and several tests check what survives it. The small resource, texture and
 * IDirect3D9 classes feed the device inputs whose calls, ownership or capabilities the tests
 * control. The adapter list and the window resolver are shared by the whole process, so each test
 * sets them up and clears them again.
 */
#include "display/device/AdapterInfo.h"
#include "display/device/DeviceResource.h"
#include "display/device/Direct3DDevice.h"
#include "display/device/Direct3DSurface.h"
#include "display/device/Direct3DTexture.h"
#include "MemorySurface.h"
#include "display/surface/PixelFormat.h"
#include "display/device/Texture.h"
#include "foundation/Exception.h"
#include "platform/d3d9/D3D9Limits.h"
#include "platform/d3d9/SoftDevice.h"
#include "platform/d3d9/WindowLink.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The value only has to be non-null and is not to be dereferenced: the resolver set in SetUp
// ignores its argument and answers every handle with s_window.
HWND FakeWindow() { return reinterpret_cast<HWND>(std::uintptr_t{0x20}); }

// An SDL window of 32 x 24 behind FakeWindow, so that a windowed device takes its size.
class DeviceTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body but TearDown still runs. The resolver is in place
    // before any device is made, since a windowed device needs it to learn its size.
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        s_window = SDL_CreateWindow("test", 0, 0, 32, 24, SDL_WINDOW_HIDDEN);
        D3D9_SetWindowResolver([](HWND) { return s_window; });
        // Adapters left by an earlier test are dropped first, so SelectDevice starts from a fresh
        // list. The test that enumerates a reduced Direct3D depends on this, because its list
        // would otherwise carry over into the next test.
        ReleaseAdapters();
        SelectDevice(CDisplayMode{});
    }
    void TearDown() override
    {
        // Undoes SetUp from the inside out: the device goes while the adapters, the resolver and
        // the window still exist, and SDL video stops last.
        device.reset();
        ReleaseAdapters();
        D3D9_SetWindowResolver(nullptr);
        SDL_DestroyWindow(s_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The engine's windowed record: x8r8g8b8 screen, d24s8 depth.
    static CDisplayMode Windowed()
    {
        CDisplayMode mode;
        mode.displayFormat = PF_X8R8G8B8;
        mode.depthFormat = PF_D24S8;
        return mode;
    }

    // Dereferences the current adapter and device entry without a check, so SelectDevice must have
    // succeeded first, as it does in SetUp.
    void Initialize(const CDisplayMode& mode)
    {
        device->Initialize(FakeWindow(), *GetCurrentAdapter(), *GetCurrentDeviceInfo(), mode);
    }

    // GetRenderTarget adds a reference to the surface it returns, and that reference is dropped
    // here. The result is therefore borrowed: compare it while the target stays bound, and do not
    // release it.
    IDirect3DSurface9* CurrentTarget()
    {
        IDirect3DSurface9* surface = nullptr;
        device->GetD3DDevice()->GetRenderTarget(0, &surface);
        surface->Release(); // the device's binding keeps it alive
        return surface;
    }

    // Static so that the resolver lambda can reach it without a capture; a lambda with captures
    // would not convert to a plain function pointer.
    static inline SDL_Window* s_window = nullptr;
    std::unique_ptr<CDirect3DDevice> device = std::make_unique<CDirect3DDevice>();
};

} // namespace

TEST_F(DeviceTest, EnumerationListsAHalAndARefEntryWithTheirModes)
{
    const auto adapter = GetFirstAdapter();
    ASSERT_NE(adapter, GetAdapterListEnd());
    EXPECT_EQ(std::next(adapter), GetAdapterListEnd());
    ASSERT_EQ(adapter->devices.size(), 2u);
    EXPECT_EQ(adapter->devices[0].name, "HAL");
    EXPECT_EQ(adapter->devices[1].name, "REF");
    EXPECT_EQ(adapter->desktopMode.Format, D3DFMT_X8R8G8B8);
    // No 10-bit modes; the 32-bit and the 16-bit requests both list their modes.
    const auto& modes = adapter->devices[0].modes;
    EXPECT_EQ(modes.size(), 24u);
    EXPECT_EQ(modes.front().displayFormat, static_cast<DWORD>(PF_X8R8G8B8));
    EXPECT_EQ(modes.back().displayFormat, static_cast<DWORD>(PF_R5G6B5));
    EXPECT_EQ(modes.front().verticalSync, 1u);
    EXPECT_EQ(modes.front().backBufferCount, 1u);
    // Compares addresses, not contents: the current adapter is the list's own element, so it
    // becomes invalid once ReleaseAdapters empties the list.
    EXPECT_EQ(GetCurrentAdapter(), &*adapter);
    EXPECT_EQ(GetCurrentDeviceInfo(), &adapter->devices[0]);
}

TEST_F(DeviceTest, InitializeBuildsThePresentParametersOfTheRecord)
{
    Initialize(Windowed());
    const D3DPRESENT_PARAMETERS& windowed = device->GetPresentParameters();
    EXPECT_TRUE(windowed.Windowed);
    EXPECT_EQ(windowed.BackBufferWidth, 32u); // the window's client size
    EXPECT_EQ(windowed.BackBufferHeight, 24u);
    EXPECT_EQ(windowed.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(windowed.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(windowed.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
    EXPECT_EQ(windowed.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(windowed.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
    EXPECT_EQ(device->GetTextureStageCount(), 8u);
    EXPECT_EQ(device->GetTextureUnitCount(), 8u);
    EXPECT_EQ(device->GetRenderTargetCount(), 1u);
    EXPECT_TRUE(device->HasTwoSidedStencil());
    EXPECT_TRUE(device->HasDynamicTextures());
    EXPECT_EQ(device->GetPixelShaderLevel(), 0u); // no shaders: the levels keep their start values
    EXPECT_EQ(device->GetVertexShaderLevel(), 6u);
    IDirect3DDevice9* const d3dDevice = device->GetD3DDevice();
    EXPECT_EQ(device->GetRenderTarget(0)->width, 32u);
    EXPECT_EQ(device->GetDepthSurface()->format, static_cast<DWORD>(PF_D24S8));

    // A display change (released, initialised again, restored) resets the same device in place.
    CDisplayMode full = Windowed();
    // With this flag the size comes from the record (800 x 600) and no longer from the 32 x 24
    // window.
    full.flags = DisplayFullscreen;
    full.width = 800;
    full.height = 600;
    full.displayFormat = PF_R5G6B5;
    // The value 2 yields D3DPRESENT_INTERVAL_IMMEDIATE below, while the windowed record, which
    // leaves this field at its default, yielded D3DPRESENT_INTERVAL_DEFAULT.
    full.verticalSync = 2;
    device->ReleaseResources();
    Initialize(full);
    device->RestoreResources();
    // An equal pointer shows that the second Initialize reset the existing Direct3D device instead
    // of creating another, so pointers to it held elsewhere stay good across a display change.
    EXPECT_EQ(device->GetD3DDevice(), d3dDevice);
    const D3DPRESENT_PARAMETERS& fullScreen = device->GetPresentParameters();
    EXPECT_FALSE(fullScreen.Windowed);
    EXPECT_EQ(fullScreen.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(fullScreen.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(device->GetRenderTarget(0)->width, 800u);
    EXPECT_EQ(device->GetRenderTarget(0)->format, static_cast<DWORD>(PF_R5G6B5));
    EXPECT_EQ(device->GetDisplayMode().width, 800u);
    device->Present();

    // A mode the adapter lacks fails the reset and keeps the last record.
    CDisplayMode odd = full;
    // One pixel wider than the 800 that was just accepted, so only the width can be the reason for
    // the refusal.
    odd.width = 801;
    device->ReleaseResources();
    EXPECT_THROW(Initialize(odd), Tarnwel::CDirectXException);
    EXPECT_EQ(device->GetDisplayMode().width, 800u);
}

TEST_F(DeviceTest, WithoutHardwareTransformTheDeviceProcessesVerticesInSoftware)
{
    // A copy, so clearing the capability bit leaves the shared adapter list as it was.
    CDeviceInfo software = *GetCurrentDeviceInfo();
    software.caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    device->Initialize(FakeWindow(), *GetCurrentAdapter(), software, Windowed());
    EXPECT_TRUE(device->GetD3DDevice()->GetSoftwareVertexProcessing());
    // Only a mixed device may switch.
    EXPECT_EQ(device->GetD3DDevice()->SetSoftwareVertexProcessing(FALSE), D3DERR_INVALIDCALL);
}

namespace {

// A listed resource that notes what the device asks of it.
class NotingResource final : public CDeviceResource {
public:
    // Keeps a reference to the log, so the log has to outlive the resource; the test declares it
    // first for that reason.
    NotingResource(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void ReleaseDeviceObject() override { m_log.push_back("release " + m_name); }
    void RestoreDeviceObject() override { m_log.push_back("restore " + m_name); }
    void DestroyDeviceObject() override { m_log.push_back("destroy " + m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

} // namespace

TEST_F(DeviceTest, ResourcesAreReleasedAndRestoredInTheirOrderAroundAReset)
{
    Initialize(Windowed());
    std::vector<std::string> log;
    NotingResource texture("texture", log);
    NotingResource index("index", log);
    NotingResource vertex("vertex", log);
    NotingResource effect("effect", log);
    // Added in the reverse of the order expected below, so the logged order (texture, index,
    // vertex, effect) must come from the device's own grouping and not from the order of these
    // calls.
    device->AddEffect(&effect);
    device->AddVertexBuffer(&vertex);
    device->AddIndexBuffer(&index);
    device->AddTexture(&texture);
    // The last argument picks the pool: true gives system memory, as checked below, and false
    // gives the default pool, whose surfaces must be gone before a Direct3D reset can succeed.
    auto offscreen = std::make_unique<CDirect3DSurface>(device.get(), 4, 4, PF_X8R8G8B8, false);
    auto depth = std::make_unique<CDirect3DSurface>(device.get(), 4, 4, PF_D24S8, false);
    auto system = std::make_unique<CDirect3DSurface>(device.get(), 4, 4, PF_R5G6B5, true);
    EXPECT_EQ(system->GetPool(), D3DPOOL_SYSTEMMEM);

    // A default-pool surface still held makes the Direct3D reset fail.
    EXPECT_THROW(device->Reset(), Tarnwel::CDirectXException);

    device->ReleaseResources();
    // The log was not cleared after the failed Reset, so an exact match also shows that Reset
    // itself called none of these resources before it threw.
    EXPECT_EQ(log, (std::vector<std::string>{"release texture", "release index", "release vertex", "release effect"}));
    EXPECT_EQ(offscreen->GetD3DSurface(), nullptr);
    EXPECT_EQ(device->GetRenderTarget(0)->GetD3DSurface(), nullptr);
    device->Reset();
    log.clear();
    device->RestoreResources();
    EXPECT_EQ(log, (std::vector<std::string>{"restore texture", "restore index", "restore vertex", "restore effect"}));
    ASSERT_NE(offscreen->GetD3DSurface(), nullptr);
    ASSERT_NE(system->GetD3DSurface(), nullptr);
    D3DSURFACE_DESC desc{};
    system->GetD3DSurface()->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    depth->GetD3DSurface()->GetDesc(&desc);
    EXPECT_EQ(desc.Usage, D3DUSAGE_DEPTHSTENCIL);
    // The back buffer's wrapper was emptied by the release; after the restore it must hold a
    // surface again, and the very one that the device has bound as its target.
    EXPECT_EQ(device->GetRenderTarget(0)->GetD3DSurface(), CurrentTarget());

    // Taken off the list, the texture must be missing from the final log. The three surfaces are
    // freed next because they were built on the device that is about to go.
    device->RemoveTexture(&texture);
    offscreen.reset();
    depth.reset();
    system.reset();
    log.clear();
    device.reset();
    // Destroying the device releases the index and vertex buffers still listed but destroys the
    // effect. The resources live on the stack and are still alive here, which the device's plain
    // pointers to them require.
    EXPECT_EQ(log, (std::vector<std::string>{"release index", "release vertex", "destroy effect"}));
}

TEST_F(DeviceTest, ASurfaceTheDeviceRefusesIsNotLeftOnItsList)
{
    Initialize(Windowed());
    const unsigned side = D3D9Limits::TextureSizeMax + 1;
    CDirect3DSurface* refused = nullptr;
    // The constructor throws before the assignment happens, so the pointer stays null and the
    // language frees the memory. A list entry left behind would then point to freed memory.
    EXPECT_THROW(refused = new CDirect3DSurface(device.get(), side, 4, PF_X8R8G8B8, false), Tarnwel::CDirectXException);
    EXPECT_EQ(refused, nullptr);
    // A reset walks every listed surface: the refused one, freed as it threw, is not among them.
    auto kept = std::make_unique<CDirect3DSurface>(device.get(), 4, 4, PF_X8R8G8B8, false);
    device->ReleaseResources();
    device->Reset();
    device->RestoreResources();
    EXPECT_NE(kept->GetD3DSurface(), nullptr);
}

namespace {

// A 2D, cube or volume texture over a texture of the software device, as the Direct3D
// texture classes will give theirs.
template <class Base>
class DeviceTexture final : public Base {
public:
    // Takes over the caller's reference to the texture and drops it in the destructor; the
    // remaining arguments go to the base class unchanged.
    template <class... Args>
    explicit DeviceTexture(IDirect3DBaseTexture9* texture, Args... args) : Base(args...), m_texture(texture)
    {
    }
    ~DeviceTexture() override { m_texture->Release(); }
    void Release() override {}
    IDirect3DBaseTexture9* GetD3DTexture() const override { return m_texture; }

private:
    IDirect3DBaseTexture9* m_texture;
};

class Texture2D final : public C2DTexture {
public:
    // The 4 x 4 given to the base differs on purpose from the 16 x 16 texture the test passes in:
    // a target width of 16 can then only come from the Direct3D surface itself.
    explicit Texture2D(IDirect3DTexture9* texture) : C2DTexture(4, 4, PF_A8R8G8B8, 1, 2), m_texture(texture) {}
    ~Texture2D() override { m_texture->Release(); }
    void Release() override {}
    IDirect3DBaseTexture9* GetD3DTexture() const override { return m_texture; }
    void UpdateLevel(DWORD, Tarnwel::CSurface&) override {}

private:
    IDirect3DTexture9* m_texture;
};

} // namespace

TEST_F(DeviceTest, RenderTargetSwitching)
{
    Initialize(Windowed());
    IDirect3DDevice9* d3d = device->GetD3DDevice();
    CDirect3DSurface* backBuffer = device->GetRenderTarget(0);
    CDirect3DSurface* depth = device->GetDepthSurface();

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(d3d->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3D_OK);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(d3d->CreateCubeTexture(8, 2, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
              D3D_OK);
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(d3d->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
    // From here the wrappers own the textures' references, so the test releases none of them
    // itself.
    auto target = std::make_unique<Texture2D>(texture);
    auto cubeTarget = std::make_unique<DeviceTexture<CCubeTexture>>(cube, 8, PF_X8R8G8B8, 2, 2);
    auto volumeTexture = std::make_unique<DeviceTexture<C3DTexture>>(volume, 4, 4, 4, PF_A8R8G8B8, 1, 0);

    CRenderTargetDesc desc;
    desc.entries[0].texture = target.get();
    desc.depth = volumeTexture.get(); // not a 2D texture: depth off
    device->SetRenderTarget(desc);
    CDirect3DSurface* chosen = device->GetRenderTarget(0);
    EXPECT_NE(chosen, backBuffer);
    EXPECT_EQ(chosen->width, 16u);
    EXPECT_EQ(CurrentTarget(), chosen->GetD3DSurface());
    IDirect3DSurface9* noDepth = nullptr;
    EXPECT_EQ(d3d->GetDepthStencilSurface(&noDepth), D3DERR_NOTFOUND);
    // Only the binding is gone: the device keeps its depth surface object, which lets the empty
    // description at the end bind it again.
    EXPECT_EQ(device->GetDepthSurface(), depth);

    // Names the cube face and then the mip level. Level 1 of a cube with 8-pixel sides is 4 pixels
    // wide, the width expected below.
    desc.entries[0] = {cubeTarget.get(), D3DCUBEMAP_FACE_NEGATIVE_Y, 1};
    desc.depth = nullptr;
    device->SetRenderTarget(desc);
    IDirect3DSurface9* face = nullptr;
    cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, &face);
    EXPECT_EQ(CurrentTarget(), face);
    EXPECT_EQ(device->GetRenderTarget(0)->width, 4u);
    face->Release();

    device->SetRenderTarget(CRenderTargetDesc{});
    EXPECT_EQ(device->GetRenderTarget(0), backBuffer);
    EXPECT_EQ(CurrentTarget(), backBuffer->GetD3DSurface());
    IDirect3DSurface9* restored = nullptr;
    ASSERT_EQ(d3d->GetDepthStencilSurface(&restored), D3D_OK);
    EXPECT_EQ(restored, depth->GetD3DSurface());
    restored->Release();
}

TEST_F(DeviceTest, CallsOutsideTheirRangeOrBeforeTheDeviceStayInBounds)
{
    struct Case {
        const char* what;
        bool initialized;
        // The checks return void because ASSERT macros need it; a fatal failure leaves only its
        // own lambda, and the loop goes on to the next case.
        std::function<void(CDirect3DDevice&)> check;
    } cases[] = {
        {"a render-target slot past the eighth", true,
         [](CDirect3DDevice& d) {
             EXPECT_NE(d.GetRenderTarget(0), nullptr);
             EXPECT_EQ(d.GetRenderTarget(RenderTargetSlots), nullptr);
             EXPECT_EQ(d.GetRenderTarget(1000), nullptr);
         }},
        {"surfaces made before any device", false,
         [](CDirect3DDevice& d) {
             d.CreateSurfaces();
             ASSERT_NE(d.GetRenderTarget(0), nullptr);
             EXPECT_EQ(d.GetRenderTarget(0)->GetD3DSurface(), nullptr);
         }},
        {"a render target set before any device", false,
         [](CDirect3DDevice& d) {
             d.SetRenderTarget(CRenderTargetDesc{});
             EXPECT_EQ(d.GetDepthSurface(), nullptr);
         }},
        {"a compressed level filled from a larger source", true,
         [](CDirect3DDevice& d) {
             struct Format {
                 DWORD format;
                 // Byte offset of the colour half within a block: DXT3 and DXT5 put 8 bytes of
                 // alpha before it, DXT1 none.
                 std::size_t colorAt;
             } formats[] = {{PF_DXT1, 0}, {PF_DXT3, 8}, {PF_DXT5, 8}};
             for (const Format& f : formats) {
                 CDirect3D2DTexture texture(8, 8, f.format, 2, 0, &d, nullptr);
                 MemorySurface source(PF_X8R8G8B8, 64, 64);
                 texture.UpdateLevel(1, source);
                 D3DLOCKED_RECT locked{};
                 ASSERT_EQ(texture.GetTexture()->LockRect(1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
                 const auto* block = static_cast<const BYTE*>(locked.pBits);
                 // Level 1 is one block: both colour ends pure red, alpha (when kept) opaque.
                 const BYTE red[] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
                 EXPECT_EQ(std::memcmp(block + f.colorAt, red, sizeof red), 0) << f.format;
                 if (f.colorAt != 0) {
                     EXPECT_EQ(block[0] & block[7], 0xFF) << f.format;
                 }
                 texture.GetTexture()->UnlockRect(1);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own device, so one left without Initialize cannot inherit surfaces
        // from the case before.
        device = std::make_unique<CDirect3DDevice>();
        if (c.initialized)
            Initialize(Windowed());
        c.check(*device);
    }
}

namespace {

// The software Direct3D with fewer adapters or device types than it has.
class ReducedDirect3D final : public IDirect3D9 {
public:
    // Direct3DCreate9 returns an object with one reference, which this wrapper keeps until its
    // destructor releases it.
    ReducedDirect3D(UINT adapters, bool hal)
        : m_real(Direct3DCreate9(D3D_SDK_VERSION)), m_adapters(adapters), m_hal(hal)
    {
    }
    HRESULT QueryInterface(REFIID riid, void** object) override { return m_real->QueryInterface(riid, object); }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is copied before the object can delete itself, so the return does not touch
        // freed memory. The private destructor leaves Release as the only way to end the object,
        // which must therefore come from new.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    UINT GetAdapterCount() override { return m_adapters; }
    HRESULT GetAdapterIdentifier(UINT a, DWORD f, D3DADAPTER_IDENTIFIER9* id) override
    {
        return m_real->GetAdapterIdentifier(a, f, id);
    }
    UINT GetAdapterModeCount(UINT a, D3DFORMAT f) override { return m_real->GetAdapterModeCount(a, f); }
    HRESULT EnumAdapterModes(UINT a, D3DFORMAT f, UINT m, D3DDISPLAYMODE* r) override
    {
        return m_real->EnumAdapterModes(a, f, m, r);
    }
    HRESULT GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* m) override { return m_real->GetAdapterDisplayMode(a, m); }
    HRESULT CheckDeviceType(UINT a, D3DDEVTYPE t, D3DFORMAT d, D3DFORMAT b, BOOL w) override
    {
        return m_real->CheckDeviceType(a, t, d, b, w);
    }
    HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE t, D3DCAPS9* caps) override
    {
        // Only the HAL query fails; the REF query still reaches the real object, which is how an
        // adapter ends up with a REF entry alone.
        if (t == D3DDEVTYPE_HAL && !m_hal)
            return D3DERR_NOTAVAILABLE;
        return m_real->GetDeviceCaps(a, t, caps);
    }
    HMONITOR GetAdapterMonitor(UINT a) override { return m_real->GetAdapterMonitor(a); }
    HRESULT CreateDevice(UINT a, D3DDEVTYPE t, HWND w, DWORD f, D3DPRESENT_PARAMETERS* p, IDirect3DDevice9** d) override
    {
        return m_real->CreateDevice(a, t, w, f, p, d);
    }

private:
    ~ReducedDirect3D() override { m_real->Release(); }
    IDirect3D9* m_real;
    UINT m_adapters;
    bool m_hal;
    ULONG m_references = 1;
};

} // namespace

TEST_F(DeviceTest, NoAdapterOrNoHalEntryIsAFailedInitialisation)
{
    struct Case {
        const char* what;
        UINT adapters;
        bool hal;
    };
    const Case cases[] = {{"no adapter", 0, true}, {"no HAL entry", 1, false}};
    for (const Case& c : cases) {
        ReleaseAdapters();
        // The test keeps no pointer to the new object, so its first reference passes to the
        // adapter list.
        EnumerateAdapters(new ReducedDirect3D(c.adapters, c.hal));
        try {
            SelectDevice(Windowed());
            // Reached only if SelectDevice did not throw. The failure is not fatal, so the other
            // case still runs.
            ADD_FAILURE() << c.what;
        } catch (const Tarnwel::CDirectXException& e) {
            EXPECT_EQ(e.GetResult(), D3DERR_NOTAVAILABLE) << c.what;
            EXPECT_NE(std::string(e.what()).find("CDirect3DDevice::Initialize"), std::string::npos) << e.what();
        }
    }
    // An adapter whose HAL capabilities fail keeps only its "REF" entry.
    ASSERT_EQ(GetFirstAdapter()->devices.size(), 1u);
    EXPECT_EQ(GetFirstAdapter()->devices[0].name, "REF");
}
