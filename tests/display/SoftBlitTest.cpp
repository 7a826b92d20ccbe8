#include "MemorySurface.h"
#include "display/surface/PixelFormat.h"
#include "PixelPicture.h"
#include "display/surface/SoftBlit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every pixel of the source holds its own coordinates, 16 x + y.
void Number(MemorySurface& s)
{
    for (DWORD y = 0; y < s.height; ++y)
        for (DWORD x = 0; x < s.width; ++x)
            s.Put(x, y, 16 * x + y);
}

std::string Picture(const MemorySurface& s)
{
    return HexPicture(s.width, s.height, s.Untouched(), [&](DWORD x, DWORD y) { return s.Get(x, y); });
}

} // namespace

TEST(SoftBlit, RectanglesPartlyOutside)
{
    struct Case {
        CClipRect destination;
        CClipRect source;
        std::string expected;
    };
    const Case cases[] = {
        // Same size, inside both.
        {CClipRect(1, 1, 2, 2), CClipRect(0, 0, 1, 1),
         Rows({".. .. .. ..", ".. 00 10 ..", ".. 01 11 ..", ".. .. .. .."})},
        // The destination hangs off the top left: the source loses the same rows and columns.
        {CClipRect(-1, -2, 1, 1), CClipRect(2, 1, 4, 4),
         Rows({"33 43 .. ..", "34 44 .. ..", ".. .. .. ..", ".. .. .. .."})},
        // The source hangs off its right and bottom edges: the destination shrinks to match.
        {CClipRect(0, 0, 2, 2), CClipRect(4, 3, 6, 5),
         Rows({"43 .. .. ..", "44 .. .. ..", ".. .. .. ..", ".. .. .. .."})},
        // The source hangs off its top left.
        {CClipRect(1, 1, 3, 3), CClipRect(-2, -1, 0, 1),
         Rows({".. .. .. ..", ".. .. .. ..", ".. .. .. 00", ".. .. .. 01"})},
        // Nothing of the source on its surface; nothing of the destination on its surface.
        {CClipRect(0, 0, 1, 1), CClipRect(7, 0, 8, 1),
         Rows({".. .. .. ..", ".. .. .. ..", ".. .. .. ..", ".. .. .. .."})},
        {CClipRect(4, 0, 5, 1), CClipRect(0, 0, 1, 1),
         Rows({".. .. .. ..", ".. .. .. ..", ".. .. .. ..", ".. .. .. .."})},
        // Scaled: each source column twice (step 32768), each row twice.
        {CClipRect(0, 0, 3, 3), CClipRect(1, 1, 2, 2),
         Rows({"11 11 21 21", "11 11 21 21", "12 12 22 22", "12 12 22 22"})},
        // Half size: every other pixel.
        {CClipRect(0, 0, 1, 1), CClipRect(0, 0, 3, 3),
         Rows({"00 20 .. ..", "02 22 .. ..", ".. .. .. ..", ".. .. .. .."})},
        // Scaled, the destination hanging off the left: the source columns keep their places.
        {CClipRect(-2, 0, 1, 1), CClipRect(0, 0, 1, 0),
         Rows({"10 10 .. ..", "10 10 .. ..", ".. .. .. ..", ".. .. .. .."})},
        // Scaled, a source beyond its surface is read at its nearest edge pixel, never outside.
        {CClipRect(0, 0, 3, 0), CClipRect(3, 4, 6, 5),
         Rows({"34 44 44 44", ".. .. .. ..", ".. .. .. ..", ".. .. .. .."})},
        {CClipRect(0, 0, 1, 1), CClipRect(-9, -9, -8, -7),
         Rows({"00 00 .. ..", "00 00 .. ..", ".. .. .. ..", ".. .. .. .."})},
    };
    for (DWORD format : {PF_L8, PF_R5G6B5, PF_R8G8B8, PF_A8R8G8B8}) {
        for (const Case& c : cases) {
            MemorySurface source(format, 5, 5, 7);
            Number(source);
            MemorySurface destination(format, 4, 4, 6);
            CSoftBlit(&destination, c.destination, &source, c.source, 0).Run();
            EXPECT_EQ(Picture(destination), c.expected)
                << format << ": " << c.destination.left << "," << c.destination.top << " " << c.source.left;
            EXPECT_TRUE(destination.PaddingIntact());
        }
    }
}

