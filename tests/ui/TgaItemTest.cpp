// The TGA picture widget over the real core and display: the surfaces it makes of each kind
// of file, the checkerboard in place of a file it cannot read, where it copies its picture on
// 16- and 32-bit screens, across a display reset, and the core's mask.

#include "ui/widgets/TgaItem.h"

#include "BlockPicture.h"
#include "WidgetCore.h"

#include "app/WidgetServices.h"
#include "core/CoreServices.h"
#include "display/image/Tga.h"
#include "pictures/TgaWriter.h"

#include <gtest/gtest.h>

namespace {

// Builds small TGA pictures in memory, writes them into a test folder and checks what the reader
// and the picture widget make of them, down to single pixels. Corner supplies a picture whose one
// red corner betrays a flip or a mirror, PixelOf reads a surface in its own format, and PaintAlone
// draws the widget on a black screen and returns the result. The writer is first checked against
// the reader alone, since the widget tests rely on its files. Each WidgetCore is declared before
// its items, so the items are destroyed while the core still exists.
constexpr std::uint32_t Red = 0xFFFF0000;
constexpr std::uint32_t Green = 0xFF00FF00;

// A picture of green pixels but for a red top-left corner; colour-mapped, red is entry 1 and
// green entry 2 (the palette converter turns index 0 into 0).
CTgaPicture Corner(std::uint8_t depth, std::uint16_t width, std::uint16_t height)
{
    // Pixels are listed from the top row down whatever row order the file will use, so pixel 0 is
    // the top-left corner in both.
    CTgaPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixelDepth = depth;
    const bool mapped = depth == 8;
    // At depth 8 a pixel is an index into the colour map, at the other depths a colour.
    picture.pixels.assign(std::size_t(width) * height, mapped ? 2u : Green);
    // Needs at least one pixel, so width and height must not be 0.
    picture.pixels[0] = mapped ? 1u : Red;
    if (mapped)
        picture.colorMap = {0xFF000000, Red, Green};
    return picture;
}

// A pixel of a surface, locked for the read.
DWORD PixelOf(Tarnwel::CSurface& surface, DWORD x, DWORD y)
{
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&surface, Tarnwel::SurfaceLockRead);
    // The pixels can be read only under the lock. If there are none even then, the odd value
    // returned matches no expected colour, masked or not, and the comparison fails instead of the
    // test crashing.
    if (surface.bits == nullptr)
        return 0xDEADBEEF;
    const DWORD bytes = GetPixelFormat(surface.format).BytesPerPixel();
    // Starts at 0 because fewer than four bytes may be copied: a 24-bit pixel fills the low three
    // and reads as 0x00RRGGBB.
    DWORD value = 0;
    // The pitch counts pixels, not bytes. With a pitch of 24 and 2 bytes a pixel, pixel (3, 1)
    // starts at byte (24 + 3) * 2 = 54. The copy also avoids reading a DWORD from an odd address
    // or past the last pixel.
    std::memcpy(&value, static_cast<const std::uint8_t*>(surface.bits) + (std::size_t(y) * surface.pitch + x) * bytes,
                bytes);
    return value;
}

// Clearing to black first makes every pixel the item leaves alone read 0, so nothing of an earlier
// frame can pass for its picture. The screen is read only after EndScene.
std::vector<DWORD> PaintAlone(CItem& item)
{
    CDisplay::Clear(1 | 2, CColor(0xFF000000), 1.0f, 0);
    CDisplay::BeginScene();
    item.OnPaint();
    CDisplay::EndScene();
    return ScreenPixels();
}

// The key colour handed to Create, which takes it by address. It differs from the red and green of
// the pictures and from the black and white of the checkerboard.
const std::uint32_t Magenta = 0xFFFF00FF;

} // namespace

