#include "display/Direct3DSurface.h"
#include "display/Direct3DTexture.h"
#include "display/DirectDrawSurface.h"
#include "DisplayDevice.h"
#include "DisplayModule.h"
#include "PixelPicture.h"
#include "display/PixelFormat.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using Tarnwel::CDirectDrawSurface;

namespace {

// Reads and writes pixels of a locked 32-bit surface.
DWORD Get(const Tarnwel::CSurface& s, LONG x, LONG y)
{
    DWORD v = 0;
    std::memcpy(&v, static_cast<const BYTE*>(s.bits) + (std::ptrdiff_t(y) * s.pitch + x) * 4, 4);
    return v;
}
void Put(Tarnwel::CSurface& s, LONG x, LONG y, DWORD v)
{
    std::memcpy(static_cast<BYTE*>(s.bits) + (std::ptrdiff_t(y) * s.pitch + x) * 4, &v, 4);
}

// Every pixel holds its coordinates, 16 x + y.
void Number(CDirectDrawSurface& s)
{
    s.flags |= Tarnwel::SURFACE_LOCK_WRITE;
    s.VirtualLock(0);
    for (LONG y = 0; y < LONG(s.height); ++y)
        for (LONG x = 0; x < LONG(s.width); ++x)
            Put(s, x, y, DWORD(16 * x + y));
    s.flags &= Tarnwel::SURFACE_UNLOCK_MASK;
    s.VirtualUnlock();
}

// The surface's colours (alpha left out) as rows of two-digit values, ".." for fill.
std::string Picture(CDirectDrawSurface& s, DWORD fill)
{
    s.flags |= Tarnwel::SURFACE_LOCK_READ;
    s.VirtualLock(0);
    const std::string picture = HexPicture(s.width, s.height, fill & 0xFFFFFF,
                                           [&](DWORD x, DWORD y) { return Get(s, LONG(x), LONG(y)) & 0xFFFFFF; });
    s.flags &= Tarnwel::SURFACE_UNLOCK_MASK;
    s.VirtualUnlock();
    return picture;
}

} // namespace

class DrawableSurfaceTest : public DisplayDeviceTest {
protected:
    // A drawable surface over a new Direct3D surface that it does not own.
    std::unique_ptr<CDirect3DSurface> MakeSurface(DWORD width, DWORD height, bool systemMemory, DWORD format = PF_X8R8G8B8)
    {
        return std::make_unique<CDirect3DSurface>(device.get(), width, height, format, systemMemory);
    }
};

