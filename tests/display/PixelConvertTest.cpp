#include "display/surface/PixelConvert.h"

#include "MemorySurface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Wide enough to run through the vector loops and their tails, with row padding that
// must stay untouched.
constexpr DWORD Width = 19;
constexpr DWORD Height = 3;
constexpr LONG Pitch = 23;

bool AllPixelsAre(const MemorySurface& surface, DWORD value)
{
    for (DWORD y = 0; y < surface.height; ++y)
        for (DWORD x = 0; x < surface.width; ++x)
            if (surface.Get(x, y) != value)
                return false;
    return true;
}

std::string Name(DWORD format) { return PixelFormatTable[format].name; }

} // namespace

TEST(ConvertSurface, OnePixelBetweenFormats)
{
    struct Case {
        DWORD from;
        DWORD pixel;
        DWORD to;
        DWORD expected;
        bool keyed = false;
        DWORD key = 0;
    };
    const Case cases[] = {
        // 16 to 32: the channel's bits at the top, zeros below; alpha filled when the source has none.
        {PF_R5G6B5, 0xFFFF, PF_X8R8G8B8, 0x00F8FCF8},
        {PF_R5G6B5, 0xFFFF, PF_A8R8G8B8, 0xFFF8FCF8},
        {PF_A4R4G4B4, 0x8F00, PF_A8R8G8B8, 0x80F00000},
        {PF_A1R5G5B5, 0x7FFF, PF_X8R8G8B8, 0x00F8F8F8}, // alpha dropped
        {PF_R8B8, 0xAB12, PF_X8R8G8B8, 0x00AB0012},     // a channel missing in the source gives 0
        // 32 to 16: the top bits kept.
        {PF_A8R8G8B8, 0xFF336699, PF_R5G6B5, (6u << 11) | (25u << 5) | 19u},
        {PF_X8R8G8B8, 0x0000FF00, PF_R5G6B5, 0x07E0},
        {PF_X8R8G8B8, 0x00AB3412, PF_R8B8, 0xAB12},
        {PF_A8R8G8B8, 0x80FF0000, PF_R4G4B4A4, 0xF008},
        // 32 to 32: reordered channels, "x" bits not carried.
        {PF_A8R8G8B8, 0x11223344, PF_A8B8G8R8, 0x11443322},
        {PF_R8G8B8X8, 0xAABBCCDD, PF_X8R8G8B8, 0x00AABBCC},
        {PF_X8R8G8B8, 0xEE112233, PF_B8G8R8A8, 0x332211FF},
        // 16 to 16
        {PF_X1R5G5B5, 0x7FFF, PF_A1R5G5B5, 0xFFFF},
        {PF_R5G6B5, 0xF81F, PF_X1B5G5R5, 0x7C1F},
        // 24-bit rows, three bytes little-endian.
        {PF_X8R8G8B8, 0x00FF8040, PF_R8G8B8, 0xFF8040},
        {PF_R8G8B8, 0x123456, PF_B8G8R8, 0x563412},
        {PF_B8G8R8, 0x563412, PF_A8R8G8B8, 0xFF123456},
        {PF_R8G8B8, 0xFFFFFF, PF_R5G6B5, 0xFFFF},
        // 8-bit rows.
        {PF_R3G3B2, 0xFF, PF_B3G3R2, 0xDF}, // blue widens 2 to 3 bits with a zero below
        {PF_X8R8G8B8, 0x00FFFFFF, PF_R3G3B2, 0xFF},
        {PF_R5G6B5, 0xF800, PF_R3G3B2, 0xE0},
        {PF_R3G3B2, 0xE3, PF_X8R8G8B8, 0x00E000C0},
        // Same format without a key: memory copied as it is, "x" bits included.
        {PF_X8R8G8B8, 0xEE112233, PF_X8R8G8B8, 0xEE112233},
        {PF_L8, 0x42, PF_L8, 0x42},
        {PF_P8, 0x07, PF_P8, 0x07},
        // Keyed: a key pixel becomes 0, every other one is converted and made opaque.
        {PF_X1R5G5B5, 0x7C1F, PF_A8R8G8B8, 0, true, 0x7C1F},
        {PF_X1R5G5B5, 0x7C1E, PF_A8R8G8B8, 0xFFF800F0, true, 0x7C1F},
        {PF_A1R5G5B5, 0x7C1F, PF_X8R8G8B8, 0x00F800F8, true, 0x7C1F}, // a source with alpha ignores the key
        {PF_R5G6B5, 0x0000, PF_A8R8G8B8, 0, true, 0},
        {PF_R5G6B5, 0x0001, PF_A8R8G8B8, 0xFF000008, true, 0},
        // One format without alpha: still converted, so "x" bits go and keyed pixels become 0.
        {PF_X8R8G8B8, 0x00FF00FF, PF_X8R8G8B8, 0, true, 0x00FF00FF},
        {PF_X8R8G8B8, 0xEE112233, PF_X8R8G8B8, 0x00112233, true, 0x00FF00FF},
        // The key is compared with all 32 bits: a 24-bit pixel never has bits above 23.
        {PF_R8G8B8, 0x123456, PF_A8R8G8B8, 0xFF123456, true, 0xFF123456},
        {PF_R8G8B8, 0x123456, PF_A8R8G8B8, 0, true, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.from) + " to " + Name(c.to) + (c.keyed ? " keyed" : ""));
        MemorySurface source(c.from, Width, Height, Pitch);
        MemorySurface destination(c.to, Width, Height, Pitch);
        source.Fill(c.pixel);
        destination.Fill(0x5A5A5A5A);
        if (c.keyed)
            ConvertSurfaceKeyed(&destination, &source, c.key);
        else
            ConvertSurface(&destination, &source);
        EXPECT_TRUE(AllPixelsAre(destination, c.expected))
            << std::hex << destination.Get(0, 0) << " " << destination.Get(Width - 1, Height - 1);
        EXPECT_TRUE(destination.PaddingIntact());
        EXPECT_EQ(destination.flags, 0u);
        EXPECT_EQ(source.flags, 0u);
    }
}

