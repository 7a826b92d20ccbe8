/*
 * Draws small pictures into memory surfaces and reads the pixels back, comparing them with
 * hand-written rows, computed colours or a second picture built from simpler calls. The flat
 * drawing cases come first: pixels, fills, text, lines and outlines. The 3D cases then project
 * points through a camera onto a 32 x 32 surface and reuse the same readback. Pixels that were not
 * drawn keep the surface's untouched value, which is how stray writes are noticed. The font set by
 * SurfaceSetFont is shared between tests, so a test that replaces it must put the built-in one
 * back.
 */
#include "display/text/BuiltInFont.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/SurfaceDraw.h"
#include "display/surface/SurfaceDraw3D.h"
#include "MemorySurface.h"
#include "display/PixelPicture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

// A surface locked for the routines that need their caller to lock.
struct Locked : MemorySurface {
    // The pitch counts pixels, not bytes. A value above the width leaves spare pixels at the end
    // of each row, which PaddingIntact can then check for overruns.
    Locked(DWORD format, DWORD width, DWORD height, LONG rowPitch = 0) : MemorySurface(format, width, height, rowPitch)
    {
        // The write flag marks the surface as locked and VirtualLock(0) makes level 0 reachable.
        // Both are done by hand because the pixel, line and text routines are called here without
        // any lock of their own.
        flags |= Tarnwel::SurfaceLockWrite;
        VirtualLock(0);
    }
};

// The surface as rows of '#' (written) and '.' (untouched).
std::string Picture(const MemorySurface& s)
{
    // Each row takes width + 1 characters because of the newline, so pixel (x, y) sits at index y
    // * (width + 1) + x. A drawn pixel whose value equals the untouched value would show as '.'.
    std::string out;
    for (DWORD y = 0; y < s.height; ++y) {
        for (DWORD x = 0; x < s.width; ++x)
            out += s.Get(x, y) == s.Untouched() ? '.' : '#';
        out += '\n';
    }
    return out;
}

const CColor red(0xFFFF0000);

} // namespace

// Writes one pixel per format and expects exactly that pixel to change, or none where the format
// is listed as not drawn. The width of 4 with a pitch of 6 leaves two padding pixels per row.
TEST(SurfaceDraw, PixelsOfEveryDrawnSize)
{
    struct Case {
        DWORD format;
        bool drawn;
    };
    const Case cases[] = {{PF_L8, true},   {PF_R5G6B5, true}, {PF_R8G8B8, true}, {PF_X8R8G8B8, true}, {PF_P8, true},
                          {PF_A8P8, true}, {PF_P4, false},    {PF_DXT1, false},  {PF_A8R8G8B8, true}};
    for (const Case& c : cases) {
        Locked s(c.format, 4, 3, 6);
        const CColor color(0xFF123456);
        SurfacePutPixel(s, {1, 2}, color);
        SurfacePutPixel(s, {3, 0}, CClipRect(0, 1, 2, 2), color); // outside the clip
        SurfacePutPixel(s, {4, 0}, color);                        // outside the surface
        SurfacePutPixel(s, {-1, 0}, color);
        // With no whole bytes per pixel there is nothing to read back, so such a case only shows
        // that the calls return.
        if (s.Bytes() == 0)
            continue;
        // Cuts the packed colour to the bytes a pixel really has: 2 bytes give (1 << 16) - 1 =
        // 0xFFFF. Four bytes need their own branch, since shifting a 32-bit value by 32 is
        // undefined.
        const DWORD mask = s.Bytes() == 4 ? 0xFFFFFFFF : (1u << (8 * s.Bytes())) - 1;
        EXPECT_EQ(s.Get(1, 2), c.drawn ? (PackColor(c.format, color) & mask) : s.Untouched()) << c.format;
        EXPECT_EQ(Picture(s), c.drawn ? Rows({"....", "....", ".#.."}) : Rows({"....", "....", "...."})) << c.format;
        EXPECT_TRUE(s.PaddingIntact()) << c.format;
    }
}

TEST(SurfaceDraw, TwentyFourBitPixelsKeepTheirByteOrder)
{
    Locked s(PF_R8G8B8, 2, 1);
    SurfacePutPixel(s, {1, 0}, CColor(0xFF102030));
    // Pixel 1 starts 3 bytes in. The colour 0x102030 is stored lowest byte first: blue 0x30, green
    // 0x20, red 0x10.
    const std::uint8_t* pixel = s.Memory() + 3;
    EXPECT_EQ(pixel[0], 0x30);
    EXPECT_EQ(pixel[1], 0x20);
    EXPECT_EQ(pixel[2], 0x10);
}

