/*
 * Exercises the device operations that change pixels without drawing triangles: clears, target
 * switches, locks, colour fills, stretched copies and GDI contexts. The tests typically apply an
 * operation, read single pixels on both sides of an expected edge, and then make calls that must
 * be refused with D3DERR_INVALIDCALL. Surfaces that can be locked are read through a lock; others
 * are copied out first or looked at in the device's own pixel storage. The back buffer is 8 by 8.
 * The tests release what they create or fetch themselves, as nothing here collects resources for
 * them.
 */
#include "D3D9TestDevice.h"

#include "platform/d3d9/SoftSurface.h"
#include "platform/gdi/Gdi.h"
#include "platform/raster/RasterPixels.h"

#include <string>
#include <tuple>

using D3D9Pixels = D3D9Fixture;

// The clears are layered, each in a new colour, so a pixel's colour tells which clear reached it
// last.
TEST_F(D3D9Pixels, ClearCoversTheViewportOrTheRectanglesWithinIt)
{
    IDirect3DSurface9* back = BackBuffer();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel32(back, 7, 7) & 0xFFFFFF, 0x102030u);

    // X, Y, width and height: this covers pixels 2 to 5 both ways, so (5,5) is the last one inside
    // and (6,6) the first outside.
    const D3DVIEWPORT9 viewport{2, 2, 4, 4, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel32(back, 1, 1) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(Pixel32(back, 2, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel32(back, 5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel32(back, 6, 6) & 0xFFFFFF, 0x102030u);

    // A rectangle reaching outside the viewport is cut to it.
    const D3DRECT rect{0, 0, 4, 4};
    // Right and bottom are exclusive, so the rectangle ends at pixel 3. Cut to the viewport it
    // leaves 2 to 3 both ways: (3,3) turns green and (4,4) stays red.
    ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel32(back, 1, 1) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(Pixel32(back, 3, 3) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Pixel32(back, 4, 4) & 0xFFFFFF, 0xFF0000u);
    back->Release();

    // Count and pointer have to agree: a count without rectangles is refused, and so are
    // rectangles with a count of 0.
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, &rect, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // Depth must lie between 0 and 1, and at least one plane must be named in the flags.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

// Under D3DRS_SCISSORTESTENABLE a clear keeps to the scissor rectangle too; a new render
// target sets the rectangle back to the whole target.
TEST_F(D3D9Pixels, ClearKeepsToTheScissorRectangleWhileTheTestIsOn)
{
    IDirect3DSurface9* back = BackBuffer();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
    // Left, top, right, bottom, the last two exclusive: pixels 1 to 3 of row 2 and nothing else.
    const RECT scissor{1, 2, 4, 3};
    ASSERT_EQ(device->SetScissorRect(&scissor), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel32(back, 1, 2) & 0xFFFFFF, 0xFF0000u) << "the test is off";
    // Repaints the background while the test is still off, so that what the next clear leaves
    // alone can be recognised.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);

    ASSERT_EQ(device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    // Takes a pixel just outside the left, right and bottom edges: (0,2), (4,2) and (1,3). (1,2)
    // and (3,2) are the two ends of the row inside.
    for (const auto& [x, y, inside] :
         {std::tuple{1, 2, true}, {3, 2, true}, {4, 2, false}, {1, 3, false}, {0, 2, false}})
        EXPECT_EQ(Pixel32(back, x, y) & 0xFFFFFF, inside ? 0x00FF00u : 0x102030u) << x << " " << y;

    // The back buffer is already the target, yet setting it again still resets the rectangle. The
    // scissor test stays on, so the clear reaches (7,7) only if that happened.
    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel32(back, 7, 7) & 0xFFFFFF, 0x0000FFu) << "the rectangle is the whole target again";
    back->Release();

    // Left 4 lies beyond right 2.
    const RECT inverted{4, 0, 2, 4};
    EXPECT_EQ(device->SetScissorRect(&inverted), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetScissorRect(nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3D9Pixels, DepthAndStencilClearOnlyTheirOwnBits)
{
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
              D3D_OK);
    // D24S8 cannot be locked; check its pixels through the device side's block.
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    // Fetched after the surface is bound, because State().depthStencil names whichever surface is
    // current. The reference stays usable after the surface is replaced, since the test holds on
    // to it until the end.
    const PixelStore& pixels = Soft().State().depthStencil->Pixels();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0x5A), D3D_OK);
    // Depth 1.0 fills the upper 24 bits with ones, and the stencil value lies in the low byte.
    EXPECT_EQ(pixels.ReadPixel(3, 3), 0xFFFFFF5Au);
    // The stencil argument is 0, but its flag is missing, so 0x5A must survive. The next clear
    // checks the reverse: its depth argument is not used.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    EXPECT_EQ(pixels.ReadPixel(3, 3), 0x0000005Au);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, 0x01), D3D_OK);
    EXPECT_EQ(pixels.ReadPixel(3, 3), 0x00000001u);

    D3DLOCKED_RECT locked{};
    EXPECT_EQ(depth->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);

    // Stencil clears need a format with stencil; depth clears need a depth surface.
    IDirect3DSurface9* noStencil = nullptr;
    // D16 has no stencil bits, so a stencil clear is refused although a depth surface is bound.
    ASSERT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, &noStencil, nullptr),
              D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(noStencil), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // With nothing bound the getter reports NOTFOUND, not INVALIDCALL.
    EXPECT_EQ(device->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
    noStencil->Release();
    // A count of 0 shows that the device gave up its own reference when the surface was replaced.
    EXPECT_EQ(depth->Release(), 0u);
}

TEST_F(D3D9Pixels, RenderTargetSwitching)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
        D3D_OK);
    IDirect3DSurface9* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    IDirect3DSurface9* back = BackBuffer();
    // Marks the back buffer with 1. The texture later gets 2, so a clear that went to the wrong
    // target would show in either of them.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000001, 1.0f, 0);

    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 4u); // a new target resets the viewport to the whole of it
    IDirect3DSurface9* current = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &current), D3D_OK);
    EXPECT_EQ(current, level);
    // GetRenderTarget hands out a new reference, which has to be given back.
    current->Release();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000002, 1.0f, 0), D3D_OK);
    // The texture's level cannot be locked (default pool); copy it out to look at it.
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    // The copy has the same size and format as the target and lies in system memory, as
    // GetRenderTargetData requires.
    ASSERT_EQ(device->GetRenderTargetData(level, copy), D3D_OK);
    EXPECT_EQ(Pixel32(copy, 3, 3) & 0xFFFFFF, 2u);

    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    // Still the 1 from before the switch: the clear in between went to the texture alone.
    EXPECT_EQ(Pixel32(back, 7, 7) & 0xFFFFFF, 1u);
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 8u);

    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr), D3D_OK);
    // Three refusals: a surface not made as a render target, no surface at all for target 0, and a
    // valid level for a second target.
    EXPECT_EQ(device->SetRenderTarget(0, plain), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderTarget(1, level), D3DERR_INVALIDCALL);
    plain->Release();
    copy->Release();
    back->Release();
    level->Release();
    texture->Release();
}