// Each case goes through the writer and back through the reader, at one depth, packing and row
// order.
TEST(TgaWriter, PicturesReadBackThroughTheCheckedReader)
{
    struct Case {
        const char* what;
        std::uint8_t depth;
        bool runLength;
        bool topRowFirst;
        EPixelFormat format;
        // Raw values in the format read back. For 16 bits, red is 31 << 10 = 0x7C00 and green 31
        // << 5 = 0x03E0, each with the top bit 0x8000 still set; colour-mapped pictures give the
        // indices 1 and 2.
        DWORD red, green;
    };
    const Case cases[] = {
        {"colour-mapped", 8, false, true, PF_P8, 1, 2},
        {"colour-mapped run-length bottom-up", 8, true, false, PF_P8, 1, 2},
        {"16-bit", 16, false, false, PF_X1R5G5B5, 0xFC00, 0x83E0},
        {"24-bit run-length", 24, true, true, PF_R8G8B8, 0xFF0000, 0x00FF00},
        {"32-bit run-length bottom-up", 32, true, false, PF_A8R8G8B8, Red, Green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTgaPicture picture = Corner(c.depth, 5, 3);
        picture.runLength = c.runLength;
        picture.topRowFirst = c.topRowFirst;
        const std::vector<std::uint8_t> file = WriteTgaFile(picture);
        CImageBuffer image;
        CImageBuffer palette;
        ASSERT_TRUE(ReadTgaImage(file, image, palette));
        EXPECT_EQ(image.format, DWORD(c.format));
        EXPECT_EQ(PixelOf(image, 0, 0), c.red);
        // Three corners are enough to fix the orientation: red here would mean a mirrored picture,
        // red in the bottom-left one a picture upside down.
        EXPECT_EQ(PixelOf(image, 4, 0), c.green);
        EXPECT_EQ(PixelOf(image, 0, 2), c.green);
        if (c.depth == 8) {
            // The palette is an image of one row, with the index as x. Its colours come back
            // without their alpha.
            EXPECT_EQ(PixelOf(palette, 1, 0), 0xFF0000u);
            EXPECT_EQ(PixelOf(palette, 2, 0), 0x00FF00u);
        }
    }
    // Runs longer than a packet's 128 pixels.
    CTgaPicture wide = Corner(24, 300, 2);
    wide.runLength = true;
    const std::vector<std::uint8_t> file = WriteTgaFile(wide);
    // Unpacked, the pixels alone would take 300 * 2 * 3 = 1800 bytes. As runs they need a handful
    // of four-byte packets after the header, so a size under 100 shows that the writer really
    // packed them.
    EXPECT_LT(file.size(), 100u);
    CImageBuffer image;
    CImageBuffer palette;
    ASSERT_TRUE(ReadTgaImage(file, image, palette));
    // The last pixel is right only if the runs before it add up to the full length.
    EXPECT_EQ(PixelOf(image, 299, 1), 0x00FF00u);
    EXPECT_EQ(PixelOf(image, 0, 0), 0xFF0000u);
}

// Colour-mapped files must end as A1R5G5B5 textures and the others as R5G6B5 surfaces without a
// texture, whatever their packing and row order.
TEST(TgaItem, PalettedPicturesBecomeOneBitAlphaTexturesAndTrueColourOnes565Surfaces)
{
    WidgetCore folder({2, false});
    ASSERT_TRUE(folder.created) << folder.Log();
    struct Case {
        const char* file;
        std::uint8_t depth;
        bool runLength;
        bool topRowFirst;
        DWORD format;
        bool texture;
        DWORD red, green; // as the picture holds them, the alpha bit left out
    };
    // Full red is 31 << 10 = 0x7C00 in the first format and 31 << 11 = 0xF800 in the second. Green
    // from 24 or 32 bits fills six bits, 63 << 5 = 0x07E0; from 16 bits its 31 becomes 62, and 62
    // << 5 is 0x07C0.
    const Case cases[] = {
        {"Pic\\Mapped.tga", 8, false, true, PF_A1R5G5B5, true, 0x7C00, 0x03E0},
        {"Pic\\MappedPacked.tga", 8, true, false, PF_A1R5G5B5, true, 0x7C00, 0x03E0},
        // Five bits of green stay five, at the top of the six.
        {"Pic\\Sixteen.tga", 16, false, false, PF_R5G6B5, false, 0xF800, 0x07C0},
        {"Pic\\Packed.tga", 24, true, true, PF_R5G6B5, false, 0xF800, 0x07E0},
        {"Pic\\Alpha.tga", 32, false, true, PF_R5G6B5, false, 0xF800, 0x07E0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CTgaPicture picture = Corner(c.depth, 40, 24);
        picture.runLength = c.runLength;
        picture.topRowFirst = c.topRowFirst;
        folder.Store(c.file, WriteTgaFile(picture));
        // Drops the lines collected so far, so that the check after Create sees that call's output
        // alone.
        TakeStreamLines();
        CTgaItem item;
        ASSERT_TRUE(item.Create("Still", c.file, folder.core->GetScreenSurface(), 0.25f, 0.5f, &Magenta));
        // Exactly one line: a "Missing" line as well would mean that the checkerboard had taken
        // the picture's place.
        EXPECT_EQ(TakeStreamLines(), std::vector<std::string>{std::string("Loading : ") + c.file + "\n"});
        EXPECT_EQ(item.GetKind(), ItemTga);
        EXPECT_TRUE(item.IsCreated());
        EXPECT_EQ(item.GetKeyColour(), Magenta);
        Tarnwel::CDirectDrawSurface& surface = item.GetPicture();
        EXPECT_EQ(surface.format, c.format);
        EXPECT_EQ(surface.GetTexture() != nullptr, c.texture);
        EXPECT_EQ(surface.width, 40u);
        EXPECT_EQ(surface.height, 24u);
        // Cuts off the alpha bit of A1R5G5B5, so an opaque red 0xFC00 compares as 0x7C00.
        const DWORD colour = c.format == PF_A1R5G5B5 ? 0x7FFF : 0xFFFF;
        EXPECT_EQ(PixelOf(surface, 0, 0) & colour, c.red);
        EXPECT_EQ(PixelOf(surface, 39, 0) & colour, c.green);
        EXPECT_EQ(PixelOf(surface, 0, 23) & colour, c.green);
        EXPECT_FLOAT_EQ(item.GetX(), 0.25f);
        // Sizes are fractions of the screen made here, 1024 by 768.
        EXPECT_FLOAT_EQ(item.GetWidth(), 40.0f / 1024.0f);
        EXPECT_FLOAT_EQ(item.GetHeight(), 24.0f / 768.0f);
    }
}

// Block patterns are compared over the whole picture, so an error inside a row or a slip from row
// to row shows where a check of the corners could miss it.
TEST(TgaItem, EveryConverterKeepsTheBlocksOfATwoColourPictureOnEitherScreen)
{
    struct Case {
        const char* what;
        std::uint8_t depth;
        bool runLength;
        bool topRowFirst;
    };
    const Case cases[] = {
        {"colour-mapped", 8, false, true},
        {"colour-mapped run-length bottom-up", 8, true, false},
        {"16-bit bottom-up", 16, false, false},
        {"24-bit", 24, false, true},
        {"24-bit run-length bottom-up", 24, true, false},
        {"32-bit run-length", 32, true, true},
    };
    // An odd width: neither the file's rows nor the surface's fall on a 4-byte boundary.
    constexpr int Width = 21;
    constexpr int Height = 13;
    // The screen's depth is fixed when the core is made, so each pairing of screen and file gets a
    // core of its own.
    for (const Screen& screenKind : {Screen{2, false}, Screen{2, true}})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (screenKind.bits32 ? " on 32 bits" : " on 16 bits"));
            WidgetCore folder(screenKind);
            ASSERT_TRUE(folder.created) << folder.Log();
            CTgaPicture picture;
            picture.width = Width;
            picture.height = Height;
            picture.pixelDepth = c.depth;
            picture.runLength = c.runLength;
            picture.topRowFirst = c.topRowFirst;
            const bool mapped = c.depth == 8;
            // The palette converter turns index 0 into 0: the colours are entries 1 and 2.
            if (mapped)
                picture.colorMap = {0xFF000000, BlockRed, BlockGreen};
            // Appends the rows from the top, left to right, the order in which the picture keeps
            // its pixels: Width * Height = 273 in all.
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x)
                    picture.pixels.push_back(mapped ? (IsRedBlock(x, y) ? 1u : 2u) : BlockColour(x, y));
            folder.Store("Pic\\Blocks.tga", WriteTgaFile(picture));
            CTgaItem item;
            ASSERT_TRUE(
                item.Create("Blocks", "Pic\\Blocks.tga", folder.core->GetScreenSurface(), 0.0f, 0.0f, &Magenta));
            Tarnwel::CDirectDrawSurface& surface = item.GetPicture();
            ASSERT_EQ(surface.width, DWORD(Width));
            // CheckBlocks gives an empty string when all blocks match, so a failure prints its
            // description of the mismatch. It gets the surface's format because PixelOf returns
            // raw values.
            EXPECT_EQ(CheckBlocks(Width, Height, surface.format,
                                  [&surface](int x, int y) { return PixelOf(surface, DWORD(x), DWORD(y)); }),
                      "");

            // The interface is the screen's size: a copy lands pixel for pixel.
            const std::vector<DWORD> screen = PaintAlone(item);
            const int screenWidth = int(folder.core->GetScreenWidth());
            EXPECT_EQ(CheckBlocks(Width, Height, folder.core->GetScreenSurface()->format,
                                  [&](int x, int y) { return screen[std::size_t(y) * screenWidth + x]; }),
                      "");
            // The first pixel below the picture, and next the first to its right, must still be
            // black: the copy is not a row or a column too large.
            EXPECT_EQ(screen[std::size_t(Height) * screenWidth], 0u);
            EXPECT_EQ(screen[Width], 0u);
        }
}