TEST(SurfaceDraw, FillRectIsCutToTheSurface)
{
    struct Case {
        CClipRect rect;
        std::string expected;
    };
    // Right and bottom are inclusive, so (1, 1, 2, 2) covers 2 x 2 pixels and (-3, -2, 1, 0)
    // leaves columns 0 and 1 of row 0. The last two draw nothing: one starts past the right edge,
    // the other has its right side left of its left side.
    const Case cases[] = {
        {CClipRect(1, 1, 2, 2), Rows({"....", ".##.", ".##.", "...."})},
        {CClipRect(-3, -2, 1, 0), Rows({"##..", "....", "....", "...."})},
        {CClipRect(2, 2, 9, 40), Rows({"....", "....", "..##", "..##"})},
        {CClipRect(-5, -5, 50, 50), Rows({"####", "####", "####", "####"})},
        {CClipRect(5, 0, 9, 3), Rows({"....", "....", "....", "...."})},
        {CClipRect(2, 2, 1, 3), Rows({"....", "....", "....", "...."})},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        // A plain MemorySurface, not a Locked one, so the fill has to take and release the lock
        // itself and leave the flags at 0.
        MemorySurface s(PF_R5G6B5, 4, 4, 5, &log, "s");
        SurfaceFillRect(s, c.rect, red);
        EXPECT_EQ(Picture(s), c.expected) << c.rect.left << "," << c.rect.top;
        EXPECT_TRUE(s.PaddingIntact());
        EXPECT_EQ(s.flags, 0u);
        const bool drawn = c.expected.find('#') != std::string::npos;
        const std::vector<std::string> locked = {"lock s 0 2", "unlock s 0"};
        // A fill with nothing left after cutting must not touch the lock at all, so its log stays
        // empty.
        EXPECT_EQ(log, drawn ? locked : std::vector<std::string>());
    }
}

// On a surface that its caller has already locked, fill and clear must neither lock again nor
// unlock. Otherwise the caller would lose its lock halfway through its own work.
TEST(SurfaceDraw, FillAndClearFollowTheLockProtocol)
{
    std::vector<std::string> log;
    MemorySurface s(PF_X8R8G8B8, 3, 2, 0, &log, "s");
    s.flags = Tarnwel::SurfaceLockRead;
    s.VirtualLock(0);
    // Drops the entry of the lock taken just above, so that whatever appears later comes from the
    // drawing calls.
    log.clear();
    SurfaceFillRect(s, CClipRect(0, 0, 2, 1), red);
    SurfaceClear(s, CColor(0));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(s.flags, Tarnwel::SurfaceLockRead);
    // The inclusive rectangle (0, 0, 2, 1) spans the whole 3 x 2 surface, so this last pixel was
    // red before the clear set it to 0.
    EXPECT_EQ(s.Get(2, 1), 0u);
}

