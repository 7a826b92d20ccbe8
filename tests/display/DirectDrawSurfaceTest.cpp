/*
 * Checks the drawing surface CDirectDrawSurface over its two kinds of backing, Direct3D surfaces
 * and textures: locks, clears, copies, blits, device contexts and recovery from a device reset.
 * One group of tests mostly attaches surfaces made on a test device; the other lets Create build
 * the backing on the display module's shared device. Many tests write known pixels with Number or
 * Clear, run an operation and compare the result as rows of hex text. Whole-surface access follows
 * a fixed order: mark the flags, lock, use bits, mask the flags, unlock.
 */
#include "display/device/Display.h"
#include "display/device/Direct3DSurface.h"
#include "display/device/Direct3DTexture.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/device/Display.h"
#include "DirectXThrow.h"
#include "DisplayDevice.h"
#include "support/DisplayModule.h"
#include "PixelPicture.h"
#include "display/surface/PixelConvert.h"
#include "display/surface/PixelFormat.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

using Tarnwel::CDirectDrawSurface;

namespace {

// Reads and writes pixels of a locked 32-bit surface.
DWORD Get(const Tarnwel::CSurface& s, LONG x, LONG y)
{
    // pitch counts pixels, not bytes, which is why x is added to it before the factor 4. Under a
    // rectangle lock, bits is the rectangle's corner and x and y count from there. Copying bytes
    // avoids any demand on alignment.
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
    // The write mark goes into the flags before the lock, and the lock marks are masked out before
    // the unlock; the other whole-surface locks here keep the same order.
    s.flags |= Tarnwel::SurfaceLockWrite;
    s.VirtualLock(0);
    // Example: x = 2, y = 1 gives 0x21, so the two hex digits read as column and row. This holds
    // for surfaces up to 16 by 16.
    for (LONG y = 0; y < LONG(s.height); ++y)
        for (LONG x = 0; x < LONG(s.width); ++x)
            Put(s, x, y, DWORD(16 * x + y));
    s.flags &= Tarnwel::SurfaceUnlockMask;
    s.VirtualUnlock();
}

// The surface's colours (alpha left out) as rows of two-digit values, ".." for fill.
std::string Picture(CDirectDrawSurface& s, DWORD fill)
{
    s.flags |= Tarnwel::SurfaceLockRead;
    s.VirtualLock(0);
    // Fill and pixels are both cut to 24 bits, so 0xFFFFFFFF matches white whatever the alpha.
    // Pictures of numbered surfaces use white as fill: with 0, the pixel (0, 0), whose value is 0,
    // could not be told from an empty one.
    const std::string picture = HexPicture(s.width, s.height, fill & 0xFFFFFF,
                                           [&](DWORD x, DWORD y) { return Get(s, LONG(x), LONG(y)) & 0xFFFFFF; });
    s.flags &= Tarnwel::SurfaceUnlockMask;
    s.VirtualUnlock();
    return picture;
}

} // namespace