TEST_F(D3D9Pixels, LocksOfRectanglesAndTheirRefusals)
{
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(6, 4, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &surface, nullptr), D3D_OK);
    D3DLOCKED_RECT whole{};
    ASSERT_EQ(surface->LockRect(&whole, nullptr, 0), D3D_OK);
    // Six pixels of two bytes each.
    EXPECT_EQ(whole.Pitch, 12);
    EXPECT_EQ(surface->LockRect(&whole, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    // Unlocking needs an open lock, and the second lock that was refused did not add one.
    EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);

    const RECT rect{2, 1, 5, 3};
    D3DLOCKED_RECT part{};
    ASSERT_EQ(surface->LockRect(&part, &rect, D3DLOCK_DISCARD), D3D_OK);
    // The pointer of a partial lock is that of its top left pixel: one row of 12 bytes and two
    // pixels of 2 bytes, 16 bytes in. Comparing it with the earlier pointer also shows that the
    // storage stays in place between locks.
    EXPECT_EQ(static_cast<BYTE*>(part.pBits) - static_cast<BYTE*>(whole.pBits), 1 * 12 + 2 * 2);
    // The first pixel of the locked part is pixel (2,1) of the surface, which is where the value
    // is looked for after unlocking.
    static_cast<WORD*>(part.pBits)[0] = 0xF800;
    surface->UnlockRect();
    EXPECT_EQ(Pixel16(surface, 2, 1), 0xF800);

    // In order: beyond the width of 6, empty, and starting at a negative column.
    const RECT bad[] = {{0, 0, 7, 4}, {3, 0, 3, 4}, {-1, 0, 2, 2}};
    for (const RECT& r : bad)
        EXPECT_EQ(surface->LockRect(&part, &r, 0), D3DERR_INVALIDCALL) << r.left << "," << r.right;
    surface->Release();

    // Compressed levels lock on whole blocks only.
    IDirect3DTexture9* dxt = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt, nullptr), D3D_OK);
    const RECT block{4, 4, 8, 8};
    // Left edge 2 falls inside a 4 by 4 block.
    const RECT unaligned{2, 0, 8, 8};
    ASSERT_EQ(dxt->LockRect(0, &part, &block, 0), D3D_OK);
    // The pitch counts rows of blocks: eight pixels are two DXT1 blocks of 8 bytes each.
    EXPECT_EQ(part.Pitch, 16);
    dxt->UnlockRect(0);
    EXPECT_EQ(dxt->LockRect(0, &part, &unaligned, 0), D3DERR_INVALIDCALL);
    dxt->Release();

    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DFVF_XYZ, D3DPOOL_DEFAULT, &vb,
                                         nullptr),
              D3D_OK);
    void* data = nullptr;
    // Offset 0 and size 0 ask for the whole buffer.
    ASSERT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    vb->Unlock();
    // 60 + 8 = 68 runs past the 64 bytes. The refused lock leaves nothing open, so the Unlock that
    // follows fails too.
    EXPECT_EQ(vb->Lock(60, 8, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    vb->Release();
}

TEST_F(D3D9Pixels, ColorFillPacksTheColourIntoTheSurfaceFormat)
{
    struct Case {
        D3DFORMAT format;
        D3DCOLOR color;
        DWORD packed;
    };
    // The narrow formats keep the upper bits of each channel. 0x800000FF in A1R5G5B5 gives the
    // alpha bit 0x8000 and blue 0x1F, together 0x801F; 0x80FF8000 in A4R4G4B4 gives the digits 8,
    // F, 8 and 0.
    const Case cases[] = {
        {D3DFMT_R5G6B5, 0xFFFF0000, 0xF800},       {D3DFMT_R5G6B5, 0xFF00FF00, 0x07E0},
        {D3DFMT_A1R5G5B5, 0x800000FF, 0x801F},     {D3DFMT_A4R4G4B4, 0x80FF8000, 0x8F80},
        {D3DFMT_X8R8G8B8, 0x12345678, 0x00345678}, {D3DFMT_A8R8G8B8, 0x12345678, 0x12345678},
    };
    for (const Case& c : cases) {
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, c.format, D3DPOOL_DEFAULT, &surface, nullptr), D3D_OK);
        const RECT rect{1, 1, 3, 3};
        ASSERT_EQ(device->ColorFill(surface, &rect, c.color), D3D_OK);
        // Chooses the reader by pixel size: four bytes for the two 8-bit-per-channel formats, two
        // for the others.
        const bool wide = c.format == D3DFMT_X8R8G8B8 || c.format == D3DFMT_A8R8G8B8;
        const DWORD inside = wide ? Pixel32(surface, 2, 2) : Pixel16(surface, 2, 2);
        const DWORD outside = wide ? Pixel32(surface, 0, 0) : Pixel16(surface, 0, 0);
        // The top byte of X8R8G8B8 holds no colour, so it is left out for that format only.
        EXPECT_EQ(inside & (wide && c.format == D3DFMT_X8R8G8B8 ? 0xFFFFFFu : 0xFFFFFFFFu), c.packed) << c.format;
        EXPECT_EQ(outside, 0u);
        surface->Release();
    }
    IDirect3DSurface9* system = nullptr;
    // ColorFill refuses an offscreen surface in system memory; those filled above are in the
    // default pool.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &system, nullptr), D3D_OK);
    EXPECT_EQ(device->ColorFill(system, nullptr, 0), D3DERR_INVALIDCALL);
    system->Release();
}