TEST(SurfaceDraw, ClearWholeSurfaces)
{
    struct Case {
        DWORD format;
        LONG pitch;
        DWORD color;
    };
    // Mixes tight rows (pitch 0) with rows wider than the 5 pixels drawn, and zero with non-zero
    // colours. With a pitch of 7 or 9 the clear has to go row by row to leave the padding as it
    // was.
    const Case cases[] = {{PF_X8R8G8B8, 0, 0}, {PF_R5G6B5, 7, 0}, {PF_R8G8B8, 0, 0xFF00FF00}, {PF_L8, 9, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        MemorySurface s(c.format, 5, 3, c.pitch);
        SurfaceClear(s, CColor(c.color));
        const DWORD expected =
            PackColor(c.format, c.color) & (s.Bytes() == 4 ? 0xFFFFFFFF : (1u << (8 * s.Bytes())) - 1);
        for (DWORD y = 0; y < 3; ++y)
            for (DWORD x = 0; x < 5; ++x)
                EXPECT_EQ(s.Get(x, y), expected) << c.format << " " << x << "," << y;
        EXPECT_TRUE(s.PaddingIntact()) << c.format;
        // The clear took its own lock, so the pixel pointer must be gone again afterwards.
        EXPECT_EQ(s.bits, nullptr);
    }
}

TEST(SurfaceDraw, TextCellsAndGlyphColumns)
{
    Locked s(PF_L8, 24, 16);
    SurfaceDrawText(s, {0, 0}, "A", CColor(0xFFFFFFFF));
    // Starting at 99 and 0 lets the first drawn pixel replace both limits.
    DWORD leftmost = 99, rightmost = 0;
    for (DWORD y = 0; y < 16; ++y)
        for (DWORD x = 0; x < 24; ++x)
            if (s.Get(x, y) != s.Untouched()) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    EXPECT_GE(leftmost, 3u);
    EXPECT_LE(rightmost, 10u);

    // The solid block fills columns 3 to 10 of its cell over rows 0 to 13; the next cell starts
    // 10 pixels on.
    Locked block(PF_X8R8G8B8, 24, 16);
    // Code 0xDB is 219, the solid block. Two in a row show both the width of a glyph and the step
    // to the next cell.
    SurfaceDrawText(block, {0, 0}, "\xDB\xDB", red);
    for (DWORD y = 0; y < 16; ++y)
        for (DWORD x = 0; x < 24; ++x) {
            const bool inCell = (x >= 3 && x <= 10) || (x >= 13 && x <= 20);
            EXPECT_EQ(block.Get(x, y) != block.Untouched(), inCell && y < 14) << x << "," << y;
        }
}

// Checks that a byte is used directly as the glyph number, with no control characters and no sign
// trouble, by drawing from a font whose glyphs can be told apart by row and by bits.
TEST(SurfaceDraw, TextDrawsEveryByteAsItsGlyph)
{
    // A font of our own where glyph c has only row c % 16 set, with bit pattern c.
    std::array<BYTE, 4096> glyphs{};
    // A glyph takes 16 bytes, one per row. Glyph 200 has only row 200 % 16 = 8 set, at byte 200 *
    // 16 + 8 = 3208, and its bits 7, 6 and 3 come out in columns 1, 2 and 5.
    for (int c = 0; c < 256; ++c)
        glyphs[std::size_t(c) * 16 + c % 16] = BYTE(c);
    SurfaceSetFont(glyphs, 8, 16);
    struct Case {
        unsigned char code;
    };
    // 10 and 13 are line feed and carriage return and must still be drawn as glyphs. Codes from
    // 200 up turn negative where char is signed, so an index taken from the plain char would be
    // wrong.
    const Case cases[] = {{1}, {10}, {13}, {200}, {219}, {255}};
    for (const Case& c : cases) {
        Locked s(PF_L8, 10, 16);
        const char text[] = {char(c.code), 0};
        SurfaceDrawText(s, {0, 0}, text, red);
        for (DWORD y = 0; y < 16; ++y)
            for (DWORD x = 0; x < 10; ++x) {
                // Bit j lands at column 8 - j.
                const bool set = y == c.code % 16u && x >= 1 && x <= 8 && (c.code >> (8 - x) & 1) != 0;
                // The range test on x runs before the shift: x is unsigned, so 8 - x would wrap
                // round for column 9.
                EXPECT_EQ(s.Get(x, y) != s.Untouched(), set) << int(c.code) << " " << x << "," << y;
            }
    }
    // Puts back the font and the 10 x 16 cell that the other text tests count on.
    SurfaceSetFont(BuiltInFont, 10, 16);
}

// Draws the same text with and without a clip. Inside the clip the two must agree pixel for pixel,
// and outside it nothing may change, so glyphs are cut rather than dropped whole.
TEST(SurfaceDraw, TextIsCutPixelByPixel)
{
    Locked whole(PF_L8, 40, 16);
    SurfaceDrawText(whole, {-4, -3}, "\xDB\xDB\xDB\xDB", red);
    Locked cut(PF_L8, 40, 16);
    // The text starts at x = -4, so its blocks cover columns -1 to 6, 9 to 16 and so on. The left
    // side of this clip, at 5, cuts through the first block and keeps only its columns 5 and 6.
    const CClipRect clip(5, 2, 17, 9);
    SurfaceDrawText(cut, {-4, -3}, "\xDB\xDB\xDB\xDB", clip, red);
    for (DWORD y = 0; y < 16; ++y)
        for (DWORD x = 0; x < 40; ++x) {
            const bool inClip =
                LONG(x) >= clip.left && LONG(x) <= clip.right && LONG(y) >= clip.top && LONG(y) <= clip.bottom;
            EXPECT_EQ(cut.Get(x, y), inClip ? whole.Get(x, y) : cut.Untouched()) << x << "," << y;
        }
    EXPECT_TRUE(cut.PaddingIntact());
}

TEST(SurfaceDraw, BuiltInFontRepertoire)
{
    // Views the 16 row bytes of glyph c in place. The code is widened before the multiplication so
    // that the index is formed in size_t.
    auto rows = [](int c) { return std::span<const BYTE>(&BuiltInFont[std::size_t(c) * 16], 16); };
    auto blank = [&](int c) {
        for (BYTE b : rows(c))
            if (b != 0)
                return false;
        return true;
    };
    EXPECT_TRUE(blank(0));
    EXPECT_TRUE(blank(32));
    EXPECT_TRUE(blank(255));
    for (int c : {1, 33, 65, 97, 126, 128, 176, 179, 196, 219, 224})
        EXPECT_FALSE(blank(c)) << c;
    // Rows 14 and 15 stay empty in each glyph, which is why the solid block above ends at row 13.
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(rows(c)[14], 0) << c;
        EXPECT_EQ(rows(c)[15], 0) << c;
    }
    for (int r = 0; r < 14; ++r)
        EXPECT_EQ(rows(219)[r], 0xFF);
    // The vertical and horizontal box lines cross the whole cell.
    for (int r = 0; r < 14; ++r)
        EXPECT_NE(rows(179)[r], 0) << r;
    // Exactly one full row means the horizontal box line is one pixel thick.
    EXPECT_EQ(std::count(rows(196).begin(), rows(196).end(), 0xFF), 1);
}