TEST(SoftBlit, FormatsAndPixelSizes)
{
    struct Case {
        DWORD destinationFormat;
        DWORD sourceFormat;
        DWORD flags;
        bool copied;
    };
    const Case cases[] = {
        {PF_X8R8G8B8, PF_X8R8G8B8, 0, true},
        {PF_A8R8G8B8, PF_X8R8G8B8, 0, false},
        {PF_A8R8G8B8, PF_X8R8G8B8, SoftBlitRaw, true},
        {PF_R5G6B5, PF_X8R8G8B8, SoftBlitRaw, false},
        {PF_X8R8G8B8, PF_R8G8B8, SoftBlitRaw, false},
        {PF_R8G8B8, PF_R8G8B8, 0, true},
        {PF_P4, PF_P4, 0, false},
    };
    for (const Case& c : cases) {
        MemorySurface source(c.sourceFormat, 3, 2);
        if (source.Bytes() != 0)
            Number(source);
        MemorySurface destination(c.destinationFormat, 3, 2, 4);
        CSoftBlit(&destination, &source, c.flags).Run();
        if (destination.Bytes() == 0)
            continue;
        EXPECT_EQ(destination.Get(2, 1) == 0x21, c.copied) << c.destinationFormat << " " << c.sourceFormat;
        EXPECT_EQ(destination.Get(2, 1) == destination.Untouched(), !c.copied);
        EXPECT_TRUE(destination.PaddingIntact());
    }
}

TEST(SoftBlit, TheConvertingCopyMovesEveryChannelAtEitherSize)
{
    // Opaque red, green and blue of x8r8g8b8 into each RGB format, one to one and doubled;
    // the alpha of a destination that has it is set, a source's own alpha is kept.
    struct Case {
        DWORD destinationFormat;
        DWORD sourceFormat;
        DWORD source[3];
        DWORD expected[3];
    };
    const Case cases[] = {
        {PF_R5G6B5, PF_X8R8G8B8, {0xFF0000, 0x00FF00, 0x0000FF}, {0xF800, 0x07E0, 0x001F}},
        {PF_A8R8G8B8, PF_R5G6B5, {0xF800, 0x07E0, 0x001F}, {0xFFF80000, 0xFF00FC00, 0xFF0000F8}},
        {PF_X1R5G5B5, PF_A1R5G5B5, {0xFC00, 0x83E0, 0x001F}, {0x7C00, 0x03E0, 0x001F}},
        {PF_A1R5G5B5, PF_A8R8G8B8, {0xFFFF0000, 0x0000FF00, 0xFF0000FF}, {0xFC00, 0x03E0, 0x801F}},
        {PF_X8R8G8B8, PF_R8G8B8, {0xFF0000, 0x00FF00, 0x0000FF}, {0xFF0000, 0x00FF00, 0x0000FF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(PixelFormatTable[c.sourceFormat].name) + " to " +
                     PixelFormatTable[c.destinationFormat].name);
        MemorySurface source(c.sourceFormat, 3, 1);
        for (DWORD x = 0; x < 3; ++x)
            source.Put(x, 0, c.source[x]);
        for (DWORD scale : {1u, 2u}) {
            MemorySurface destination(c.destinationFormat, 3 * scale, scale, 8);
            CSoftBlit(&destination, CClipRect(0, 0, LONG(3 * scale) - 1, LONG(scale) - 1), &source,
                      CClipRect(0, 0, 2, 0), SoftBlitConvert)
                .Run();
            for (DWORD x = 0; x < 3 * scale; ++x)
                EXPECT_EQ(destination.Get(x, scale - 1), c.expected[x / scale]) << scale << ": " << x;
            EXPECT_TRUE(destination.PaddingIntact());
        }
    }
    // Only between RGB formats: a luminance source copies nothing.
    MemorySurface luminance(PF_L8, 3, 1);
    MemorySurface destination(PF_X8R8G8B8, 3, 1);
    CSoftBlit(&destination, &luminance, SoftBlitConvert).Run();
    EXPECT_EQ(destination.Get(1, 0), destination.Untouched());
}

TEST(SoftBlit, WholeSurfacesAndLockOrder)
{
    std::vector<std::string> log;
    MemorySurface source(PF_X8R8G8B8, 3, 2, 0, &log, "s");
    Number(source);
    MemorySurface destination(PF_X8R8G8B8, 3, 2, 0, &log, "d");
    CSoftBlit(&destination, &source, 0).Run();
    for (DWORD y = 0; y < 2; ++y)
        for (DWORD x = 0; x < 3; ++x)
            EXPECT_EQ(destination.Get(x, y), 16 * x + y);
    EXPECT_EQ(log, (std::vector<std::string>{"lock d 0 2", "lock s 0 1", "unlock s 0", "unlock d 0"}));

    // A surface found locked is used as it is.
    log.clear();
    source.flags |= Tarnwel::SurfaceLockRead;
    source.VirtualLock(0);
    log.clear();
    MemorySurface padded(PF_X8R8G8B8, 3, 2, 5, &log, "p");
    CSoftBlit(&padded, &source, 0).Run();
    EXPECT_EQ(padded.Get(1, 1), 0x11u);
    EXPECT_TRUE(padded.PaddingIntact());
    EXPECT_EQ(log, (std::vector<std::string>{"lock p 0 2", "unlock p 0"}));
}