TEST_F(D3D9Pixels, StretchRectCopiesAndScalesByNearestPixel)
{
    IDirect3DSurface9* source = nullptr;
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 2, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &source, nullptr), D3D_OK);
    // Created lockable (TRUE), so that its pixels can be read directly.
    ASSERT_EQ(device->CreateRenderTarget(8, 4, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &target, nullptr),
              D3D_OK);
    // Each source column gets its own number, 1 to 4, in the blue channel, so a target pixel tells
    // which column it came from.
    for (LONG x = 0; x < 4; ++x) {
        const RECT column{x, 0, x + 1, 2};
        device->ColorFill(source, &column, 0xFF000000 | static_cast<DWORD>(x + 1));
    }
    ASSERT_EQ(device->StretchRect(source, nullptr, target, nullptr, D3DTEXF_POINT), D3D_OK);
    // Doubled in size, target columns 2n and 2n + 1 both come from source column n: x = 5 reads
    // column 2, which holds 3.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Pixel32(target, x, 3) & 0xFF, static_cast<DWORD>(x / 2 + 1)) << x;

    // Same size: a plain copy of the rectangle, also into a plain surface.
    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 2, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr), D3D_OK);
    const RECT from{2, 0, 4, 2};
    const RECT to{0, 0, 2, 2};
    // Source columns 2 and 3, holding 3 and 4, arrive at columns 0 and 1. Column 2 lies outside
    // the target rectangle and stays 0.
    ASSERT_EQ(device->StretchRect(source, &from, plain, &to, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(Pixel32(plain, 0, 1) & 0xFF, 3u);
    EXPECT_EQ(Pixel32(plain, 1, 0) & 0xFF, 4u);
    EXPECT_EQ(Pixel32(plain, 2, 0) & 0xFF, 0u);

    IDirect3DSurface9* other = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 4, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &other, nullptr), D3D_OK);
    // Right edge 5 is one past the source's width of 4.
    const RECT outside{0, 0, 5, 2};
    struct Case {
        const char* what;
        IDirect3DSurface9* from;
        const RECT* fromRect;
        IDirect3DSurface9* to;
        D3DTEXTUREFILTERTYPE filter;
    };
    // The first entry fails because of the format of other, A4R4G4B4. The scaling entry goes from
    // 8 by 4 down to a plain surface of 4 by 2: a plain surface accepted a copy above only because
    // the sizes matched.
    const Case refused[] = {
        {"a format no adapter converts to", source, nullptr, other, D3DTEXF_POINT},
        {"same surface", source, nullptr, source, D3DTEXF_POINT},
        {"rectangle outside", source, &outside, target, D3DTEXF_POINT},
        {"plain surfaces do not scale", target, nullptr, plain, D3DTEXF_POINT},
        {"anisotropic filter", source, nullptr, target, D3DTEXF_ANISOTROPIC},
    };
    for (const Case& c : refused)
        EXPECT_EQ(device->StretchRect(c.from, c.fromRect, c.to, nullptr, c.filter), D3DERR_INVALIDCALL) << c.what;
    other->Release();
    plain->Release();
    target->Release();
    source->Release();
}