TEST(SurfaceDraw, ClipLineCases)
{
    struct Case {
        LONG x0, y0, x1, y1;
        bool visible;
        LONG ex0, ey0, ex1, ey1;
    };
    // The bounds are inclusive, so clipped ends land on 0 or 9. For example (-3, 12) to (12, -3)
    // follows x + y = 9 and enters at (0, 9) and leaves at (9, 0).
    const CClipRect clip(0, 0, 9, 9);
    const Case cases[] = {
        {2, 3, 7, 8, true, 2, 3, 7, 8},      {-10, 5, 20, 5, true, 0, 5, 9, 5},
        {-5, 1, -1, 8, false, -5, 1, -1, 8}, {3, -4, 3, 14, true, 3, 0, 3, 9},
        {-5, -5, 14, 14, true, 0, 0, 9, 9},  {5, 5, 20, 5, true, 5, 5, 9, 5},
        {-3, 12, 12, -3, true, 0, 9, 9, 0},  {-1, 12, 12, 20, false, -1, 12, 12, 20},
    };
    for (const Case& c : cases) {
        // ClipLine changes its four coordinates in place, so it works on copies and the case keeps
        // the original ends for the failure message.
        LONG x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        EXPECT_EQ(ClipLine(clip, x0, y0, x1, y1), c.visible) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        // The ends are only compared for a visible line; for a rejected one just the return value
        // counts.
        if (c.visible) {
            EXPECT_EQ((std::vector<LONG>{x0, y0, x1, y1}), (std::vector<LONG>{c.ex0, c.ey0, c.ex1, c.ey1}));
        }
    }
}

TEST(SurfaceDraw, LinesAgainstHandMadePixels)
{
    struct Case {
        POINT p0, p1;
        std::string expected;
    };
    // Positions are rounded to the nearest pixel along the longer direction. From (0, 0) to (5, 3)
    // y grows by 0.6 per column: 0, 0.6, 1.2, 1.8, 2.4, 3 give rows 0, 1, 1, 2, 2, 3. Swapping the
    // ends must give the same picture.
    const Case cases[] = {
        {{-10, 2}, {20, 2}, Rows({"......", "......", "######", "......"})},
        {{-3, 0}, {-1, 3}, Rows({"......", "......", "......", "......"})},
        {{2, 2}, {2, 2}, Rows({"......", "......", "..#...", "......"})},
        {{0, 0}, {5, 3}, Rows({"#.....", ".##...", "...##.", ".....#"})},
        {{5, 3}, {0, 0}, Rows({"#.....", ".##...", "...##.", ".....#"})},
        {{1, 3}, {2, 0}, Rows({"..#...", "..#...", ".#....", ".#...."})},
        {{4, -2}, {4, 9}, Rows({"....#.", "....#.", "....#.", "....#."})},
    };
    for (const Case& c : cases) {
        Locked s(PF_R5G6B5, 6, 4, 8);
        SurfaceDrawLine(s, c.p0, c.p1, red);
        EXPECT_EQ(Picture(s), c.expected) << c.p0.x << "," << c.p0.y << " " << c.p1.x << "," << c.p1.y;
        EXPECT_TRUE(s.PaddingIntact());
    }
}

// With 9 rows against 3 columns the line has to step by row. Stepping by column would draw only 4
// pixels and leave gaps.
TEST(SurfaceDraw, SteepLineHasOnePixelPerRow)
{
    Locked s(PF_L8, 4, 10);
    SurfaceDrawLine(s, {0, 0}, {3, 9}, red);
    for (DWORD y = 0; y < 10; ++y) {
        int count = 0;
        for (DWORD x = 0; x < 4; ++x)
            count += s.Get(x, y) != s.Untouched();
        EXPECT_EQ(count, 1) << y;
    }
    EXPECT_NE(s.Get(0, 0), s.Untouched());
    EXPECT_NE(s.Get(3, 9), s.Untouched());
}

TEST(SurfaceDraw, NoLinePixelLeavesTheClip)
{
    // Ends all around a small clip rectangle, where the rounding of the clip may leave an end
    // one step outside.
    const CClipRect clip(3, 2, 13, 10);
    Locked s(PF_L8, 17, 13);
    // A fixed seed repeats the same lines on each run with the same C library, so a failure can be
    // reproduced.
    std::srand(7);
    for (int i = 0; i < 3000; ++i) {
        // x runs from -22 to 38 and y from -20 to 32, so ends fall inside the clip and well beyond
        // each of its sides.
        const POINT a{std::rand() % 61 - 22, std::rand() % 53 - 20};
        const POINT b{std::rand() % 61 - 22, std::rand() % 53 - 20};
        SurfaceDrawLine(s, a, b, clip, red);
    }
    for (DWORD y = 0; y < s.height; ++y)
        for (DWORD x = 0; x < s.width; ++x)
            if (LONG(x) < clip.left || LONG(x) > clip.right || LONG(y) < clip.top || LONG(y) > clip.bottom) {
                // ASSERT ends the test at the first stray pixel instead of reporting a long run of
                // them.
                ASSERT_EQ(s.Get(x, y), s.Untouched()) << x << "," << y;
            }
    // A clip that reaches past the surface is held to it.
    Locked small(PF_L8, 5, 5, 7);
    SurfaceDrawLine(small, {-20, -20}, {30, 30}, CClipRect(-10, -10, 40, 40), red);
    EXPECT_EQ(Picture(small), Rows({"#....", ".#...", "..#..", "...#.", "....#"}));
    EXPECT_TRUE(small.PaddingIntact());
}