TEST_F(DrawableSurfaceTest, RestoreAfterAResetKeepsPoolAndKind)
{
    auto video = MakeSurface(4, 4, false);
    auto system = MakeSurface(4, 4, true);
    auto depth = MakeSurface(4, 4, false, PF_D24S8);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(D3D()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    CDirect3DSurface attached(device.get(), backBuffer);

    ResetDevice();
    struct Case {
        CDirect3DSurface* surface;
        D3DPOOL pool;
        DWORD usage;
    };
    const Case cases[] = {{video.get(), D3DPOOL_DEFAULT, 0},
                          {system.get(), D3DPOOL_SYSTEMMEM, 0},
                          {depth.get(), D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL}};
    for (const Case& c : cases) {
        ASSERT_NE(c.surface->GetD3DSurface(), nullptr);
        D3DSURFACE_DESC desc{};
        c.surface->GetD3DSurface()->GetDesc(&desc);
        EXPECT_EQ(desc.Pool, c.pool);
        EXPECT_EQ(desc.Usage, c.usage);
        EXPECT_EQ(desc.Width, 4u);
    }
    // An attached surface is left to the device, which attaches its new ones itself.
    EXPECT_EQ(attached.GetD3DSurface(), nullptr);
}

TEST_F(DrawableSurfaceTest, RectangleLocksPassTheExclusiveRect)
{
    auto backing = MakeSurface(6, 5, true);
    CDirectDrawSurface s;
    s.Attach(backing.get());
    CDirectDrawSurface::Clear(&s, CColor(0));
    const CClipRect rect(2, 1, 4, 3);
    s.LockViewport(&rect);
    EXPECT_EQ(s.flags, 0xB0000001u);
    EXPECT_EQ(backing->flags, 0xB0000001u);
    // The rectangle's top-left pixel is at bits; its bottom-right pixel is (2, 2) from it.
    Put(s, 0, 0, 0x11);
    Put(s, 2, 2, 0x22);
    s.UnlockViewport(0);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(backing->flags, 0u);
    EXPECT_EQ(Picture(s, 0), Rows({".. .. .. .. .. ..", ".. .. 11 .. .. ..", ".. .. .. .. .. ..", ".. .. .. .. 22 ..",
                                   ".. .. .. .. .. .."}));
}

TEST_F(DrawableSurfaceTest, ClearsWithRectanglesPartlyOutside)
{
    struct Case {
        CClipRect rect;
        std::string expected;
    };
    const Case cases[] = {
        {CClipRect(-2, -1, 1, 0), Rows({"FF FF .. ..", ".. .. .. ..", ".. .. .. .."})},
        {CClipRect(2, 1, 9, 9), Rows({".. .. .. ..", ".. .. FF FF", ".. .. FF FF"})},
        {CClipRect(5, 0, 9, 2), Rows({".. .. .. ..", ".. .. .. ..", ".. .. .. .."})},
    };
    for (bool systemMemory : {false, true}) {
        for (const Case& c : cases) {
            auto backing = MakeSurface(4, 3, systemMemory);
            CDirectDrawSurface s;
            s.Attach(backing.get());
            CDirectDrawSurface::Clear(&s, CColor(0));
            CDirectDrawSurface::Clear(&s, c.rect, CColor(0xFF0000FF));
            EXPECT_EQ(Picture(s, 0), c.expected) << systemMemory << " " << c.rect.left;
        }
    }
}

TEST_F(DrawableSurfaceTest, ClearingALockedVideoSurfaceLeavesItLockedForWriting)
{
    auto backing = MakeSurface(4, 4, false);
    CDirectDrawSurface s;
    s.Attach(backing.get());
    s.flags |= Tarnwel::SURFACE_LOCK_READ;
    s.VirtualLock(0);
    CDirectDrawSurface::Clear(&s, CColor(0xFF00FF00));
    EXPECT_EQ(s.flags, Tarnwel::SURFACE_LOCK_WRITE);
    ASSERT_NE(s.bits, nullptr);
    EXPECT_EQ(Get(s, 3, 3) & 0xFFFFFF, 0x00FF00u);
    s.flags &= Tarnwel::SURFACE_UNLOCK_MASK;
    s.VirtualUnlock();
}

TEST_F(DrawableSurfaceTest, BlitsFallBackToSoftwareAndKeepThePartInside)
{
    struct Case {
        CClipRect destination;
        CClipRect source;
        std::string expected;
    };
    const Case cases[] = {
        // Partly outside the destination: the device refuses; the matching part of the source.
        {CClipRect(-1, 2, 1, 4), CClipRect(0, 0, 2, 2), Rows({".. .. .. ..", ".. .. .. ..", "10 20 .. ..", "11 21 .. .."})},
        // Twice as wide: each source column twice.
        {CClipRect(0, 0, 3, 0), CClipRect(1, 1, 2, 1), Rows({"11 11 21 21", ".. .. .. ..", ".. .. .. ..", ".. .. .. .."})},
        // The source partly outside its surface.
        {CClipRect(0, 0, 1, 1), CClipRect(4, 4, 5, 5), Rows({"44 .. .. ..", ".. .. .. ..", ".. .. .. ..", ".. .. .. .."})},
    };
    for (const Case& c : cases) {
        auto from = MakeSurface(5, 5, false);
        auto to = MakeSurface(4, 4, false);
        CDirectDrawSurface source, destination;
        source.Attach(from.get());
        destination.Attach(to.get());
        Number(source);
        CDirectDrawSurface::Clear(&destination, CColor(0xFFFFFFFF));
        CDirectDrawSurface::Blt(&destination, c.destination, &source, c.source, 0);
        EXPECT_EQ(Picture(destination, 0xFFFFFFFF), c.expected) << c.destination.left;
    }
}

TEST_F(DrawableSurfaceTest, CopiesBetweenFormatsConvert)
{
    auto from = MakeSurface(2, 2, true);
    auto to = MakeSurface(2, 2, true, PF_R5G6B5);
    CDirectDrawSurface source, destination;
    source.Attach(from.get());
    destination.Attach(to.get());
    CDirectDrawSurface::Clear(&source, CColor(0xFFFF0000));
    CDirectDrawSurface::Copy(&destination, &source, 0);
    destination.flags |= Tarnwel::SURFACE_LOCK_READ;
    destination.VirtualLock(0);
    WORD pixel = 0;
    std::memcpy(&pixel, destination.bits, 2);
    destination.flags &= Tarnwel::SURFACE_UNLOCK_MASK;
    destination.VirtualUnlock();
    EXPECT_EQ(pixel, 0xF800);
}

TEST_F(DrawableSurfaceTest, AttachedSurfacesStayTheirOwners)
{
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(D3D()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    CDirect3DSurface wrapper(device.get(), backBuffer);
    {
        CDirectDrawSurface s;
        s.Attach(&wrapper);
        EXPECT_EQ(s.width, 32u);
        EXPECT_EQ(s.format, PF_X8R8G8B8);
        HDC dc = s.GetDC();
        EXPECT_NE(dc, nullptr);
        s.ReleaseDC(dc);
    }
    EXPECT_EQ(wrapper.GetD3DSurface(), backBuffer);
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(wrapper.GetD3DSurface()->GetDesc(&desc), D3D_OK);
}

TEST_F(DrawableSurfaceTest, FailedLocksThrowWithTheirText)
{
    CDirect3DSurface empty(device.get());
    try {
        empty.flags |= Tarnwel::SURFACE_LOCK_WRITE;
        empty.VirtualLock(0);
        ADD_FAILURE();
    } catch (const Tarnwel::CDirectXException& e) {
        EXPECT_NE(std::string(e.what()).find("CDirect3DSurface::LockViewport"), std::string::npos);
    }
}

TEST(DrawableSurfaceCreateTest, MakesATextureOrASurfaceOfItsOwn)
{
    StartDisplayModule();
    struct Case {
        DWORD flags;
        bool texture;
        DWORD textureFlags;
        D3DPOOL pool;
        bool lockable;
    };
    const Case cases[] = {
        {0x41, true, 0, D3DPOOL_DEFAULT, true},
        {0x1A5, true, TEXTURE_RENDER_TARGET, D3DPOOL_DEFAULT, false}, // a render target is not locked
        {0x100, false, 0, D3DPOOL_DEFAULT, true},
        {0x2, false, 0, D3DPOOL_SYSTEMMEM, true},
    };
    CDirectDrawSurface s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        s.Create(16, 8, PF_A8R8G8B8, c.flags);
        EXPECT_EQ(s.width, 16u);
        EXPECT_EQ(s.height, 8u);
        EXPECT_EQ(s.format, PF_A8R8G8B8);
        ASSERT_EQ(s.GetTexture() != nullptr, c.texture);
        ASSERT_EQ(s.GetSurface() == nullptr, c.texture);
        if (c.texture) {
            EXPECT_EQ(s.GetTexture()->GetFlags(), c.textureFlags);
            EXPECT_EQ(s.GetTexture()->GetLevels(), 1u);
        } else {
            EXPECT_EQ(s.GetSurface()->GetPool(), c.pool);
        }
        if (!c.lockable)
            continue;
        s.LockViewport(nullptr);
        ASSERT_NE(s.bits, nullptr);
        Put(s, 15, 7, 0x80402010);
        EXPECT_EQ(Get(s, 15, 7), 0x80402010u);
        s.UnlockViewport(0);
    }
}
