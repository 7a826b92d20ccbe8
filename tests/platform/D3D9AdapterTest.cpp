/*
 * Exercises the adapter queries an application makes through IDirect3D9 before it creates a
 * device: identity, display modes, format support and capabilities. Each test creates its own
 * interface and asks about adapter 0, the sole adapter reported. Refusals are checked beside
 * successes, and the exact error code matters in most of them.
 */
#include "D3D9TestDevice.h"

#include "support/ComPtr.h"

#include <set>

TEST(D3D9Adapter, CreationNeedsTheSdkVersion)
{
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    ComPtr<IDirect3D9> d3d(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_NE(d3d.Get(), nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    EXPECT_NE(d3d->GetAdapterMonitor(0), nullptr);
    D3DADAPTER_IDENTIFIER9 id{};
    EXPECT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_GT(std::strlen(id.Description), 0u);
    EXPECT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
    D3DDISPLAYMODE desktop{};
    EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d.Reset(), 0u);
}

TEST(D3D9Adapter, ModesOfTheFourEnumeratedFormats)
{
    ComPtr<IDirect3D9> d3d(Direct3DCreate9(D3D_SDK_VERSION));
    struct Case {
        D3DFORMAT asked;
        D3DFORMAT listed;
        UINT count;
    };
    // The format asked for need not be the one listed: A8R8G8B8 yields X8R8G8B8 modes and A1R5G5B5
    // yields R5G6B5 modes. The UNKNOWN in the first row is never compared, because its count is 0.
    const Case cases[] = {
        {D3DFMT_A2R10G10B10, D3DFMT_UNKNOWN, 0}, {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, 8},
        {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 8},   {D3DFMT_A1R5G5B5, D3DFMT_R5G6B5, 8},
        {D3DFMT_R5G6B5, D3DFMT_R5G6B5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Stops the test on a mismatch, since the loop below uses the expected count as its index
        // bound.
        ASSERT_EQ(d3d->GetAdapterModeCount(0, c.asked), c.count);
        std::set<std::pair<UINT, UINT>> sizes;
        for (UINT i = 0; i < c.count; ++i) {
            D3DDISPLAYMODE mode{};
            ASSERT_EQ(d3d->EnumAdapterModes(0, c.asked, i, &mode), D3D_OK);
            EXPECT_EQ(mode.Format, c.listed);
            EXPECT_NE(mode.RefreshRate, 0u);
            sizes.insert({mode.Width, mode.Height});
        }
        // Eight modes must collapse to these four sizes in the set, so sizes repeat within the
        // list.
        if (c.count != 0) {
            EXPECT_EQ(sizes, (std::set<std::pair<UINT, UINT>>{{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}));
        }
        D3DDISPLAYMODE past{};
        // Valid indices end at count - 1, so this one is just past the end; for A2R10G10B10 it is
        // already index 0.
        EXPECT_NE(d3d->EnumAdapterModes(0, c.asked, c.count, &past), D3D_OK);
    }
}

TEST(D3D9Adapter, DeviceTypesAndFormatChecks)
{
    ComPtr<IDirect3D9> d3d(Direct3DCreate9(D3D_SDK_VERSION));
    struct Case {
        D3DDEVTYPE type;
        D3DFORMAT display;
        D3DFORMAT backBuffer;
        HRESULT expected;
    };
    // Alpha is accepted in the back buffer but not in the display format, and a 16-bit display
    // refuses a 32-bit back buffer. An unsupported pairing answers NOTAVAILABLE, whereas the SW
    // device type is an INVALIDCALL even with formats HAL accepts.
    const Case cases[] = {
        {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3D_OK},
        {D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3D_OK},
        {D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DDEVTYPE_HAL, D3DFMT_A2R10G10B10, D3DFMT_A2R10G10B10, D3DERR_NOTAVAILABLE},
        {D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d3d->CheckDeviceType(0, c.type, c.display, c.backBuffer, TRUE), c.expected) << c.display;

    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
        D3DCAPS9 caps{};
        ASSERT_EQ(d3d->GetDeviceCaps(0, type, &caps), D3D_OK);
        EXPECT_EQ(caps.DeviceType, type);
        EXPECT_EQ(caps.MaxTextureBlendStages, 8u);
        EXPECT_EQ(caps.NumSimultaneousRTs, 1u);
        EXPECT_NE(caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED, 0u);
        EXPECT_NE(caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES, 0u);
        // The low word of a shader version holds its major and minor numbers, so zero here means
        // no pixel or vertex shader support is reported.
        EXPECT_EQ(caps.PixelShaderVersion & 0xFFFF, 0u);
        EXPECT_EQ(caps.VertexShaderVersion & 0xFFFF, 0u);
    }
    D3DCAPS9 caps{};
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps), D3DERR_INVALIDCALL);
}
