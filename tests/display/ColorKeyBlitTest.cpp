#include "display/surface/PixelConvert.h"

#include "MemorySurface.h"

#include <gtest/gtest.h>

namespace {

// Source pixel (x, y): black on the diagonal, elsewhere a colour made of its place.
DWORD SourcePixel(DWORD x, DWORD y) { return x == y ? 0 : 0x0800 * (y + 1) + x + 1; }

} // namespace

TEST(BlitColorKeyed, CopiesAroundTheKeyWithinEachSurface)
{
    struct Case {
        CClipRect to;
        CClipRect from;
        LONG dx, dy;        // destination of the source rectangle's clipped corner
        LONG sx, sy;        // that corner in the source
        LONG width, height; // pixels copied
    };
    const Case cases[] = {
        {CClipRect(0, 0, 5, 5), CClipRect(0, 0, 5, 5), 0, 0, 0, 0, 6, 6},
        {CClipRect(2, 1, 4, 3), CClipRect(0, 0, 5, 5), 2, 1, 0, 0, 3, 3},
        // Hanging off the destination's top left: the hidden part of the source is not shown.
        {CClipRect(-3, -2, 2, 2), CClipRect(1, 1, 5, 5), 0, 0, 4, 3, 2, 3},
        {CClipRect(-1, 0, 4, 5), CClipRect(0, 0, 5, 5), 0, 0, 1, 0, 5, 6},
        // Hanging off the source's top left: the destination moves with it.
        {CClipRect(0, 0, 5, 5), CClipRect(-2, -1, 3, 4), 2, 1, 0, 0, 4, 5},
        {CClipRect(4, 4, 20, 20), CClipRect(0, 0, 5, 5), 4, 4, 0, 0, 4, 4},   // cut at the destination's far edges
        {CClipRect(4, 4, 20, 20), CClipRect(-9, -9, 5, 5), 0, 0, 0, 0, 0, 0}, // the visible parts never pair
        {CClipRect(8, 0, 12, 5), CClipRect(0, 0, 5, 5), 0, 0, 0, 0, 0, 0},    // wholly outside
        {CClipRect(0, 0, 5, 5), CClipRect(0, -6, 5, -1), 0, 0, 0, 0, 0, 0},
    };
    for (DWORD format : {DWORD(PF_R5G6B5), DWORD(PF_X8R8G8B8)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(PixelFormatTable[format].name) + " " + std::to_string(c.to.left) + "," +
                         std::to_string(c.to.top));
            MemorySurface source(format, 6, 6, 9);
            for (DWORD y = 0; y < 6; ++y)
                for (DWORD x = 0; x < 6; ++x)
                    source.Put(x, y, SourcePixel(x, y));
            MemorySurface destination(format, 8, 8, 11);
            destination.Fill(0x1234);
            BlitColorKeyed(&destination, c.to, &source, c.from, 0xFF000000); // black; alpha not used
            for (LONG y = 0; y < 8; ++y) {
                for (LONG x = 0; x < 8; ++x) {
                    const bool inside = x >= c.dx && x < c.dx + c.width && y >= c.dy && y < c.dy + c.height;
                    const DWORD s = inside ? SourcePixel(DWORD(x - c.dx + c.sx), DWORD(y - c.dy + c.sy)) : 0;
                    ASSERT_EQ(destination.Get(DWORD(x), DWORD(y)), inside && s != 0 ? s : 0x1234u) << x << "," << y;
                }
            }
            EXPECT_TRUE(destination.PaddingIntact());
            EXPECT_EQ(destination.flags | source.flags, 0u);
        }
    }
}

TEST(BlitColorKeyed, OnlyBetweenOneFormatOf16Or32Bits)
{
    struct Case {
        DWORD to, from;
    };
    const Case cases[] = {{PF_R5G6B5, PF_A8R8G8B8},
                          {PF_X8R8G8B8, PF_A8R8G8B8},
                          {PF_R8G8B8, PF_R8G8B8},
                          {PF_L16, PF_L16},
                          {PF_R3G3B2, PF_R3G3B2}};
    for (const Case& c : cases) {
        MemorySurface source(c.from, 4, 4);
        source.Fill(0x00FFFFFF);
        MemorySurface destination(c.to, 4, 4);
        BlitColorKeyed(&destination, CClipRect(0, 0, 3, 3), &source, CClipRect(0, 0, 3, 3), 0);
        EXPECT_EQ(destination.Get(1, 1), destination.Untouched());
    }
}