namespace {

// The colour a pixel of a colour-target format holds, as 0xAARRGGBB read back through a lock.
DWORD ReadBack(IDirect3DSurface9* surface, D3DFORMAT format, int x, int y)
{
    D3DLOCKED_RECT locked{};
    // A failed lock returns 0, which cannot pass for one of the expected colours, as those have an
    // alpha of 0xFF.
    if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
        return 0;
    const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch;
    // Decoded while the lock is held, since row points into the locked memory. The result is in
    // one common layout, so the caller can compare any format with the same constants.
    const DWORD colour = Raster::ReadColor(format, row + x * Raster::BytesPerPixel(format));
    surface->UnlockRect();
    return colour;
}

} // namespace

// Runs all 25 pairs of five formats, a format paired with itself included, through a plain copy, a
// doubling by point sampling and one by linear filtering.
TEST_F(D3D9Pixels, StretchRectConvertsBetweenEveryPairOfAdapterFormats)
{
    // A two-colour picture, 4 by 2: red on the left half, blue on the right; both colours are
    // exact in every format (channels at 0 or full).
    constexpr DWORD Left = 0xFFFF0000;
    constexpr DWORD Right = 0xFF0000FF;
    const D3DFORMAT formats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5};
    for (D3DFORMAT from : formats) {
        for (D3DFORMAT to : formats) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            IDirect3DSurface9* source = nullptr;
            IDirect3DSurface9* same = nullptr;
            IDirect3DSurface9* wide = nullptr;
            ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 2, from, D3DPOOL_DEFAULT, &source, nullptr), D3D_OK);
            ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 2, to, D3DPOOL_DEFAULT, &same, nullptr), D3D_OK);
            // Twice the source both ways, and lockable for ReadBack.
            ASSERT_EQ(device->CreateRenderTarget(8, 4, to, D3DMULTISAMPLE_NONE, 0, TRUE, &wide, nullptr), D3D_OK);
            const RECT left{0, 0, 2, 2};
            const RECT right{2, 0, 4, 2};
            ASSERT_EQ(device->ColorFill(source, &left, Left), D3D_OK);
            ASSERT_EQ(device->ColorFill(source, &right, Right), D3D_OK);

            // Sizes match, so no filter is needed and only the format changes.
            ASSERT_EQ(device->StretchRect(source, nullptr, same, nullptr, D3DTEXF_NONE), D3D_OK);
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(ReadBack(same, to, x, 1), x < 2 ? Left : Right) << x;

            // Doubled by point sampling: each source column twice.
            ASSERT_EQ(device->StretchRect(source, nullptr, wide, nullptr, D3DTEXF_POINT), D3D_OK);
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(ReadBack(wide, to, x, 3), x < 4 ? Left : Right) << x;

            // Doubled by linear filtering: the two middle columns blend a quarter and three
            // quarters of the other colour; the outer ones repeat the edge.
            ASSERT_EQ(device->StretchRect(source, nullptr, wide, nullptr, D3DTEXF_LINEAR), D3D_OK);
            // Column 0 samples left of the first source centre and column 7 right of the last, so
            // both take the edge colour unmixed.
            EXPECT_EQ(ReadBack(wide, to, 0, 0), Left);
            EXPECT_EQ(ReadBack(wide, to, 7, 3), Right);
            // Column 3 samples the source at 3.5 / 2 - 0.5 = 1.25, a quarter of the way from the
            // red column 1 to the blue column 2. Column 4 samples at 1.75 and mirrors it.
            const DWORD nearLeft = ReadBack(wide, to, 3, 2);
            const DWORD nearRight = ReadBack(wide, to, 4, 2);
            EXPECT_GT((nearLeft >> 16) & 0xFF, nearLeft & 0xFF);
            // A quarter of full blue is about 0x40. The bound is lower because five-bit channels
            // round: 7 of 31 still comes to about 0x39.
            EXPECT_GT(nearLeft & 0xFF, 0x30u);
            EXPECT_GT(nearRight & 0xFF, (nearRight >> 16) & 0xFF);
            EXPECT_GT((nearRight >> 16) & 0xFF, 0x30u);
            // Neither source colour has green, so the blend must not produce any.
            EXPECT_EQ(nearLeft & 0xFF00, 0u);
            wide->Release();
            same->Release();
            source->Release();
        }
    }
}

