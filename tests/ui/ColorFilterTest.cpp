// The colour filter: its saturating adds on small pixel blocks, and the whole frame under it in
// the core's software rendering (the add, whatever the filter's own pixel layout) and with
// Direct3D (one blended quad).

#include "ui/fades/ColorFilter.h"

#include "WidgetCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int Width = 640;
constexpr int Height = 480;

// The channels are shifted together without masking, so each value has to fit its field: 0 to 31
// for red and blue, 0 to 63 for green. A larger one would spill into the channel above it.
// Pixel565(3, 60, 4) is 0x1800 | 0x0780 | 4 = 0x1F84.
DWORD Pixel565(DWORD red, DWORD green, DWORD blue) { return red << 11 | green << 5 | blue; }
// Green has 5 bits here, so its limit is 31 as well, and red starts at bit 10. The top bit of the
// 16 stays 0.
DWORD Pixel555(DWORD red, DWORD green, DWORD blue) { return red << 10 | green << 5 | blue; }

// A block of pixels of 2 or 4 bytes, rows of pitch pixels.
struct Block {
    int bytes;
    std::vector<std::uint8_t> memory;

    // Each pixel keeps the low bytes of its DWORD, which on a little-endian machine come first in
    // memory. For a 2-byte block the upper half of the value is dropped, so the tables give 16-bit
    // values there.
    Block(int pixelBytes, const std::vector<DWORD>& pixels) : bytes(pixelBytes), memory(pixels.size() * pixelBytes)
    {
        for (std::size_t i = 0; i < pixels.size(); ++i)
            std::memcpy(memory.data() + i * bytes, &pixels[i], std::size_t(bytes));
    }
    std::vector<DWORD> Pixels() const
    {
        // The DWORDs start at zero and a 2-byte pixel fills just the low half, so the result can
        // be compared with the table's values directly.
        std::vector<DWORD> pixels(memory.size() / bytes);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            std::memcpy(&pixels[i], memory.data() + i * bytes, std::size_t(bytes));
        return pixels;
    }
};