// Create must succeed for each of these names and leave the same 32 by 32 checkerboard, whether
// the file is absent, refused or damaged.
TEST(TgaItem, AFileItCannotReadShowsTheCheckerboard)
{
    WidgetCore folder({2, false});
    ASSERT_TRUE(folder.created);
    const std::vector<std::uint8_t> good = WriteTgaFile(Corner(24, 16, 16));
    // A hundred bytes hold the whole 18-byte header but only the start of the pixels, so the
    // reader accepts the header and then runs out of data.
    folder.Store("Pic\\Cut.tga", std::vector<std::uint8_t>(good.begin(), good.begin() + 100));
    std::vector<std::uint8_t> grey = good;
    // Byte 2 of a TGA header is the image type, and 3 means uncompressed grey, which the reader
    // does not take.
    grey[2] = 3;
    folder.Store("Pic\\Grey.tga", grey);
    std::vector<std::uint8_t> empty = good;
    // Bytes 12 and 13 are the width, low byte first, so the picture becomes 0 pixels wide.
    empty[12] = empty[13] = 0;
    folder.Store("Pic\\Empty.tga", empty);
    // A good picture placed outside the data folder: when the widget fails on it, the cause is the
    // name and not the contents.
    folder.root.Write("Outside.tga", std::string(good.begin(), good.end()));
    struct Case {
        const char* file;
        bool found;         // the stream opens: "Loading : " comes first
        const char* logged; // in the debug log, or null
    };
    const Case cases[] = {
        {"", false, nullptr},
        {"Pic\\None.tga", false, nullptr},
        {"Pic\\Cut.tga", true, "fichier coupe"},
        {"Pic\\Grey.tga", true, "format inconnu"},
        {"Pic\\Empty.tga", true, "taille invalide"},
        {"..\\..\\..\\Outside.tga", false, "Nom de fichier refuse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TakeStreamLines();
        // Both the stream lines and the debug log are emptied before Create, or a message from the
        // case before could satisfy this one.
        folder.TakeLog();
        CTgaItem item;
        // True even for a missing file, so a caller cannot tell from the result that the
        // checkerboard was used.
        ASSERT_TRUE(item.Create("Still", c.file, folder.core->GetScreenSurface(), 0.0f, 0.0f, &Magenta));
        std::vector<std::string> expected;
        if (c.found)
            expected.push_back(std::string("Loading : ") + c.file + "\n");
        expected.push_back(std::string("Missing : ") + c.file + "\n");
        EXPECT_EQ(TakeStreamLines(), expected);
        if (c.logged != nullptr) {
            EXPECT_NE(folder.TakeLog().find(c.logged), std::string::npos);
        }
        Tarnwel::CDirectDrawSurface& surface = item.GetPicture();
        EXPECT_EQ(surface.format, DWORD(PF_R8G8B8));
        EXPECT_NE(surface.GetTexture(), nullptr);
        EXPECT_EQ(surface.width, CTgaItem::PlaceholderSide);
        EXPECT_EQ(surface.height, CTgaItem::PlaceholderSide);
        // Cells are 2 by 2 pixels, white where x / 2 + y / 2 is even. Pixel (2, 2) gives 1 + 1 = 2
        // and is white; (31, 29) gives 15 + 14 = 29 and is black.
        for (const auto& [x, y, colour] : {std::tuple{0u, 0u, 0xFFFFFFu},
                                           {1u, 1u, 0xFFFFFFu},
                                           {2u, 0u, 0u},
                                           {0u, 2u, 0u},
                                           {2u, 2u, 0xFFFFFFu},
                                           {31u, 29u, 0u}})
            EXPECT_EQ(PixelOf(surface, x, y), colour) << x << ", " << y;
        EXPECT_FLOAT_EQ(item.GetWidth(), 32.0f / 1024.0f);
        EXPECT_FLOAT_EQ(item.GetHeight(), 32.0f / 768.0f);
        // On the screen, white cells over the cleared black.
        const std::vector<DWORD> screen = PaintAlone(item);
        const std::size_t width = folder.core->GetScreenWidth();
        for (const auto& [x, y, white] : {std::tuple{0u, 0u, true}, {2u, 0u, false}, {3u, 3u, true}, {31u, 29u, false}})
            EXPECT_EQ(screen[y * width + x], white ? 0xFFFFu : 0u) << x << ", " << y;
        // The first pixel right of the board. The pattern would make it white if it went on, as 32
        // / 2 + 0 is even, so black shows that the copy stops at 32.
        EXPECT_EQ(screen[32], 0u);
    }
}

TEST(TgaItem, CopiesItsPictureScaledByTheScreenOverTheInterfaceSize)
{
    struct Case {
        const char* what;
        Screen screen;
        std::uint8_t depth;
        float x, y;
        // False when no part of the picture would fall on the screen; the rectangle is then not
        // compared.
        bool placed;
        CClipRect rect; // left, top, right, bottom
    };
    // On the 800 by 600 screen the 100 by 40 picture shrinks to 100 * 800 / 1024 = 78 by 40 * 600
    // / 768 = 31 pixels, fractions dropped. From (400, 150) it reaches 477 and 180, as the edges
    // are inclusive. A picture partly off the screen keeps its full rectangle, up to 837 here. At
    // y = -0.06 it covers rows -36 to -6 and is not placed.
    const Case cases[] = {
        {"1024 screen", {2, false}, 24, 0.5f, 0.25f, true, {512, 192, 611, 231}},
        {"800 screen", {1, false}, 24, 0.5f, 0.25f, true, {400, 150, 477, 180}},
        {"past the right edge", {1, false}, 32, 0.95f, 0.0f, true, {760, 0, 837, 30}},
        {"paletted", {1, false}, 8, 0.5f, 0.25f, true, {400, 150, 477, 180}},
        {"32-bit screen", {1, true}, 24, 0.5f, 0.25f, true, {400, 150, 477, 180}},
        {"paletted on a 32-bit screen", {2, true}, 8, 0.5f, 0.25f, true, {512, 192, 611, 231}},
        {"off the right", {1, false}, 24, 1.0f, 0.25f, false, {}},
        {"off the bottom", {1, false}, 24, 0.0f, 1.0f, false, {}},
        {"above the top", {1, false}, 24, 0.0f, -0.06f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WidgetCore folder(c.screen);
        ASSERT_TRUE(folder.created);
        CTgaPicture picture = Corner(c.depth, 100, 40);
        // One colour throughout, so the result does not depend on which source pixels the scaled
        // copy picks.
        picture.pixels.assign(picture.pixels.size(), c.depth == 8 ? 1u : Red);
        folder.Store("Pic\\Red.tga", WriteTgaFile(picture));
        CTgaItem item;
        ASSERT_TRUE(item.Create("Red", "Pic\\Red.tga", folder.core->GetScreenSurface(), c.x, c.y, &Magenta));
        CClipRect rect;
        EXPECT_EQ(item.GetPaintRect(rect), c.placed);
        if (c.placed) {
            EXPECT_EQ(rect, c.rect);
        }
        const int width = int(folder.core->GetScreenWidth());
        // A 16-bit red on a 32-bit screen: the device's copy widens the channel to 0xFF, the
        // software copy from a texture to its top bits (0xF8).
        const DWORD red = !c.screen.bits32 ? 0xF800 : c.depth == 8 ? 0xF80000 : 0xFF0000;
        const std::vector<DWORD> pixels = PaintAlone(item);
        if (c.placed) {
            // Checks the whole screen: red inside the rectangle and 0 everywhere else.
            EXPECT_EQ(CheckScreen(pixels, width, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, red, 0), "");
        } else {
            // With inclusive edges, a rectangle from 0 to -1 is empty, so the whole screen must be
            // black.
            EXPECT_EQ(CheckScreen(pixels, width, 0, 0, -1, -1, 0, 0), "");
        }
        // A display reset keeps the picture.
        CDisplay::Reset(CDisplay::GetMode());
        if (c.placed) {
            EXPECT_EQ(
                CheckScreen(PaintAlone(item), width, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, red, 0), "");
        }
        // Hidden, or reset, it copies nothing.
        item.SetVisible(false);
        EXPECT_EQ(CheckScreen(PaintAlone(item), width, 0, 0, -1, -1, 0, 0), "");
        // Made visible again before Reset, so that the black screen below comes from the reset and
        // not from the item still being hidden.
        item.SetVisible(true);
        item.Reset();
        EXPECT_FALSE(item.IsCreated());
        EXPECT_EQ(CheckScreen(PaintAlone(item), width, 0, 0, -1, -1, 0, 0), "");
    }
}

TEST(TgaItem, IsTheMaskThatTheProgramsFactoryMakesForTheCore)
{
    WidgetCore folder({1, false});
    ASSERT_TRUE(folder.created);
    // Must come before CreateMask, because the core makes its mask through the factory registered
    // here.
    RegisterWidgetServices(CCoreServices::Get());
    folder.Store("Pic\\Mask.tga", WriteTgaFile(Corner(24, 800, 600)));
    // The order matters to the check after the loop: the missing file comes last, so its
    // checkerboard is the mask that remains.
    for (const char* file : {"Pic\\Mask.tga", "Pic\\Missing.tga"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(folder.core->CreateMask(file));
        // Fetched again after each CreateMask, which puts a new mask in place of the old. The core
        // owns it; the test never deletes it.
        auto* mask = dynamic_cast<CTgaItem*>(folder.core->GetMask());
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->GetName(), "Mask");
        EXPECT_EQ(mask->GetKeyColour(), CCore::MaskColour);
        EXPECT_EQ(mask->GetX(), 0.0f);
        EXPECT_TRUE(mask->IsCreated());
    }
    // The checkerboard's 32 pixels, now as a fraction of an 800-pixel screen.
    EXPECT_EQ(folder.core->GetMask()->GetWidth(), 32.0f / 800.0f);
    folder.core->DestroyMask();
    EXPECT_EQ(folder.core->GetMask(), nullptr);
}