TEST(ConvertSurface, WideningTwentyFourBitRowsKeepsEveryPixel)
{
    // Pictures are widened several pixels at a time: each pixel must land in its own place.
    MemorySurface source(PF_R8G8B8, Width, Height, Pitch);
    for (DWORD y = 0; y < Height; ++y)
        for (DWORD x = 0; x < Width; ++x)
            source.Put(x, y, 0x010203 * (x + 1) + (y << 20));
    for (DWORD to : {PF_X8R8G8B8, PF_A8R8G8B8}) {
        SCOPED_TRACE(Name(to));
        MemorySurface destination(to, Width, Height, Pitch);
        ConvertSurface(&destination, &source);
        const DWORD alpha = to == PF_A8R8G8B8 ? 0xFF000000u : 0;
        for (DWORD y = 0; y < Height; ++y)
            for (DWORD x = 0; x < Width; ++x)
                ASSERT_EQ(destination.Get(x, y), alpha | source.Get(x, y)) << x << "," << y;
        EXPECT_TRUE(destination.PaddingIntact());
    }
}

TEST(ConvertSurface, PairsThatAreNotConvertedLeaveTheDestination)
{
    struct Case {
        DWORD from;
        DWORD to;
    };
    const Case cases[] = {
        {PF_L8, PF_R5G6B5},   {PF_A8, PF_X8R8G8B8},      {PF_X8R8G8B8, PF_A8}, {PF_P8, PF_X8R8G8B8},
        {PF_X8R8G8B8, PF_L8}, {PF_V8U8, PF_R5G6B5},      {PF_P4, PF_P4},       {PF_DXT1, PF_DXT1},
        {PF_R5G6B5, PF_D16},  {PF_UNKNOWN, PF_X8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.from) + " to " + Name(c.to));
        MemorySurface source(c.from, 4, 2);
        MemorySurface destination(c.to, 4, 2);
        if (source.Bytes() > 0)
            source.Fill(0x12345678);
        ConvertSurface(&destination, &source);
        ConvertSurfaceKeyed(&destination, &source, 0);
        EXPECT_TRUE(destination.PaddingIntact());
        if (destination.Bytes() > 0) {
            EXPECT_TRUE(AllPixelsAre(destination, destination.Untouched()));
        }
    }
}