TEST(ColorFilterAdd, AddsEachChannelWithSaturationToEveryPixelOfTheBlock)
{
    struct Case {
        const char* what;
        int bits; // 15 or 16: AddColor16 over those tables; 32: AddColor32
        // The amounts are 5-bit steps, 0 to 31, for every pixel format. In 32-bit pixels a step is
        // worth 8, so 1, 2, 3 turn 0x203040 into 0x284058. The 6-bit green of 5-6-5 takes each
        // step twice: an amount of 2 turns green 2 into 6, while red and blue take theirs once.
        int red, green, blue;
        // Width and pitch count pixels, not bytes. With width 3 and pitch 4 the fourth pixel of
        // each row is padding and has to come back unchanged.
        int width, height, pitch;
        std::vector<DWORD> before;
        std::vector<DWORD> after;
    };
    // A channel that would overflow stops at its maximum and does not carry into its neighbour: in
    // 0x00FFF0E0 plus 8, 16, 24 the green 0xF0 + 0x10 ends at 0xFF and the red is unaffected. The
    // top byte of a 32-bit pixel is kept, as 0x80 and 0x10 show.
    const Case cases[] = {
        {"32-bit white stays white, black gets 248",
         32,
         31,
         31,
         31,
         2,
         1,
         2,
         {0x80FFFFFF, 0x00000000},
         {0x80FFFFFF, 0x00F8F8F8}},
        {"32-bit odd width, every pixel; the pitch's padding untouched",
         32,
         1,
         2,
         3,
         3,
         2,
         4,
         {0x10203040, 0x00FFF0E0, 0x00000001, 0x12345678, 0x00010203, 0x00040506, 0x00070809, 0x9ABCDEF0},
         {0x10284058, 0x00FFFFF8, 0x00081019, 0x12345678, 0x0009121B, 0x000C151E, 0x000F1821, 0x9ABCDEF0}},
        {"5-6-5 green 60 gets 63", 16, 0, 31, 0, 1, 1, 1, {Pixel565(3, 60, 4)}, {Pixel565(3, 63, 4)}},
        {"5-6-5 white stays white, black gets the colour twice on green",
         16,
         31,
         31,
         31,
         3,
         1,
         3,
         {0xFFFF, 0x0000, Pixel565(30, 1, 29)},
         {0xFFFF, Pixel565(31, 62, 31), Pixel565(31, 63, 31)}},
        {"5-6-5 odd width and a pitch",
         16,
         1,
         2,
         3,
         3,
         2,
         4,
         {Pixel565(1, 2, 3), Pixel565(4, 5, 6), Pixel565(7, 8, 9), 0xABCD, Pixel565(10, 11, 12), Pixel565(13, 14, 15),
          Pixel565(16, 17, 18), 0x1234},
         {Pixel565(2, 6, 6), Pixel565(5, 9, 9), Pixel565(8, 12, 12), 0xABCD, Pixel565(11, 15, 15), Pixel565(14, 18, 18),
          Pixel565(17, 21, 21), 0x1234}},
        {"5-5-5",
         15,
         1,
         2,
         3,
         3,
         1,
         3,
         {Pixel555(3, 5, 7), Pixel555(31, 30, 29), Pixel555(0, 0, 0)},
         {Pixel555(4, 7, 10), Pixel555(31, 31, 31), Pixel555(1, 2, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Block block(c.bits == 32 ? 4 : 2, c.before);
        if (c.bits == 32) {
            CColorFilter::AddColor32(block.memory.data(), c.red, c.green, c.blue, c.width, c.height, c.pitch);
        } else {
            // The tables are static, shared by every filter, and AddColor16 reads whichever depth
            // was built last. They are therefore rebuilt for each 16-bit case; without that the
            // 5-5-5 case would run on the 5-6-5 tables.
            CColorFilter::BuildAddTables(c.bits);
            CColorFilter::AddColor16(block.memory.data(), c.red, c.green, c.blue, c.width, c.height, c.pitch);
        }
        EXPECT_EQ(block.Pixels(), c.after);
    }
}

TEST(ColorFilterAdd, BuildAddTablesKnowsOnly15And16)
{
    // The three tables are kept as they stand for 15 bits, so that a later call with an unknown
    // depth can be shown to leave each of them as it was.
    CColorFilter::BuildAddTables(15);
    const CColorFilter::AddTable red = CColorFilter::GetRedTable();
    const CColorFilter::AddTable green = CColorFilter::GetGreenTable();
    const CColorFilter::AddTable blue = CColorFilter::GetBlueTable();
    for (int bits : {24, 32, 0, -16})
        CColorFilter::BuildAddTables(bits);
    EXPECT_EQ(CColorFilter::GetRedTable(), red);
    EXPECT_EQ(CColorFilter::GetGreenTable(), green);
    EXPECT_EQ(CColorFilter::GetBlueTable(), blue);
    // A depth that is known still replaces the tables after the ignored ones. Red shows it,
    // because its field starts at bit 11 in 5-6-5 and at bit 10 in 5-5-5.
    CColorFilter::BuildAddTables(16);
    EXPECT_NE(CColorFilter::GetRedTable(), red);
}

// One frame of the colour, the filter drawn over it as the game's end-frame hook does.
DWORD FilteredCentre(CColorFilter& filter, DWORD frame)
{
    CDisplay::BeginScene();
    CDisplay::Clear(1, CColor(frame), 1.0f, 0);
    filter.Draw();
    CDisplay::EndScene();
    // The pixels are read after EndScene, when the filter's drawing is complete. The index is row
    // 240, column 320, so this helper needs a 640 x 480 screen.
    return ScreenPixels()[std::size_t(Height / 2) * Width + Width / 2];
}

TEST(ColorFilterDraw, SoftwareRenderingAddsTheColourWhateverTheFiltersOwnPixels)
{
    struct Case {
        const char* what;
        bool bits32;
        unsigned textureFormat; // the filter's pixels; 0 for the screen's
        std::uint32_t mode;
        CColor colour;
        DWORD frame;    // a8r8g8b8
        DWORD expected; // the screen's own pixel
    };
    // The 8-bit colour is cut to 5-bit steps before the add: 16, 32, 64 become 2, 4, 8 and add 16,
    // 32, 64 again, while 255 becomes 31 and adds 248, hence 0xF8F8F8 on black. On a 5-6-5 screen
    // 24, 16, 8 become 3, 2, 1, with green counted twice, which gives the sums 4 + 3, 16 + 4 and
    // 10 + 1. The colour's alpha plays no part, even in mode 1.
    const Case cases[] = {
        {"32-bit", true, 0, CColorFilter::Additive, CColor(16, 32, 64, 0), 0xFF102030, 0x204070},
        {"32-bit white and black", true, 0, CColorFilter::Additive, CColor(255, 255, 255, 255), 0xFF000000, 0xF8F8F8},
        {"a fade filter adds too", true, 0, 1, CColor(16, 32, 64, 128), 0xFF102030, 0x204070},
        {"5-6-5", false, 0, CColorFilter::Additive, CColor(24, 16, 8, 0), 0xFF204050, Pixel565(4 + 3, 16 + 4, 10 + 1)},
        {"5-6-5 screen, 5-5-5 filter", false, PF_X1R5G5B5, CColorFilter::Additive, CColor(24, 0, 16, 0), 0xFF200050,
         Pixel565(4 + 3, 0, 10 + 2)},
        {"5-6-5 screen, 32-bit filter", false, PF_X8R8G8B8, CColorFilter::Additive, CColor(24, 16, 8, 0), 0xFF204050,
         Pixel565(4 + 3, 16 + 4, 10 + 1)},
        {"a filter of 3-byte pixels is left alone", false, PF_R8G8B8, CColorFilter::Additive, CColor(24, 16, 8, 0),
         0xFF204050, Pixel565(4, 16, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WidgetCore folder({0, c.bits32, false});
        ASSERT_TRUE(folder.created) << folder.Log();
        // The format has to be set before Create, which makes the filter's surface in it.
        folder.widgetCore->textureFormat = c.textureFormat;
        CColorFilter filter(c.mode);
        EXPECT_EQ(filter.GetBlendMode(), c.mode);
        ASSERT_TRUE(filter.Create(&c.colour));
        // A surface is made even for the 3-byte format. That case differs later, at the draw,
        // where the frame has to stay as it was.
        ASSERT_NE(filter.GetSurface().GetSurface(), nullptr);
        EXPECT_EQ(filter.GetSurface().format,
                  c.textureFormat != 0 ? c.textureFormat : folder.core->GetDisplayPixelFormat());
        EXPECT_EQ(FilteredCentre(filter, c.frame), c.expected);
        // Released for a display reset, the surface is made again at the next draw.
        filter.Release();
        EXPECT_EQ(filter.GetSurface().GetSurface(), nullptr);
        EXPECT_EQ(FilteredCentre(filter, c.frame), c.expected);
    }
}

TEST(ColorFilterDraw, Direct3DAddsOrBlendsOneQuadOverTheScreen)
{
    struct Case {
        const char* what;
        std::uint32_t mode;
        CColor colour;
        DWORD expected;
    };
    // The additive cases saturate per channel: 0x408020 plus 16, 200, 8 gives 0x50, 0x148 held at
    // 0xFF, and 0x28. In mode 1 the colour's alpha decides, so 255 replaces the frame and 0 leaves
    // it alone.
    const DWORD frame = 0x408020;
    const Case cases[] = {
        {"black added", CColorFilter::Additive, CColor(0, 0, 0, 255), frame},
        {"a colour added", CColorFilter::Additive, CColor(16, 200, 8, 0), 0x50FF28},
        {"opaque black blended", 1, CColor(0, 0, 0, 255), 0},
        {"clear white blended", 1, CColor(255, 255, 255, 0), frame},
    };
    WidgetCore folder({0, true, true});
    ASSERT_TRUE(folder.created) << folder.Log();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CColorFilter filter(c.mode);
        ASSERT_TRUE(filter.Create(&c.colour));
        // With Direct3D the filter needs no pixels of its own, so Create succeeds without making a
        // surface.
        EXPECT_EQ(filter.GetSurface().GetSurface(), nullptr);
        EXPECT_EQ(FilteredCentre(filter, 0xFF000000 | frame), c.expected);
        // Every pixel, the edges too.
        EXPECT_EQ(CheckScreen(ScreenPixels(), Width, 0, 0, -1, -1, 0, c.expected), "");
    }
    // A new colour is drawn at the next frame.
    CColorFilter filter(1);
    const CColor clear(0, 0, 0, 0);
    const CColor opaque(0, 0, 0, 255);
    filter.Create(&clear);
    // The colour changes after Create and before any draw. If the clear one were still in use, the
    // frame would show through instead of turning black.
    filter.SetColor(&opaque);
    EXPECT_EQ(filter.GetColor(), opaque);
    EXPECT_EQ(FilteredCentre(filter, 0xFF000000 | frame), 0u);
}

} // namespace