TEST(SurfaceDraw, RectangleOutlines)
{
    struct Case {
        CClipRect outline;
        CClipRect clip;
        std::string expected;
    };
    // A side that falls outside the clip is left out, not moved to the clip's edge. In the second
    // case the left side at -1 and the bottom at 8 vanish, leaving row 1 up to column 3 and column
    // 3 below it.
    const Case cases[] = {
        {CClipRect(1, 1, 4, 3), CClipRect(0, 0, 5, 4), Rows({"......", ".####.", ".#..#.", ".####.", "......"})},
        {CClipRect(-1, 1, 3, 8), CClipRect(0, 0, 5, 4), Rows({"......", "####..", "...#..", "...#..", "...#.."})},
        {CClipRect(1, 1, 4, 3), CClipRect(0, 0, 2, 4), Rows({"......", ".##...", ".#....", ".##...", "......"})},
    };
    for (const Case& c : cases) {
        Locked s(PF_X8R8G8B8, 6, 5);
        SurfaceDrawRect(s, c.outline, c.clip, red);
        EXPECT_EQ(Picture(s), c.expected);
    }
}

TEST(SurfaceDraw, Checkerboard)
{
    // With cells of 2 the colour follows the parity of x / 2 + y / 2: (2, 0) gives 1 and is black,
    // (2, 2) gives 2 and is white, (31, 0) gives 15 and is black.
    Locked s(PF_X8R8G8B8, 32, 32);
    SurfaceFillCheckerboard(s, 2);
    EXPECT_EQ(s.Get(0, 0), 0x00FFFFFFu & PackColor(PF_X8R8G8B8, 0xFFFFFFFF));
    EXPECT_EQ(s.Get(2, 0), PackColor(PF_X8R8G8B8, 0xFF000000));
    EXPECT_EQ(s.Get(1, 1), s.Get(0, 0));
    EXPECT_EQ(s.Get(2, 2), s.Get(0, 0));
    EXPECT_EQ(s.Get(31, 0), s.Get(2, 0));

    Locked part(PF_L8, 6, 4);
    // Only the size of this rectangle shows in the result: 3 x 2 pixels, drawn from the surface's
    // corner and not from (10, 10).
    SurfaceFillCheckerboard(part, CClipRect(10, 10, 12, 11), 1);
    EXPECT_EQ(Picture(part), Rows({"###...", "###...", "......", "......"}));
    EXPECT_EQ(part.Get(0, 0), 0xFFu);
    EXPECT_EQ(part.Get(1, 0), 0u);
}

// ---------------------------------------------------------------------------------------
// 3D overlays

namespace {

// A camera at the world origin looking along +z, with 16 pixels per unit at depth 1 and its
// screen centre at (16, 16) of a 32 x 32 surface.
struct Scene {
    CCamera camera;
    CTransform frame;
    Scene()
    {
        // The clip rectangle first: it recomputes the focal scales.
        camera.SetClipRect(0, 31, 31, 0);
        camera.SetFocal(16.0f, 16.0f);
        camera.SetScreenCenter(16.0f, 16.0f);
        // Puts the frame 10 in front of the camera, so a point (x, y, 0) in it lands at 16 + 1.6x,
        // 16 + 1.6y. Positive y goes down the screen.
        frame.SetPosition(CTransform::Root, C3DVector(0.0f, 0.0f, 10.0f));
    }
};

} // namespace

TEST(SurfaceDraw3D, PointsAndSegmentsThroughTheCamera)
{
    Scene scene;
    Locked s(PF_X8R8G8B8, 32, 32);
    // 5 units at depth 10 are 5 * 16 / 10 = 8 pixels, hence (24, 8).
    SurfaceDrawPoint3D(s, scene.camera, scene.frame, C3DVector(5.0f, -5.0f, 0.0f), red);
    EXPECT_NE(s.Get(24, 8), s.Untouched());
    SurfaceDrawLine3D(s, scene.camera, scene.frame, C3DVector(-5.0f, 5.0f, 0.0f), C3DVector(5.0f, 5.0f, 0.0f), red);
    for (DWORD x = 8; x <= 24; ++x)
        EXPECT_NE(s.Get(x, 24), s.Untouched()) << x;

    // One end nearer than the near plane drops the whole segment.
    Locked behind(PF_X8R8G8B8, 32, 32);
    // The second end has depth 10 - 9.5 = 0.5, in front of the camera but too near. In the next
    // call the first end has depth -2, so both ends are tried, and the text anchor lies at depth
    // -10.
    SurfaceDrawLine3D(behind, scene.camera, scene.frame, C3DVector(0.0f, 0.0f, 0.0f), C3DVector(1.0f, 0.0f, -9.5f),
                      red);
    SurfaceDrawLine3D(behind, scene.camera, scene.frame, C3DVector(1.0f, 0.0f, -12.0f), C3DVector(0.0f, 0.0f, 0.0f),
                      red);
    SurfaceDrawText3D(behind, scene.camera, scene.frame, C3DVector(0.0f, 0.0f, -20.0f), "A", red);
    EXPECT_EQ(Picture(behind), Picture(Locked(PF_X8R8G8B8, 32, 32)));
}

