/*
 * Checks how the Direct3D 9 device is created, reset, sized and torn down, and how resources count
 * references and memory. The fixture tests start from a ready device and swap it for another when
 * they need different parameters, while the two window tests make their own window because they
 * destroy it. Results are checked both as return codes and as what can be read back afterwards,
 * such as surface descriptions, parameters and remaining memory. Reference counts run through it
 * all: a getter that hands out an interface adds a reference, and one left unreleased changes
 * later counts or blocks a reset.
 */
#include "D3D9TestDevice.h"

#include "platform/d3d9/D3D9Limits.h"
#include "platform/d3d9/WindowLink.h"
#include "platform/win32/SystemMetrics.h"
#include "platform/win32/Window.h"
#include "support/ComPtr.h"

#include <SDL.h>

#include <functional>

using D3D9Device = D3D9Fixture;

TEST_F(D3D9Device, CreatesTheSwapChainOfTheEngineParameters)
{
    // The reference from BackBuffer belongs to the caller, so it is released at the end of this
    // block.
    IDirect3DSurface9* back = BackBuffer();
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 8u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    back->Release();

    // The depth surface comes from the automatic depth-stencil parameters, as the test never
    // creates one itself. The same desc is reused, since GetDesc overwrites it.
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    ASSERT_EQ(depth->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_D24S8);
    EXPECT_EQ(desc.Usage, D3DUSAGE_DEPTHSTENCIL);
    depth->Release();

    // No viewport was set, so these are the defaults: the whole back buffer, with depth reaching
    // up to 1.
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 8u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_GT(device->GetAvailableTextureMem(), 0u);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(D3D9Device, RefusesParametersTheInterfaceRefuses)
{
    // Each case spoils parameters that are otherwise accepted, so the refusal can be put down to
    // that change. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    struct Case {
        const char* what;
        void (*change)(D3DPRESENT_PARAMETERS&);
    };
    const Case cases[] = {
        {"multisampling", [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(2); }},
        {"swap effect", [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = static_cast<D3DSWAPEFFECT>(0); }},
        {"four back buffers", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 4; }},
        {"colour depth format", [](D3DPRESENT_PARAMETERS& p) { p.AutoDepthStencilFormat = D3DFMT_X8R8G8B8; }},
        {"windowed refresh rate", [](D3DPRESENT_PARAMETERS& p) { p.FullScreen_RefreshRateInHz = 60; }},
        {"full-screen odd size",
         [](D3DPRESENT_PARAMETERS& p) {
             // Full screen needs a size that is a display mode. The height stays 8 from the base
             // parameters, so the case asks for 801 by 8.
             p.Windowed = FALSE;
             p.BackBufferWidth = 801;
         }},
        {"no window", [](D3DPRESENT_PARAMETERS& p) { p.hDeviceWindow = nullptr; }},
        {"interval two", [](D3DPRESENT_PARAMETERS& p) { p.PresentationInterval = 2; }},
    };
    for (const Case& c : cases) {
        // Parameters are built afresh for every case, so that neither an earlier change nor
        // anything CreateDevice writes back carries over.
        D3DPRESENT_PARAMETERS p = EngineParameters(8, 8);
        c.change(p);
        ComPtr<IDirect3DDevice9> other;
        // The focus window is null, so clearing hDeviceWindow leaves no window at all. With a
        // focus window given here, the "no window" case would have one to fall back on.
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, other.Out()),
                  D3DERR_INVALIDCALL)
            << c.what;
        // A refused creation must leave the out pointer null as well as return the error.
        EXPECT_EQ(other.Get(), nullptr);
    }
    D3DPRESENT_PARAMETERS p = EngineParameters(8, 8);
    ComPtr<IDirect3DDevice9> other;
    // Exactly one vertex processing mode has to be chosen, so both flags together and no flag are
    // refused. The third call has a valid flag and fails for its device type instead. The window
    // and parameters are good in all three.
    const DWORD both = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), both, &p, other.Out()), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), 0, &p, other.Out()), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_SW, TestWindow(), D3DCREATE_MIXED_VERTEXPROCESSING, &p, other.Out()),
              D3DERR_INVALIDCALL);
}

