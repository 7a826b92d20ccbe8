/*
 * Checks that a text description of pictures is turned into the same sprite bytes as the writer
 * gives for those pictures built by hand. One small picture is stored as plain TGA, run-length TGA
 * and PNG, so the three readers must agree on its pixels. Broken descriptions must fail with a
 * message, and world descriptions are compared in the same way.
 */
#include "base/ByteWriter.h"
#include "platform/spr/Spr.h"
#include "sprconv/SpriteWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace {

// A 2 by 2 picture: red, clear / green, blue (0xAARRGGBB, rows top first).
const std::vector<std::uint32_t> PicturePixels = {0xFFFF0000, 0x00000000, 0xFF00FF00, 0xFF0000FF};

std::string Tga(bool runLength)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.U8(0); // no ID field
    out.U8(0); // no colour map
    out.U8(runLength ? 10 : 2);
    // Colour map fields and origin, all unused; with them the header comes to 18 bytes.
    out.Zeros(9);
    out.U16(2);
    out.U16(2);
    out.U8(32);
    out.U8(0);
    // Stored bottom row first, blue, green, red, alpha.
    for (int row : {1, 0}) {
        for (int col = 0; col < 2; ++col) {
            if (runLength)
                out.U8(0); // a raw packet of one pixel
            // Low byte first, so red 0xFFFF0000 is stored as 00 00 FF FF.
            out.U32(PicturePixels[2 * row + col]);
        }
    }
    return std::string(bytes.begin(), bytes.end());
}

void WritePng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    // On a little-endian machine a 0xAARRGGBB word lies in memory as blue, green, red, alpha.
    image.format = PNG_FORMAT_BGRA;
    // A row stride of 0 means tightly packed rows. A failed assertion leaves only this helper, not
    // the calling test.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, PicturePixels.data(), 0, nullptr));
}

TEST(SprConvTest, BuildsSpritesFromDescribedPictures)
{
    TempFolder folder;
    folder.Write("plain.tga", Tga(false));
    folder.Write("packed.tga", Tga(true));
    WritePng(folder.Path() + "/p.png");
    const std::string description =
        folder.Write("a.txt", "# three frames\nframe plain.tga 3 4\nframe packed.tga\nframe p.png\n");
    std::string error;
    auto bytes = SprConv::BuildFromDescription(description, error);
    ASSERT_TRUE(bytes) << error;
    // Frames described without an offset get 0, 0.
    const std::vector<std::uint8_t> expected = SprConv::BuildSprite(
        {{{2, 2, PicturePixels}, 3, 4}, {{2, 2, PicturePixels}, 0, 0}, {{2, 2, PicturePixels}, 0, 0}});
    EXPECT_EQ(*bytes, expected);

    struct Case {
        const char* description;
    };
    // In a world of 8, the two-pixel picture at 7 would end at 9; at 6, as used further down, it
    // just fits.
    const Case failures[] = {{"frame missing.png\n"},
                             {"wobble\n"},
                             {"world 8\nface 0 p.png 0 0\n"},
                             {"world 8\nframe\nface 0 p.png 7 0\n"},
                             {"world 8\nframe\nface 6 p.png 0 0\n"},
                             {"world 8\nframe\nface fr p.png 0 0\n"},
                             {""}};
    for (const Case& c : failures) {
        EXPECT_FALSE(SprConv::BuildFromDescription(folder.Write("bad.txt", c.description), error)) << c.description;
        EXPECT_FALSE(error.empty());
    }
    // Faces by code, in the panorama's order, or by number.
    auto world = SprConv::BuildFromDescription(
        folder.Write("w.txt", "world 8\nframe\nface up p.png 6 6\nface rt p.png 1 2\nframe\nface 3 p.png 0 0\n"),
        error);
    ASSERT_TRUE(world) << error;
    SprConv::WorldFrame first, second;
    // The code "up" is face 2 and "rt" face 5; faces not described stay as WorldFrame starts them.
    first.faces[2] = SprConv::FacePart{{2, 2, PicturePixels}, 6, 6};
    first.faces[5] = SprConv::FacePart{{2, 2, PicturePixels}, 1, 2};
    second.faces[3] = SprConv::FacePart{{2, 2, PicturePixels}, 0, 0};
    EXPECT_EQ(*world, SprConv::BuildWorld(8, {first, second}));
}

} // namespace