TEST(SurfaceDraw3D, FramesScaleRotateAndMove)
{
    Scene scene;
    CTransform turned;
    turned.SetPosition(CTransform::Root, C3DVector(0.0f, 0.0f, 20.0f));
    turned.SetScale(CTransform::Root, 2.0f);
    // A quarter turn about z: x goes to y.
    turned.SetRotation(CTransform::Root, CQuaternion(C3DVector(0.0f, 0.0f, 1.0f), 1.5707963f));
    Locked s(PF_L8, 32, 32);
    // Picture rows are 33 characters long, so index 24 * 33 + 16 is pixel (16, 24). As find
    // returns the first '#', nothing may be drawn before it.
    SurfaceDrawPoint3D(s, scene.camera, turned, C3DVector(5.0f, 0.0f, 0.0f), red);
    // (5, 0, 0) scaled to 10, turned to (0, 10, 0), moved to depth 20: 8 pixels below centre.
    EXPECT_EQ(Picture(s).find('#'), std::size_t(24 * 33 + 16));
}

TEST(SurfaceDraw3D, AxesNeedAllFourPointsInFront)
{
    Scene scene;
    Locked s(PF_X8R8G8B8, 32, 32);
    SurfaceDrawAxes3D(s, scene.camera, scene.frame, "");
    // Ten pixels from the centre are 6.25 units at depth 10, a place on the axis itself: red for x
    // here and green for y below. The mask drops the unused top byte.
    EXPECT_EQ(s.Get(26, 16), PackColor(PF_X8R8G8B8, 0xFFFF0000) & 0xFFFFFF);
    EXPECT_EQ(s.Get(16, 26), PackColor(PF_X8R8G8B8, 0xFF00FF00) & 0xFFFFFF);

    CTransform close;
    close.SetPosition(CTransform::Root, C3DVector(0.0f, 0.0f, 2.0f));
    // The half turn makes the z axis run back past the camera while the x and y tips stay at depth
    // 2. That single hidden point must suppress the other axes and the label too.
    close.SetRotation(CTransform::Root, CQuaternion(C3DVector(0.0f, 1.0f, 0.0f), 3.1415927f)); // z backwards
    Locked none(PF_X8R8G8B8, 32, 32);
    SurfaceDrawAxes3D(none, scene.camera, close, "X");
    EXPECT_EQ(Picture(none), Picture(Locked(PF_X8R8G8B8, 32, 32)));
}

TEST(SurfaceDraw3D, BoxesAndTrees)
{
    Scene scene;
    Locked box(PF_L8, 32, 32);
    SurfaceDrawBox3D(box, scene.camera, scene.frame, C3DVector(-5.0f, -5.0f, 0.0f), C3DVector(5.0f, 5.0f, 0.0f), red);
    Locked oriented(PF_L8, 32, 32);
    COrientedBox ob;
    ob.axes[0] = C3DVector(1.0f, 0.0f, 0.0f);
    ob.axes[1] = C3DVector(0.0f, 1.0f, 0.0f);
    ob.axes[2] = C3DVector(0.0f, 0.0f, 1.0f);
    // Half lengths of 5 along unit axes span -5 to 5, the same square as the box drawn above.
    ob.halfLengths[0] = ob.halfLengths[1] = 5.0f;
    SurfaceDrawOrientedBox3D(oriented, scene.camera, scene.frame, ob, red);
    const std::string picture = Picture(box);
    EXPECT_EQ(Picture(oriented), picture);
    // A flat box seen face on is the square from (8, 8) to (24, 24).
    for (DWORD i = 8; i <= 24; ++i) {
        EXPECT_NE(box.Get(i, 8), box.Untouched());
        EXPECT_NE(box.Get(8, i), box.Untouched());
        EXPECT_NE(box.Get(i, 24), box.Untouched());
    }
    // A point inside the square, clear of its edges: the box is an outline and is not filled.
    EXPECT_EQ(box.Get(16, 12), box.Untouched());

    struct Bounds {
        C3DVector min, max;
    };
    // A local type can only reach the tree routine through a template, so the member names used
    // here must match those the template reads.
    struct Node {
        Bounds box;
        const Node* first = nullptr;
        const Node* second = nullptr;
        std::vector<WORD> entries;
    };
    const Node leaf{{C3DVector(-5.0f, -5.0f, 0.0f), C3DVector(5.0f, 5.0f, 0.0f)}, nullptr, nullptr, {}};
    // Seen from the camera this box lies between depths -90 and -80.
    const Node far{{C3DVector(-50.0f, -50.0f, -100.0f), C3DVector(50.0f, 50.0f, -90.0f)}, nullptr, nullptr, {}};
    const Node root{{}, &leaf, &far, {}};
    Locked tree(PF_L8, 32, 32);
    // The colour passed is 0, yet the leaf's edges are expected in red, so they do not take it
    // from this argument.
    SurfaceDrawBoxTree3D(tree, scene.camera, scene.frame, &root, CColor(0));
    // The leaf's red edges and its count "0" in white; the other leaf lies behind the camera.
    EXPECT_EQ(tree.Get(8, 8), PackColor(PF_L8, 0xFFFF0000) & 0xFF);
    bool white = false;
    // The leaf's centre projects to (16, 16), where the text cell starts. Glyph columns 3 to 10
    // then fall on x 19 to 26 and rows 0 to 13 on y 16 to 29, which this window covers.
    for (DWORD y = 16; y < 30; ++y)
        for (DWORD x = 16; x < 27; ++x)
            white = white || tree.Get(x, y) == 0xFF;
    EXPECT_TRUE(white);

    // Through the place that holds the root: the same picture; an empty place draws nothing.
    const Node* held = &root;
    Locked throughHolder(PF_L8, 32, 32);
    SurfaceDrawBoxTree3D(throughHolder, scene.camera, scene.frame, &held, CColor(0));
    EXPECT_EQ(Picture(throughHolder), Picture(tree));
    Locked none(PF_L8, 32, 32);
    // The cast gives the null pointer a node type, without which the template could not deduce
    // one.
    SurfaceDrawBoxTree3D(none, scene.camera, scene.frame, static_cast<const Node* const*>(nullptr), CColor(0));
    EXPECT_EQ(Picture(none).find('#'), std::string::npos);
}