TEST_F(D3D9Device, FullScreenModesAndTheWindowSizeOfAWindowedDevice)
{
    // The first half covers full screen, where the requested size and format become the display
    // mode. The second covers a windowed device that has to find its size from a window.
    D3DPRESENT_PARAMETERS full = EngineParameters(800, 600, D3DFMT_R5G6B5);
    full.Windowed = FALSE;
    full.FullScreen_RefreshRateInHz = 60;
    // A count of 0 means one back buffer. The check through Soft() below reads the device's own
    // parameters and expects the 0 to have become 1.
    full.BackBufferCount = 0;
    CreateDevice(full);
    IDirect3DSurface9* back = BackBuffer();
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    back->Release();
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(Soft().Parameters().BackBufferCount, 1u);
    // The mode is expected to follow the full-screen request, in format as well as in size.
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(device->GetDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 800u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);

    // A windowed device of size 0 takes the client size of its window.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 24, 16, SDL_WINDOW_HIDDEN);
    // It is static so that the lambda below can read it without a capture.
    static SDL_Window* resolved = nullptr;
    resolved = window;
    D3D9_SetWindowResolver([](HWND) { return resolved; });
    D3DPRESENT_PARAMETERS windowed = EngineParameters(0, 0);
    // An unknown format lets a windowed device pick its own, which is expected to be X8R8G8B8
    // here. The 16-bit format of the full-screen device before it must not linger.
    windowed.BackBufferFormat = D3DFMT_UNKNOWN;
    CreateDevice(windowed);
    back = BackBuffer();
    back->GetDesc(&desc);
    back->Release();
    EXPECT_EQ(desc.Width, 24u);
    EXPECT_EQ(desc.Height, 16u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The device goes first, while the resolver and the window it may still use exist. The pointer
    // is then cleared because its reference is gone, and only after that are the resolver, the
    // window and the video subsystem taken down.
    device->Release();
    device = nullptr;
    D3D9_SetWindowResolver(nullptr);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(D3D9Device, ResetNeedsEveryDefaultPoolResourceReleased)
{
    // The two textures differ in pool: the default-pool one must be released before a reset, while
    // the managed one is held across it.
    IDirect3DTexture9* target = nullptr;
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    // The value differs from the default, so the check after the reset can tell whether the state
    // was restored.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    D3DPRESENT_PARAMETERS p = EngineParameters(16, 12);
    // The refused reset is not without effect: the device now reports that it needs a reset, and
    // Present fails until a reset succeeds.
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

    // Holding the back buffer blocks a reset as well.
    IDirect3DSurface9* back = BackBuffer();
    // With the render target gone, the back buffer is the one thing left that can cause the next
    // refusal.
    EXPECT_EQ(target->Release(), 0u);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    back->Release();

    // This passes with the managed texture still held, and the new back buffer takes the size in
    // p, 16 by 12.
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    back = BackBuffer();
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    back->Release();
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 12u);
    // A reset puts every state back to its default; managed resources survive it.
    DWORD cull = 0;
    // The test set no culling earlier, so reading counter-clockwise culling here shows that the
    // reset restored the default.
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    managed->UnlockRect(0);
    EXPECT_EQ(managed->Release(), 0u);
}

TEST_F(D3D9Device, SurfacesOfATextureShareItsReferenceCount)
{
    IDirect3DTexture9* texture = nullptr;
    // A level count of 0 asks for the full chain. From 16 by 4 it runs 16x4, 8x2, 4x1, 2x1, 1x1,
    // which makes five levels, the last being index 4.
    ASSERT_EQ(device->CreateTexture(16, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(4, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    IDirect3DSurface9* level = nullptr;
    // Level 2 is 16 >> 2 = 4 texels wide.
    ASSERT_EQ(texture->GetSurfaceLevel(2, &level), D3D_OK);
    EXPECT_EQ(texture->Release(), 1u); // the level's reference keeps the texture
    // The texture pointer gave up its reference above, so from here on the object is reached
    // through the level alone. Releasing the level then brings the shared count to 0.
    level->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(level->Release(), 0u);

    // A texture bound to a stage lives on after its last release, until it is unbound.
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(8, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
              D3D_OK);
    // The binding keeps the texture alive but is not part of the count that Release returns, which
    // is why the next line expects 0.
    ASSERT_EQ(device->SetTexture(1, cube), D3D_OK);
    EXPECT_EQ(cube->Release(), 0u);
    // GetTexture hands out a new counted reference to a texture whose count had fallen to 0. That
    // reference has to be released again, apart from the unbinding that ends the stage's hold.
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(device->GetTexture(1, &bound), D3D_OK);
    EXPECT_EQ(bound->GetLevelCount(), 1u);
    bound->Release();
    EXPECT_EQ(device->SetTexture(1, nullptr), D3D_OK);
}

TEST_F(D3D9Device, CreationRefusals)
{
    // The out pointers are there to satisfy the signatures. Since every call is expected to fail,
    // nothing is released at the end.
    IDirect3DTexture9* texture = nullptr;
    IDirect3DVolumeTexture9* volume = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    IDirect3DSurface9* surface = nullptr;
    // Render targets belong in the default pool, so the managed pool is refused.
    EXPECT_EQ(
        device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3DERR_INVALIDCALL);
    // A 4 by 4 texture has three levels, 4, 2 and 1, so asking for a fourth is an error and is not
    // trimmed to fit.
    EXPECT_EQ(device->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    // The pool is right this time; the block-compressed format is what cannot be rendered to.
    EXPECT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVolumeTexture(4, 4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &volume,
                                          nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_INVALIDCALL);
    // Dynamic usage does not go with the managed pool, whose contents the runtime looks after
    // itself.
    EXPECT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_INVALIDCALL);
    // Index buffers take the 16-bit or 32-bit index format, not a colour format. The next two
    // calls likewise pair a surface kind with a pool or format it does not allow.
    EXPECT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &surface, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(
        device->CreateDepthStencilSurface(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr),
        D3DERR_INVALIDCALL);
}

TEST_F(D3D9Device, ResourcesOutliveTheirDeviceWithoutReachingIt)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    // GetDevice adds a reference, which must be given back before the device is released, or the
    // count of 0 expected below would be 1.
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(level->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    owner->Release();
    // The count reaches 0 although a texture and its level are still held, so resources do not
    // count towards the device's references.
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    // A resource that has lost its device must report an error here and not hand out a dead
    // pointer.
    EXPECT_EQ(level->GetDevice(&owner), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK); // its memory stays valid
    texture->UnlockRect(0);
    // Both share one count, so the level's reference has to go first for the texture's release to
    // return 0.
    level->Release();
    EXPECT_EQ(texture->Release(), 0u);
}

TEST(D3D9DeviceWindow, ClosingTheWindowDropsThePresentationBeforeTheWindowGoes)
{
    WNDCLASSA description{};
    description.lpfnWndProc = DefWindowProcA;
    description.lpszClassName = "PresentTarget";
    RegisterClassA(&description); // fails harmlessly when an earlier test registered it
    // The window is made here and not borrowed from the fixture, because the test destroys it
    // while the device is alive.
    HWND window = CreateWindowExA(0, "PresentTarget", "PresentTarget", WS_VISIBLE, 0, 0, 16, 16, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ComPtr<IDirect3D9> d3d(Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS p = EngineParameters(16, 16);
    p.hDeviceWindow = window;
    ComPtr<IDirect3DDevice9> device;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &p, device.Out()), D3D_OK);
    // This first Present succeeds, so the failure after the window closes is due to the closing.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    EXPECT_TRUE(DestroyWindow(window));
    // Neither into the freed window nor into a window of the device's own.
    EXPECT_NE(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // This is the smart pointer's Reset, which drops the reference, not the device's Reset. A
    // count of 0 shows that the closed window left no stray reference behind.
    EXPECT_EQ(device.Reset(), 0u);
}

TEST_F(D3D9Device, SizesPastTheSidesOrTheMemoryAreRefusedWithAResult)
{
    // One past the limit is the smallest side that must be refused.
    const UINT over = D3D9Limits::TextureSizeMax + 1;
    IDirect3DSurface9* surface = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    // The creation calls differ in signature, so each is wrapped in a std::function. The lambdas
    // capture by reference and write to the shared pointers above.
    struct Case {
        const char* what;
        std::function<HRESULT()> create;
        HRESULT expected;
    } cases[] = {
        {"a render target wider than a texture",
         [&] {
             return device->CreateRenderTarget(over, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &surface,
                                               nullptr);
         },
         D3DERR_INVALIDCALL},
        {"a depth surface taller than a texture",
         [&] {
             return device->CreateDepthStencilSurface(4, over, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface,
                                                      nullptr);
         },
         D3DERR_INVALIDCALL},
        {"an off-screen surface of 0xFFFFFFFF rows",
         [&] {
             // At 4 bytes a pixel a row takes 16 bytes, so the total of 0xFFFFFFFF0 bytes does not
             // fit in 32 bits. The expected result is the same as for any side that is too long.
             return device->CreateOffscreenPlainSurface(4, 0xFFFFFFFF, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface,
                                                        nullptr);
         },
         D3DERR_INVALIDCALL},
        {"a default-pool cube texture past the memory left",
         [&] {
             // Six faces of 4096 * 4096 * 4 bytes make 384 MiB for the top level alone, and the
             // full chain adds about a third more.
             return device->CreateCubeTexture(4096, 0, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube,
                                              nullptr);
         },
         D3DERR_OUTOFVIDEOMEMORY},
        {"a default-pool vertex buffer past the memory left",
         [&] { return device->CreateVertexBuffer(0xFFFFFFF0, 0, 0, D3DPOOL_DEFAULT, &vertices, nullptr); },
         D3DERR_OUTOFVIDEOMEMORY},
        {"a system-memory index buffer larger than the card",
         [&] { return device->CreateIndexBuffer(0xFFFFFFF0, 0, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &indices, nullptr); },
         E_OUTOFMEMORY},
    };
    // The pointers are shared by all cases, so any refused call that wrote to one would show up
    // here. The expected codes also tell the pools apart: the default pool reports a lack of video
    // memory, system memory a plain lack of memory.
    for (const Case& c : cases) {
        EXPECT_EQ(c.create(), c.expected) << c.what;
        EXPECT_EQ(surface, nullptr) << c.what;
        EXPECT_EQ(cube, nullptr) << c.what;
        EXPECT_EQ(vertices, nullptr) << c.what;
        EXPECT_EQ(indices, nullptr) << c.what;
    }

    // What fits the budget is made, and the budget shrinks by it.
    const UINT before = device->GetAvailableTextureMem();
    // 8u << 20 is 8 MiB, and the budget must fall by exactly that many bytes.
    ASSERT_EQ(device->CreateVertexBuffer(8u << 20, 0, 0, D3DPOOL_DEFAULT, &vertices, nullptr), D3D_OK);
    EXPECT_EQ(device->GetAvailableTextureMem(), before - (8u << 20));
    const UINT left = device->GetAvailableTextureMem();
    // One MiB more than what is left must be refused, although the request would be fine by its
    // kind and pool.
    EXPECT_EQ(device->CreateIndexBuffer(left + (1u << 20), 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    vertices->Release();
}

TEST_F(D3D9Device, BackBuffersAreCappedAsSurfacesAre)
{
    // The width is one past the texture limit, and both ways of setting a back buffer, creation
    // and reset, must refuse it.
    D3DPRESENT_PARAMETERS p = EngineParameters(D3D9Limits::TextureSizeMax + 1, 8);
    ComPtr<IDirect3DDevice9> other;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), D3DCREATE_MIXED_VERTEXPROCESSING, &p, other.Out()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(other.Get(), nullptr);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    // The refusal must not be final: the same device accepts a reset with good parameters.
    p = EngineParameters(8, 8);
    EXPECT_EQ(device->Reset(&p), D3D_OK);
}

// A windowed device of size 0 made or reset after a full-screen one on the same window takes the
// window's own client area: neither the size SDL reports for a window shown full screen (the
// desktop's) nor the one a hidden window was made with (1 by 1); and the full screen ends with
// the device that asked for it.
TEST(D3D9DeviceWindow, AWindowedDeviceAfterAFullScreenOneTakesTheWindowsClientArea)
{
    WNDCLASSA description{};
    description.lpfnWndProc = DefWindowProcA;
    description.lpszClassName = "PresentTarget";
    RegisterClassA(&description); // fails harmlessly when an earlier test registered it
    struct Case {
        const char* what;
        DWORD style;
        int width, height;
    };
    // The first window is never shown and is as large as the screen. The second is visible and 320
    // by 200, a size that matches neither the desktop nor the 800 by 600 full-screen mode, so a
    // wrong source for the size would show.
    const Case cases[] = {
        {"a hidden popup over the screen, as a full-screen game's", WS_POPUP, GetSystemMetrics(SM_CXSCREEN),
         GetSystemMetrics(SM_CYSCREEN)},
        {"a shown window", WS_VISIBLE | WS_POPUP, 320, 200},
    };
    ComPtr<IDirect3D9> d3d(Direct3DCreate9(D3D_SDK_VERSION));
    for (const Case& c : cases) {
        // Both routes from full screen to windowed are tried: resetting the same device, and
        // releasing it to make another on the same window.
        for (const bool reset : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (reset ? ", reset" : ", made anew"));
            HWND window = CreateWindowExA(0, "PresentTarget", "PresentTarget", c.style, 0, 0, c.width, c.height,
                                          nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(window, nullptr);
            D3DPRESENT_PARAMETERS full = EngineParameters(800, 600, D3DFMT_R5G6B5);
            full.hDeviceWindow = window;
            full.Windowed = FALSE;
            ComPtr<IDirect3DDevice9> device;
            ASSERT_EQ(
                d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &full, device.Out()),
                D3D_OK);
            EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            // Size 0 by 0 asks the device to take its size from the window.
            D3DPRESENT_PARAMETERS windowed = EngineParameters(0, 0);
            windowed.hDeviceWindow = window;
            if (reset) {
                ASSERT_EQ(device->Reset(&windowed), D3D_OK);
            } else {
                // The full-screen device is released before its successor is made, and that
                // release alone must already have ended the full screen.
                device.Reset();
                if (c.style & WS_VISIBLE) {
                    EXPECT_EQ(SDL_GetWindowFlags(GetSDLWindow(window)) & SDL_WINDOW_FULLSCREEN, 0u);
                }
                ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &windowed,
                                            device.Out()),
                          D3D_OK);
            }
            // The size that was found is written back into the caller's parameters, by Reset and
            // by CreateDevice alike.
            EXPECT_EQ(windowed.BackBufferWidth, UINT(c.width));
            EXPECT_EQ(windowed.BackBufferHeight, UINT(c.height));
            // The device is dropped before its window, so the next round starts with neither.
            device.Reset();
            EXPECT_TRUE(DestroyWindow(window));
        }
    }
}