TEST(ConvertSurface, CoversOnlyTheSharedTopLeftRegion)
{
    struct Case {
        DWORD from, to;
    };
    for (const Case& c : {Case{PF_R5G6B5, PF_R5G6B5}, Case{PF_R5G6B5, PF_X8R8G8B8}}) {
        MemorySurface big(c.from, 9, 7);
        for (DWORD y = 0; y < 7; ++y)
            for (DWORD x = 0; x < 9; ++x)
                big.Put(x, y, (y << 11) | x);
        MemorySurface small(c.to, 4, 3);
        ConvertSurface(&small, &big);
        for (DWORD y = 0; y < 3; ++y)
            for (DWORD x = 0; x < 4; ++x)
                EXPECT_EQ(small.Get(x, y), c.to == PF_R5G6B5 ? (y << 11) | x : (y << 19) | (x << 3));

        // The other way round only the small picture's area is written.
        MemorySurface wide(c.to, 9, 7);
        ConvertSurface(&wide, &small);
        EXPECT_EQ(wide.Get(3, 2), small.Get(3, 2));
        EXPECT_EQ(wide.Get(4, 2), wide.Untouched());
        EXPECT_EQ(wide.Get(0, 3), wide.Untouched());
    }
}

TEST(ConvertSurfacePalette, IndicesThroughPaletteEntries)
{
    struct Case {
        DWORD paletteFormat;
        DWORD to;
        bool keyed;
        DWORD key;
        DWORD expected[4]; // for indices 0, 1, 2 and 5 (past the three entries)
    };
    const Case cases[] = {
        // Index 0 is the key when none is asked for; indices past the palette give 0.
        {PF_R8G8B8, PF_R5G6B5, false, 0, {0, 0xF800, 0x07FF, 0}},
        {PF_R8G8B8, PF_A8R8G8B8, false, 0, {0, 0xFFFF0000, 0xFF00FFFF, 0}},
        // Into the palette's own format the entries are copied, index 0 included.
        {PF_R8G8B8, PF_R8G8B8, false, 0, {0x102030, 0xFF0000, 0x00FFFF, 0}},
        {PF_R8G8B8, PF_R8G8B8, true, 2, {0x102030, 0xFF0000, 0, 0}},
        {PF_R8G8B8, PF_X8R8G8B8, true, 1, {0x00102030, 0, 0x0000FFFF, 0}},
        {PF_A8R8G8B8, PF_A8R8G8B8, false, 0, {0x11102030, 0x22FF0000, 0x3300FFFF, 0}},
        // From a palette with alpha the entry's alpha is not moved; the destination's is set.
        {PF_A8R8G8B8, PF_A1R5G5B5, false, 0, {0, 0xFC00, 0x83FF, 0}},
        {PF_R5G6B5, PF_X8R8G8B8, false, 0, {0, 0x00F80000, 0x0000FCF8, 0}},
        {PF_R8G8B8, PF_R3G3B2, false, 0, {0, 0xE0, 0x1F, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.paletteFormat) + " into " + Name(c.to));
        MemorySurface palette(c.paletteFormat, 3, 1);
        const DWORD entries[] = {0x11102030, 0x22FF0000, 0x3300FFFF};
        for (DWORD i = 0; i < 3; ++i)
            palette.Put(i, 0,
                        c.paletteFormat == PF_R5G6B5 ? ConvertPixelValue(PF_R5G6B5, PF_A8R8G8B8, entries[i])
                                                     : entries[i]);
        MemorySurface source(PF_P8, Width, 2, Pitch);
        const BYTE indices[] = {0, 1, 2, 5};
        for (DWORD y = 0; y < 2; ++y)
            for (DWORD x = 0; x < Width; ++x)
                source.Put(x, y, indices[x % 4]);
        MemorySurface destination(c.to, Width, 2, Pitch);
        if (c.keyed)
            ConvertSurfacePaletteKeyed(&destination, &source, &palette, c.key);
        else
            ConvertSurfacePalette(&destination, &source, &palette);
        for (DWORD y = 0; y < 2; ++y)
            for (DWORD x = 0; x < Width; ++x)
                ASSERT_EQ(destination.Get(x, y), c.expected[x % 4] & (0xFFFFFFFFu >> (32 - 8 * destination.Bytes())))
                    << "index " << int(indices[x % 4]);
        EXPECT_TRUE(destination.PaddingIntact());
        EXPECT_EQ(palette.flags, 0u);
    }
}

TEST(ConvertSurfacePalette, UnusablePalettesLeaveTheDestination)
{
    struct Case {
        DWORD source, palette, to;
    };
    const Case cases[] = {
        {PF_P16, PF_X8R8G8B8, PF_X8R8G8B8}, // only 8-bit indices
        {PF_P8, PF_R3G3B2, PF_X8R8G8B8},    // entries of 16 bits or more
        {PF_P8, PF_L8, PF_X8R8G8B8},        // RGB entries only
        {PF_P8, PF_X8R8G8B8, PF_L8},
    };
    for (const Case& c : cases) {
        MemorySurface palette(c.palette, 4, 1);
        palette.Fill(0x00FFFFFF);
        MemorySurface source(c.source, 4, 1);
        source.Fill(1);
        MemorySurface destination(c.to, 4, 1);
        ConvertSurfacePalette(&destination, &source, &palette);
        EXPECT_TRUE(AllPixelsAre(destination, destination.Untouched()));
    }
}