// Builds the expected picture from axes and single segments for each mode, then compares it pixel
// by pixel with the camera drawing. Comparing drawn pixels lets both sides share the same
// projection and rounding.
TEST(SurfaceDraw3D, AnotherCameraShowsItsAxesAndItsViewVolumeByMode)
{
    Scene scene;
    // The observed camera sits where the scene's frame does, 10 in front of the viewer, with
    // focal scales of 16, its screen centre at (16, 16), a clip of 0..31 and a far distance of 4.
    CCamera observed;
    // The expected axes carry the label "D", so the camera drawing has to take its label from this
    // name.
    observed.SetName("D");
    observed.GetTransform().SetPosition(CTransform::Root, C3DVector(0.0f, 0.0f, 10.0f));
    observed.SetFar(4.0f);
    observed.SetEyePoint(C3DVector(0.0f, 0.0f, -5.0f));
    using Corners = std::array<C3DVector, 4>;
    struct Case {
        unsigned mode;
        std::vector<std::pair<C3DVector, C3DVector>> lines; // in the observed camera's space
    };
    // Far corners: (corner - 16) / 16 x 4 in perspective, (corner - 16) / 16 in orthographic.
    const Corners perspective = {C3DVector(-4.0f, -4.0f, 4.0f), C3DVector(3.75f, -4.0f, 4.0f),
                                 C3DVector(3.75f, 3.75f, 4.0f), C3DVector(-4.0f, 3.75f, 4.0f)};
    const Corners orthographic = {C3DVector(-1.0f, -1.0f, 4.0f), C3DVector(0.9375f, -1.0f, 4.0f),
                                  C3DVector(0.9375f, 0.9375f, 4.0f), C3DVector(-1.0f, 0.9375f, 4.0f)};
    Corners orthographicNear = orthographic;
    for (C3DVector& corner : orthographicNear)
        corner.z = 0.0f;
    Corners plane = orthographicNear;
    // Joins corner i to (i + 1) % 4, so the last edge runs from corner 3 back to corner 0.
    auto loop = [](const Corners& corners, std::vector<std::pair<C3DVector, C3DVector>>& lines) {
        for (int i = 0; i < 4; ++i)
            lines.emplace_back(corners[i], corners[(i + 1) % 4]);
    };
    // Perspective gives 8 lines, four far edges and four from the camera's origin. Orthographic
    // gives 12, two rectangles and the edges between them. The eye point mode gives 8, the
    // rectangle at z = 0 and four lines to the eye.
    std::vector<Case> cases(4);
    cases[0].mode = CCamera::ModePerspective;
    loop(perspective, cases[0].lines);
    for (const C3DVector& corner : perspective)
        cases[0].lines.emplace_back(C3DVector(), corner);
    cases[1].mode = CCamera::ModeOrthographic;
    loop(orthographic, cases[1].lines);
    loop(orthographicNear, cases[1].lines);
    for (int i = 0; i < 4; ++i)
        cases[1].lines.emplace_back(orthographicNear[i], orthographic[i]);
    cases[2].mode = CCamera::ModeEyePointFar;
    loop(plane, cases[2].lines);
    for (const C3DVector& corner : plane)
        cases[2].lines.emplace_back(corner, C3DVector(0.0f, 0.0f, -5.0f));
    cases[3].mode = 0; // the axes only
    Locked axesOnly(PF_X8R8G8B8, 32, 32);
    SurfaceDrawAxes3D(axesOnly, scene.camera, observed.GetTransform(), "D");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The view settings are applied again after each change of mode, with the clip rectangle
        // before the focal scales because it recomputes them.
        observed.SetMode(c.mode);
        observed.SetClipRect(0, 31, 31, 0);
        observed.SetFocal(16.0f, 16.0f);
        observed.SetScreenCenter(16.0f, 16.0f);
        Locked drawn(PF_X8R8G8B8, 32, 32);
        SurfaceDrawCamera3D(drawn, scene.camera, observed, red);
        Locked expected(PF_X8R8G8B8, 32, 32);
        CTransform& frame = observed.GetTransform();
        // The axes go first and the red lines on top. Where they cross, the later colour stays, so
        // another order would give different pixels.
        SurfaceDrawAxes3D(expected, scene.camera, frame, "D");
        for (const auto& [from, to] : c.lines)
            SurfaceDrawLine3D2(expected, scene.camera, frame, from, frame, to, red);
        for (DWORD y = 0; y < 32; ++y)
            for (DWORD x = 0; x < 32; ++x)
                EXPECT_EQ(drawn.Get(x, y), expected.Get(x, y)) << x << "," << y;
        // The volume's lines are more than the axes.
        EXPECT_EQ(Picture(drawn) == Picture(axesOnly), c.mode == 0);
    }
}