TEST_F(D3D9Pixels, DeviceContextsDrawIntoThirtyTwoAndSixteenBitSurfaces)
{
    // Each surface starts with the bits that hold no colour set where it has them: GDI leaves
    // them as they are.
    struct Case {
        D3DFORMAT format;
        DWORD before; // every pixel before the context
        DWORD red;    // a pixel filled in red
    };
    // Red is added to the bits that hold no colour: 0x8000 with the five red bits 0x7C00 makes
    // 0xFC00. For A8R8G8B8 the alpha stays 0, as GDI does not write it.
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, 0xAA000000, 0xAAFF0000},
        {D3DFMT_A8R8G8B8, 0x00000000, 0x00FF0000},
        {D3DFMT_R5G6B5, 0x0000, 0xF800},
        {D3DFMT_X1R5G5B5, 0x8000, 0xFC00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, c.format, D3DPOOL_SYSTEMMEM, &surface, nullptr), D3D_OK);
        const bool wide = c.format == D3DFMT_X8R8G8B8 || c.format == D3DFMT_A8R8G8B8;
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
        // Rows are found by the pitch, not by the width. For the two-byte formats only the low
        // half of before is copied, which comes first in memory on a little-endian machine.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * (wide ? 4 : 2), &c.before,
                            wide ? 4 : 2);
        surface->UnlockRect();
        // The 16-bit value is widened so that both branches yield a DWORD.
        auto pixel = [&](int x, int y) { return wide ? Pixel32(surface, x, y) : DWORD{Pixel16(surface, x, y)}; };

        HDC dc = nullptr;
        ASSERT_EQ(surface->GetDC(&dc), D3D_OK);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL); // busy while the context lives
        HDC second = nullptr;
        EXPECT_EQ(surface->GetDC(&second), D3DERR_INVALIDCALL);
        // A refused request leaves the caller's handle null.
        EXPECT_EQ(second, nullptr);
        // An opaque text output with no text fills its rectangle with the background colour.
        SetBkColor(dc, 0x000000FF);
        // Covers pixels 1 and 2 both ways, so (2,2) is filled and (0,0) is not. The background
        // colour set above is a COLORREF, which keeps red in the low byte: 0x000000FF is red, not
        // blue.
        const RECT area{1, 1, 3, 3};
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &area, "", 0, nullptr);
        // Refusing the wrong handle must not end the context, as the release with the right one
        // still has to succeed.
        EXPECT_EQ(surface->ReleaseDC(nullptr), D3DERR_INVALIDCALL);
        ASSERT_EQ(surface->ReleaseDC(dc), D3D_OK);
        EXPECT_EQ(pixel(2, 2), c.red);
        EXPECT_EQ(pixel(0, 0), c.before);
        // Released, the surface gives a context again.
        ASSERT_EQ(surface->GetDC(&dc), D3D_OK);
        EXPECT_EQ(surface->ReleaseDC(dc), D3D_OK);
        surface->Release();
    }

    // Surfaces of these formats can be created; it is only the request for a context that is
    // refused.
    for (const D3DFORMAT format : {D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8}) {
        SCOPED_TRACE(format);
        IDirect3DSurface9* refused = nullptr;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, format, D3DPOOL_SYSTEMMEM, &refused, nullptr), D3D_OK);
        HDC dc = nullptr;
        EXPECT_EQ(refused->GetDC(&dc), D3DERR_INVALIDCALL);
        refused->Release();
    }
}