class DrawableSurfaceTest : public DisplayDeviceTest {
protected:
    // A drawable surface over a new Direct3D surface that it does not own.
    std::unique_ptr<CDirect3DSurface> MakeSurface(DWORD width, DWORD height, bool systemMemory,
                                                  DWORD format = PF_X8R8G8B8)
    {
        // The caller owns the result. The tests declare it before the drawable surface that
        // attaches it, so the drawable one is destroyed first.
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

    // Direct3D 9 refuses a reset while default-pool resources or the back buffer are still held,
    // so video, depth and attached must let go of theirs for this to succeed.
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
    // Edges are inclusive, so this is 3 by 3 pixels.
    const CClipRect rect(2, 1, 4, 3);
    s.LockViewport(&rect);
    // The drawable surface and its backing carry the same marks for the length of the lock.
    // UnlockViewport clears them itself, without the masking that callers do before VirtualUnlock.
    EXPECT_EQ(s.flags, 0xB0000001u);
    EXPECT_EQ(backing->flags, 0xB0000001u);
    // The rectangle's top-left pixel is at bits; its bottom-right pixel is (2, 2) from it.
    Put(s, 0, 0, 0x11);
    Put(s, 2, 2, 0x22);
    s.UnlockViewport(0);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(backing->flags, 0u);
    // Relative (0, 0) and (2, 2) land on surface pixels (2, 1) and (4, 3).
    EXPECT_EQ(Picture(s, 0), Rows({".. .. .. .. .. ..", ".. .. 11 .. .. ..", ".. .. .. .. .. ..", ".. .. .. .. 22 ..",
                                   ".. .. .. .. .. .."}));
}

TEST_F(DrawableSurfaceTest, ClearsWithRectanglesPartlyOutside)
{
    struct Case {
        CClipRect rect;
        std::string expected;
    };
    // With inclusive edges, -2..1 by -1..0 leaves two pixels of the top row inside a 4 by 3
    // surface, and 2..9 by 1..9 leaves the lower right 2 by 2. The last rectangle starts past the
    // right edge, at 5, and must draw nothing.
    const Case cases[] = {
        {CClipRect(-2, -1, 1, 0), Rows({"FF FF .. ..", ".. .. .. ..", ".. .. .. .."})},
        {CClipRect(2, 1, 9, 9), Rows({".. .. .. ..", ".. .. FF FF", ".. .. FF FF"})},
        {CClipRect(5, 0, 9, 2), Rows({".. .. .. ..", ".. .. .. ..", ".. .. .. .."})},
    };
    // Both pools are run because Direct3D 9's ColorFill does not serve plain system memory
    // surfaces, yet the pixels must come out the same.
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
    s.flags |= Tarnwel::SurfaceLockRead;
    s.VirtualLock(0);
    // The clear meets a surface locked for reading. It must come back with the read mark replaced
    // by the write mark and with usable bits, so the caller still has a lock to give back, as the
    // test does at the end.
    CDirectDrawSurface::Clear(&s, CColor(0xFF00FF00));
    EXPECT_EQ(s.flags, Tarnwel::SurfaceLockWrite);
    ASSERT_NE(s.bits, nullptr);
    EXPECT_EQ(Get(s, 3, 3) & 0xFFFFFF, 0x00FF00u);
    s.flags &= Tarnwel::SurfaceUnlockMask;
    s.VirtualUnlock();
}

TEST_F(DrawableSurfaceTest, BlitsFallBackToSoftwareAndKeepThePartInside)
{
    struct Case {
        CClipRect destination;
        CClipRect source;
        std::string expected;
    };
    // In the first case the destination spans x -1..1 and y 2..4 on a 4 by 4 surface. Column -1
    // and row 4 fall away, so destination x 0..1 and y 2..3 take source x 1..2 and y 0..1: 10 20
    // over 11 21. In the last case just (4, 4) exists in the 5 by 5 source, so one pixel is
    // written.
    const Case cases[] = {
        // Partly outside the destination: the device refuses; the matching part of the source.
        {CClipRect(-1, 2, 1, 4), CClipRect(0, 0, 2, 2),
         Rows({".. .. .. ..", ".. .. .. ..", "10 20 .. ..", "11 21 .. .."})},
        // Twice as wide: each source column twice.
        {CClipRect(0, 0, 3, 0), CClipRect(1, 1, 2, 1),
         Rows({"11 11 21 21", ".. .. .. ..", ".. .. .. ..", ".. .. .. .."})},
        // The source partly outside its surface.
        {CClipRect(0, 0, 1, 1), CClipRect(4, 4, 5, 5),
         Rows({"44 .. .. ..", ".. .. .. ..", ".. .. .. ..", ".. .. .. .."})},
    };
    for (const Case& c : cases) {
        auto from = MakeSurface(5, 5, false);
        auto to = MakeSurface(4, 4, false);
        CDirectDrawSurface source, destination;
        source.Attach(from.get());
        destination.Attach(to.get());
        Number(source);
        // White marks what the blit leaves alone; the numbered source holds no such value.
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
    // Full red in 8 bits becomes 31 in the five red bits of R5G6B5, and 31 << 11 is 0xF800.
    CDirectDrawSurface::Clear(&source, CColor(0xFFFF0000));
    CDirectDrawSurface::Copy(&destination, &source, 0);
    destination.flags |= Tarnwel::SurfaceLockRead;
    destination.VirtualLock(0);
    WORD pixel = 0;
    std::memcpy(&pixel, destination.bits, 2);
    destination.flags &= Tarnwel::SurfaceUnlockMask;
    destination.VirtualUnlock();
    EXPECT_EQ(pixel, 0xF800);
}

TEST_F(DrawableSurfaceTest, AttachedSurfacesStayTheirOwners)
{
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(D3D()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    CDirect3DSurface wrapper(device.get(), backBuffer);
    {
        // The inner scope destroys the drawable surface while the wrapper lives on; the checks
        // after it show that the back buffer did not go with it.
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
    // Made from the device alone, with no size and no Direct3D surface, so there is nothing to
    // lock and the call has to throw.
    CDirect3DSurface empty(device.get());
    empty.flags |= Tarnwel::SurfaceLockWrite;
    ExpectDirectXException([&] { empty.VirtualLock(0); }, "CDirect3DSurface::LockViewport");
}

// ---------------------------------------------------------------------------------------
// Surfaces made by Create, through the display module's own device.

class CreatedSurfaceTest : public ::testing::Test {
protected:
    // Runs once for the suite: its tests share one display, so a test that changes the mode has to
    // put it back.
    static void SetUpTestSuite() { InitializeDisplayOnce(); }

    static D3DSURFACE_DESC LevelDesc(const CDirectDrawSurface& s)
    {
        // For texture-backed surfaces; SurfaceDesc is the counterpart for the others, and the
        // wrong one would go through a null pointer.
        D3DSURFACE_DESC desc{};
        s.GetTexture()->GetTexture()->GetLevelDesc(0, &desc);
        return desc;
    }
    static D3DSURFACE_DESC SurfaceDesc(const CDirectDrawSurface& s)
    {
        D3DSURFACE_DESC desc{};
        s.GetSurface()->GetD3DSurface()->GetDesc(&desc);
        return desc;
    }
};

TEST_F(CreatedSurfaceTest, CreateMakesTheBackingItsFlagsAsk)
{
    // In these cases bit 0 decides for a texture: set in 0x41, 0x11, 0x125 and 0x1A5, clear in the
    // rest. Bit 8 makes a render target only along with it, and Direct3D 9 keeps render targets in
    // the default pool, hence the change of pool.
    struct Case {
        DWORD flags;
        bool texture;
        D3DPOOL pool;
        DWORD usage;
    };
    const Case cases[] = {
        {0x41, true, D3DPOOL_MANAGED, 0}, // sprite pool textures
        {0x11, true, D3DPOOL_MANAGED, 0},
        {0x125, true, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET}, // bit 8: a render target
        {0x1A5, true, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET},
        {0x2, false, D3DPOOL_SYSTEMMEM, 0}, // the text work surface
        {0x0, false, D3DPOOL_DEFAULT, 0},
        {0x100, false, D3DPOOL_DEFAULT, 0}, // bit 8 alone changes nothing
    };
    CDirectDrawSurface s;
    for (const Case& c : cases) {
        // Each Create replaces what the one before made (the leak check sees a forgotten one).
        ASSERT_TRUE(s.Create(8, 4, PF_X8R8G8B8, c.flags)) << c.flags;
        EXPECT_EQ(s.width, 8u);
        EXPECT_EQ(s.height, 4u);
        EXPECT_EQ(s.format, PF_X8R8G8B8);
        EXPECT_EQ(s.levels, 1u);
        // The creation flags do not appear here; this field carries the lock marks, and nothing is
        // locked yet.
        EXPECT_EQ(s.flags, 0u);
        ASSERT_EQ(s.GetTexture() != nullptr, c.texture) << c.flags;
        ASSERT_EQ(s.GetSurface() == nullptr, c.texture) << c.flags;
        const D3DSURFACE_DESC desc = c.texture ? LevelDesc(s) : SurfaceDesc(s);
        EXPECT_EQ(desc.Pool, c.pool) << c.flags;
        EXPECT_EQ(desc.Usage, c.usage) << c.flags;
        EXPECT_EQ(desc.Width, 8u);
        if (c.texture) {
            EXPECT_EQ(s.GetTexture()->GetLevels(), 1u);
        }
    }
}

TEST_F(CreatedSurfaceTest, TextureBackedLocksReachTheLevelWithTheirMarks)
{
    CDirectDrawSurface s;
    s.Create(4, 3, PF_X8R8G8B8, 0x41);
    Number(s);
    const CClipRect rect(1, 1, 2, 2);
    s.LockViewport(&rect);
    EXPECT_EQ(s.flags, 0xB0000001u);
    // The rectangle's top-left pixel is at bits.
    EXPECT_EQ(Get(s, 0, 0), 0x11u);
    // Relative (1, 1) inside the rectangle is (2, 2) on the surface, where 22 turns into 99 in the
    // picture.
    Put(s, 1, 1, 0x99);
    s.UnlockViewport(0);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(Picture(s, 0xFFFFFFFF), Rows({"00 10 20 30", "01 11 21 31", "02 12 99 32"}));

    // Locks through the surface are locks of the texture's level.
    s.flags |= Tarnwel::SurfaceLockWrite;
    s.VirtualLock(0);
    D3DLOCKED_RECT locked{};
    // A level that is already locked refuses a second lock, so the failure shows that VirtualLock
    // went through to the texture.
    EXPECT_NE(s.GetTexture()->GetTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    s.flags &= Tarnwel::SurfaceUnlockMask;
    s.VirtualUnlock();
}

TEST_F(CreatedSurfaceTest, RefusedTextureLocksThrowWithTheirText)
{
    CDirectDrawSurface target;
    target.Create(4, 4, PF_X8R8G8B8, 0x125); // render-target levels cannot be locked
    CDirectDrawSurface plain;
    plain.Create(4, 4, PF_X8R8G8B8, 0x41);
    const CClipRect rect(0, 0, 1, 1);
    // The calls are wrapped so that they run inside ExpectDirectXException and not while the table
    // is built.
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[&] { target.VirtualLock(0); }, "CDirectDrawSurface::VirtualLock"},
        {[&] { target.LockViewport(&rect); }, "CDirectDrawSurface::LockViewport"},
        {[&] { plain.VirtualUnlock(); }, "CDirectDrawSurface::VirtualUnlock"}, // nothing locked
    };
    for (const Case& c : cases)
        ExpectDirectXException(c.call, c.text);
    // The unlock of a rectangle lock does not look at the texture's answer.
    plain.UnlockViewport(0);
    EXPECT_EQ(plain.flags, 0u);
}

TEST_F(CreatedSurfaceTest, TextureBackedClearsCopiesAndBlitsRunInSoftware)
{
    CDirectDrawSurface texture;
    texture.Create(4, 3, PF_X8R8G8B8, 0x41);
    CDirectDrawSurface::Clear(&texture, CColor(0));
    CDirectDrawSurface::Clear(&texture, CClipRect(-2, -1, 1, 0), CColor(0xFF0000FF));
    CDirectDrawSurface::Clear(&texture, CClipRect(3, 2, 9, 9), CColor(0xFF0000EE));
    EXPECT_EQ(Picture(texture, 0), Rows({"FF FF .. ..", ".. .. .. ..", ".. .. .. EE"}));

    // A whole surface into the texture, and back into a Direct3D surface.
    CDirectDrawSurface work;
    work.Create(4, 3, PF_X8R8G8B8, 0x2);
    Number(work);
    CDirectDrawSurface::Copy(&texture, &work, 0);
    EXPECT_EQ(Picture(texture, 0xFFFFFFFF), Rows({"00 10 20 30", "01 11 21 31", "02 12 22 32"}));
    // Wiped to white so that the numbers in the next picture can come from the blit alone.
    CDirectDrawSurface::Clear(&work, CColor(0xFFFFFFFF));
    CDirectDrawSurface::Blt(&work, CClipRect(2, 1, 3, 2), &texture, CClipRect(1, 0, 2, 1), 0);
    EXPECT_EQ(Picture(work, 0xFFFFFFFF), Rows({".. .. .. ..", ".. .. 10 20", ".. .. 11 21"}));
}

TEST_F(CreatedSurfaceTest, CopiesBetweenSizesStretchTheWholeSource)
{
    // 4 by 2 into 2 by 1 and into 8 by 4, between device surfaces and into a texture.
    struct Case {
        DWORD width, height, flags;
        std::string expected;
    };
    // Shrinking to 2 by 1 picks source pixels (0, 0) and (2, 0), giving 00 20, with no averaging.
    // Growing to 8 by 4 repeats each source pixel as a 2 by 2 block.
    const Case cases[] = {
        {2, 1, 0x0, Rows({"00 20"})},
        {2, 1, 0x41, Rows({"00 20"})},
        {8, 4, 0x0,
         Rows({"00 00 10 10 20 20 30 30", "00 00 10 10 20 20 30 30", "01 01 11 11 21 21 31 31",
               "01 01 11 11 21 21 31 31"})},
    };
    CDirectDrawSurface source;
    source.Create(4, 2, PF_X8R8G8B8, 0x0);
    Number(source);
    for (const Case& c : cases) {
        CDirectDrawSurface destination;
        destination.Create(c.width, c.height, PF_X8R8G8B8, c.flags);
        CDirectDrawSurface::Copy(&destination, &source, 0);
        EXPECT_EQ(Picture(destination, 0xFFFFFFFF), c.expected) << c.width << " " << c.flags;
    }
}

namespace {

// The colour of a pixel of a surface in any RGB format, as 0xRRGGBB with each channel full
// or empty (the picture's colours are; narrow channels widen with low bits of either kind).
DWORD ColourAt(CDirectDrawSurface& s, LONG x, LONG y)
{
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&s, Tarnwel::SurfaceLockRead);
    const DWORD bytes = GetPixelFormat(s.format).BytesPerPixel();
    // Starts at zero because formats of 2 or 3 bytes fill just the low bytes.
    DWORD pixel = 0;
    std::memcpy(&pixel, static_cast<const BYTE*>(s.bits) + (std::ptrdiff_t(y) * s.pitch + x) * bytes, bytes);
    const DWORD colour = ConvertPixelValue(PF_X8R8G8B8, s.format, pixel);
    DWORD levels = 0;
    // Takes blue, green and red in turn and snaps each to 00 or FF at 0x80. A full five-bit
    // channel gives FF whether it was widened to F8 or to FF.
    for (int shift = 0; shift < 24; shift += 8)
        levels |= ((colour >> shift) & 0xFF) >= 0x80 ? 0xFFu << shift : 0;
    return levels;
}

} // namespace

TEST_F(CreatedSurfaceTest, BlitsConvertAndStretchBetweenEveryPairOfFormats)
{
    // A two-colour picture of 4 by 2, red on the left and blue on the right, doubled into 8 by
    // 4: from a device surface or a texture, into a device surface or the back buffer.
    const DWORD formats[] = {PF_X8R8G8B8, PF_A8R8G8B8, PF_R5G6B5, PF_X1R5G5B5, PF_A1R5G5B5, PF_R8G8B8};
    CDirectDrawSurface back;
    back.Attach(CDisplay::GetRenderTarget(0));
    for (DWORD from : formats) {
        for (DWORD sourceFlags : {0x0u, 0x11u}) {
            // Device surfaces of 24 bits are no adapter's.
            if (from == PF_R8G8B8 && sourceFlags == 0)
                continue;
            CDirectDrawSurface source;
            ASSERT_TRUE(source.Create(4, 2, from, sourceFlags));
            CDirectDrawSurface::Clear(&source, CClipRect(0, 0, 1, 1), CColor(0xFFFF0000));
            CDirectDrawSurface::Clear(&source, CClipRect(2, 0, 3, 1), CColor(0xFF0000FF));
            for (DWORD to : formats) {
                if (to == PF_R8G8B8)
                    continue;
                SCOPED_TRACE(std::string(PixelFormatTable[from].name) + (sourceFlags != 0 ? " texture" : "") + " to " +
                             PixelFormatTable[to].name);
                CDirectDrawSurface destination;
                ASSERT_TRUE(destination.Create(8, 4, to, 0));
                for (CDirectDrawSurface* target : {&destination, &back}) {
                    // Green occurs nowhere in the source, so a pixel the blit missed, or one it
                    // should have left alone, stands out.
                    CDirectDrawSurface::Clear(target, CColor(0xFF00FF00));
                    CDirectDrawSurface::Blt(target, CClipRect(0, 0, 7, 3), &source, CClipRect(0, 0, 3, 1), 0);
                    // The bottom row comes from the source's second row, so it also checks the
                    // vertical doubling; columns 0 to 3 come from the red half.
                    for (LONG x = 0; x < 8; ++x)
                        EXPECT_EQ(ColourAt(*target, x, 3), x < 4 ? 0xFF0000u : 0x0000FFu) << x;
                    // Nothing past the destination rectangle.
                    if (target == &back) {
                        EXPECT_EQ(ColourAt(back, 8, 3), 0x00FF00u);
                        EXPECT_EQ(ColourAt(back, 0, 4), 0x00FF00u);
                    }
                }
            }
        }
    }
}

TEST_F(CreatedSurfaceTest, TextureBackedDeviceContextsGiveTheLevelBack)
{
    CDirectDrawSurface s;
    s.Create(8, 8, PF_X8R8G8B8, 0x41);
    // The second round fails if the first release left the context or the level held.
    for (int round = 0; round < 2; ++round) {
        HDC dc = s.GetDC();
        ASSERT_NE(dc, nullptr);
        s.ReleaseDC(dc);
    }
    // Nothing is left busy: the level locks again.
    CDirectDrawSurface::Clear(&s, CColor(0xFF000042));
    EXPECT_EQ(Picture(s, 0).substr(0, 2), "42");
}

TEST_F(CreatedSurfaceTest, ASecondDeviceContextIsRefusedUntilTheFirstIsReleased)
{
    // References held on what backs the surface: a refused context takes none.
    auto references = [](const CDirectDrawSurface& s) -> ULONG {
        IUnknown* backing = s.GetTexture() != nullptr ? static_cast<IUnknown*>(s.GetTexture()->GetTexture())
                                                      : s.GetSurface()->GetD3DSurface();
        // Release returns the count that remains, so the pair reads the count and leaves it as it
        // was.
        backing->AddRef();
        return backing->Release();
    };
    for (const DWORD flags : {0u, DWORD(Tarnwel::DrawableSystemMemory), DWORD(Tarnwel::DrawableTexture)}) {
        SCOPED_TRACE(flags);
        CDirectDrawSurface s;
        ASSERT_TRUE(s.Create(8, 8, PF_X8R8G8B8, flags));
        const ULONG held = references(s);
        HDC dc = s.GetDC();
        ASSERT_NE(dc, nullptr);
        // The refusal must be a null, not a throw, and must add no reference: after the one
        // release the count has to be back at held.
        EXPECT_EQ(s.GetDC(), nullptr);
        s.ReleaseDC(dc);
        EXPECT_EQ(references(s), held);
        dc = s.GetDC();
        EXPECT_NE(dc, nullptr);
        s.ReleaseDC(dc);
    }
}

TEST_F(CreatedSurfaceTest, AResetRecreatesWhatLivesInDeviceMemory)
{
    CDirectDrawSurface managed, target, video, system;
    managed.Create(4, 3, PF_X8R8G8B8, 0x41);
    target.Create(4, 3, PF_X8R8G8B8, 0x125);
    video.Create(4, 3, PF_X8R8G8B8, 0x0);
    system.Create(4, 3, PF_X8R8G8B8, 0x2);
    Number(managed);
    Number(video);
    Number(system);

    CDirect3DDevice& device = *CDisplay::GetDevice();
    // The order is fixed: release, reset, restore. Direct3D 9 refuses the reset while default-pool
    // resources exist; managed textures survive it, so that one keeps its pointer. The system
    // memory surface is let go too, although its pool does not demand it.
    device.ReleaseResources();
    EXPECT_NE(managed.GetTexture()->GetTexture(), nullptr);
    EXPECT_EQ(target.GetTexture()->GetTexture(), nullptr);
    EXPECT_EQ(video.GetSurface()->GetD3DSurface(), nullptr);
    EXPECT_EQ(system.GetSurface()->GetD3DSurface(), nullptr);
    device.Reset();
    device.RestoreResources();

    EXPECT_EQ(Picture(managed, 0xFFFFFFFF), Rows({"00 10 20 30", "01 11 21 31", "02 12 22 32"}));
    ASSERT_NE(target.GetTexture()->GetTexture(), nullptr);
    EXPECT_EQ(LevelDesc(target).Usage, DWORD(D3DUSAGE_RENDERTARGET));
    for (CDirectDrawSurface* s : {&video, &system}) {
        ASSERT_NE(s->GetSurface()->GetD3DSurface(), nullptr);
        // The surfaces made again hold the pixels they had.
        EXPECT_EQ(Picture(*s, 0xFFFFFFFF), Rows({"00 10 20 30", "01 11 21 31", "02 12 22 32"}));
        CDirectDrawSurface::Clear(s, CColor(0xFF000077));
        EXPECT_EQ(Picture(*s, 0), Rows({"77 77 77 77", "77 77 77 77", "77 77 77 77"}));
    }
    EXPECT_EQ(SurfaceDesc(system).Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(SurfaceDesc(video).Pool, D3DPOOL_DEFAULT);
}

TEST_F(CreatedSurfaceTest, ACreatedSurfaceThatAttachesTheBackBufferLeavesItToTheDevice)
{
    CDirect3DSurface* backBuffer = CDisplay::GetRenderTarget(0);
    ASSERT_NE(backBuffer, nullptr);
    {
        CDirectDrawSurface s;
        // Create gives the surface a backing of its own, and Attach then puts the back buffer in
        // its place. Destruction at the end of the scope must not release the attached one.
        s.Create(4, 4, PF_X8R8G8B8, 0x2);
        s.Attach(backBuffer);
        EXPECT_EQ(s.width, CDisplay::GetMode().width);
    }
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(backBuffer->GetD3DSurface()->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, CDisplay::GetMode().width);
}

TEST_F(CreatedSurfaceTest, ClearScreenClearsTheTargetAndTheDepthBuffer)
{
    // A lockable depth format for the while of the test, so that its clear can be read back.
    const CDisplayMode original = CDisplay::GetMode();
    CDisplayMode mode = original;
    mode.depthFormat = PF_D16;
    CDisplay::Reset(mode);
    // Green and depth 0 are put in first, so that neither result below can be left over from
    // before ClearScreen.
    CDisplay::Clear(0x3, CColor(0xFF00FF00), 0.0f, 0);
    ClearScreen(CColor(0xFF123456));
    CDirect3DSurface& target = *CDisplay::GetRenderTarget(0);
    CDirect3DSurface& depth = *CDisplay::GetDepthSurface();
    for (CDirect3DSurface* s : {&target, &depth}) {
        s->flags |= Tarnwel::SurfaceLockRead;
        s->VirtualLock(0);
    }
    EXPECT_EQ(Get(target, 31, 23) & 0xFFFFFF, 0x123456u);
    WORD z = 0;
    // D16 takes two bytes a pixel, and pitch counts pixels here as well. The farthest depth, 1.0,
    // is stored as 0xFFFF, which the earlier 0 cannot give.
    std::memcpy(&z, static_cast<const BYTE*>(depth.bits) + (23 * depth.pitch + 31) * 2, 2);
    EXPECT_EQ(z, 0xFFFF);
    for (CDirect3DSurface* s : {&target, &depth}) {
        s->flags &= Tarnwel::SurfaceUnlockMask;
        s->VirtualUnlock();
    }
    // Later tests share this display, so the first mode comes back, after both locks have been
    // released.
    CDisplay::Reset(original);
}