TEST(SurfaceDraw3D, PolygonsCloseEveryFace)
{
    Scene scene;
    const std::vector<C3DVector> vertices = {
        {-5.0f, -5.0f, 0.0f}, {5.0f, -5.0f, 0.0f}, {5.0f, 5.0f, 0.0f}, {-5.0f, 5.0f, 0.0f}};
    // The face lists each corner once, so the edge from vertex 3 back to vertex 0 has to be added
    // by the routine.
    const std::vector<std::vector<DWORD>> faces = {{0, 1, 2, 3}};
    Locked s(PF_L8, 32, 32);
    SurfaceDrawPolygons3D(s, scene.camera, scene.frame, vertices, faces, red);
    Locked box(PF_L8, 32, 32);
    // A box with no depth draws its front and back over each other, which leaves just the square
    // that the polygon should show.
    SurfaceDrawBox3D(box, scene.camera, scene.frame, vertices[0], vertices[2], red);
    EXPECT_EQ(Picture(s), Picture(box));
}

TEST(SurfaceDraw3D, SphereAndPlane)
{
    Scene scene;
    Locked s(PF_X8R8G8B8, 32, 32);
    // Large enough that no sample lands on the centre pixel.
    SurfaceDrawSphere3D(s, scene.camera, scene.frame, C3DVector(), 12.0f, CColor(0xFF0000FF));
    EXPECT_EQ(s.Get(16, 16), 0x00FFFFFFu);
    int samples = 0;
    for (DWORD y = 0; y < 32; ++y)
        for (DWORD x = 0; x < 32; ++x)
            if (s.Get(x, y) == 0x000000FFu) {
                ++samples;
                // The sampled sines of b are never negative, so no sample is nearer than depth 10.
                // The widest offset is then 12 * 16 / 10 = 19.2 pixels, and 21 leaves room for
                // rounding.
                const float dx = float(x) - 16.0f, dy = float(y) - 16.0f;
                EXPECT_LE(dx * dx + dy * dy, 21.0f * 21.0f) << x << "," << y;
            }
    // Angles b of 100 to 160 repeat the rings of 80 to 20 half a turn on, so the 162 samples have
    // 90 distinct places. Some of those fall off the surface, hence a limit well below that.
    EXPECT_GT(samples, 40);

    // Point by point: the white centre, then the 18 x 9 samples every 20 degrees, each drawn as
    // a single point would be, and nothing else. A small sphere keeps every sample on the surface.
    struct Case {
        C3DVector centre;
        float radius;
    };
    for (const Case& c : {Case{C3DVector(), 12.0f}, Case{C3DVector(1.0f, -2.0f, 3.0f), 4.0f}}) {
        SCOPED_TRACE(c.radius);
        Locked sphere(PF_X8R8G8B8, 32, 32);
        SurfaceDrawSphere3D(sphere, scene.camera, scene.frame, c.centre, c.radius, CColor(0xFF0000FF));
        Locked points(PF_X8R8G8B8, 32, 32);
        // The centre is drawn before the samples, so a sample on the same pixel would cover it.
        SurfaceDrawPoint3D(points, scene.camera, scene.frame, c.centre, CColor(0xFFFFFFFF));
        const float degree = std::numbers::pi_v<float> / 180.0f;
        for (int a = 0; a <= 340; a += 20)
            for (int b = 0; b <= 160; b += 20) {
                const float ca = std::cos(float(a) * degree), sa = std::sin(float(a) * degree);
                const float cb = std::cos(float(b) * degree), sb = std::sin(float(b) * degree);
                SurfaceDrawPoint3D(points, scene.camera, scene.frame,
                                   c.centre + C3DVector(ca * cb, sa * cb, sb) * c.radius, CColor(0xFF0000FF));
            }
        for (DWORD y = 0; y < 32; ++y)
            for (DWORD x = 0; x < 32; ++x)
                EXPECT_EQ(sphere.Get(x, y), points.Get(x, y)) << x << "," << y;
    }

    Locked plane(PF_L8, 32, 32);
    // The arms reach 5 * 16 / 10 = 8 pixels from the centre, to (8, 16) and (16, 24). The pixel
    // (20, 20) lies between the arms and shows that the plane is not filled.
    SurfaceDrawPlane3D(plane, scene.camera, scene.frame, C3DVector(0.0f, 0.0f, -1.0f), C3DVector(), red);
    // The normal points at the camera: it runs out to depth -5 behind the near plane and is
    // dropped; the cross of u = (-1, 0, 0) and v = (0, 1, 0) times 5 remains.
    EXPECT_EQ(plane.Get(8, 16), 0xFFu & PackColor(PF_L8, red));
    EXPECT_EQ(plane.Get(16, 24), 0xFFu & PackColor(PF_L8, red));
    EXPECT_EQ(plane.Get(20, 20), plane.Untouched());
}