TEST(ConvertDepthPixels, FloatDepthIntoEachKind)
{
    struct Case {
        DWORD from;
        float depth;
        DWORD to;
        DWORD expected;
        bool converted;
    };
    const Case cases[] = {
        {PF_D32, 0.5f, PF_Z32, 0x40000000, true},
        {PF_D32, 1.0f, PF_Z32, 0x80000000, true},
        {PF_D32, 0.5f, PF_Z16, 32767, true},
        {PF_D32, 1.0f, PF_Z16, 65535, true},
        {PF_D32, 0.5f, PF_D16, 0xF000, true},
        {PF_Z32, 0.5f, PF_D16, 0xF000, true},
        {PF_D32, 0.75f, PF_D16, 0xF400, true}, // exponent 30, mantissa 0x400
        {PF_D32, 0.0f, PF_D16, 0, true},
        {PF_D32, 1.0f / 1073741824.0f, PF_D16, 1 * 2048, true}, // v = 2: bit 1, mantissa from below bit 0 is 0
        {PF_Z32, 0.5f, PF_Z16, 0, false},                       // both of z-buffer kind
        {PF_D32, 0.5f, PF_D24X8, 0, false},                     // 16-bit destinations only
        {PF_D32, 0.5f, PF_Z24, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.from) + " to " + Name(c.to));
        MemorySurface source(c.from, 5, 2);
        DWORD raw;
        std::memcpy(&raw, &c.depth, 4);
        source.Fill(raw);
        MemorySurface destination(c.to, 5, 2);
        ConvertSurface(&destination, &source);
        EXPECT_TRUE(AllPixelsAre(destination, c.converted ? c.expected : destination.Untouched()))
            << std::hex << destination.Get(0, 0);
    }
}

TEST(ConvertPixelValue, AllFourChannelsWithoutFill)
{
    EXPECT_EQ(ConvertPixelValue(PF_A4R4G4B4, PF_A8R8G8B8, 0x80FF8040), 0x8F84u);
    EXPECT_EQ(ConvertPixelValue(PF_A8R8G8B8, PF_X8R8G8B8, 0xEEFFFFFF), 0x00FFFFFFu);
    EXPECT_EQ(ConvertPixelValue(PF_R5G6B5, PF_X8R8G8B8, 0x00FFFFFF), 0xFFFFu);
    EXPECT_EQ(ConvertPixelValue(PF_L8, PF_A8L8, 0x8042), 0x42u);
}

TEST(ConvertLockProtocol, LocksWhatIsUnlockedInOrderAndLeavesTheRest)
{
    std::vector<std::string> log;
    MemorySurface destination(PF_X8R8G8B8, 2, 2, 0, &log, "destination");
    MemorySurface source(PF_P8, 2, 2, 0, &log, "source");
    MemorySurface palette(PF_X8R8G8B8, 2, 1, 0, &log, "palette");
    destination.flags = Tarnwel::SurfaceOwnsMemory;
    ConvertSurfacePalette(&destination, &source, &palette);
    const std::vector<std::string> expected = {"lock destination 0 6", "lock source 0 1", "lock palette 0 1",
                                               "unlock destination 4", "unlock source 0", "unlock palette 0"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(destination.flags, Tarnwel::SurfaceOwnsMemory);

    // A surface found locked, by any of the three bits, is used as it is and left locked.
    for (DWORD bits : {Tarnwel::SurfaceLockRead, Tarnwel::SurfaceLockWrite,
                       Tarnwel::SurfaceLockViewport | Tarnwel::SurfaceViewportMark}) {
        log.clear();
        MemorySurface locked(PF_R5G6B5, 2, 2, 0, &log, "locked");
        locked.flags = bits;
        locked.VirtualLock(0);
        log.clear();
        MemorySurface from(PF_X8R8G8B8, 2, 2, 0, &log, "from");
        from.Fill(0x00FFFFFF);
        ConvertSurface(&locked, &from);
        EXPECT_EQ(log, (std::vector<std::string>{"lock from 0 1", "unlock from 0"}));
        EXPECT_EQ(locked.flags, bits);
        EXPECT_EQ(locked.Get(1, 1), 0xFFFFu);
    }
}
