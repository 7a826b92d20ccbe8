// Textures of models: TGA pictures through a loader or the file manager, in the format their
// kind and name ask for, and the checkerboard for whatever cannot be read.

#include "world3d/model/3DModel.h"
#include "world3d/model/ModelTexture.h"

#include "geometry/MeshRecords.h"
#include "ModelFixtures.h"
#include "display/surface/PixelFormat.h"
#include "support/CoreLinkDouble.h"
#include "support/DisplayModule.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// SetModelTextureFormats changes state that outlives the object or load that set it, so the
// formats are put back to their defaults both before and after each test. Without the reset in
// TearDown, a test that loads a model with formats of its own would change what later tests get.
// The loader is new for each test, so its record of opens starts empty.
class ModelTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeDisplayOnce();
        SetModelTextureFormats({});
    }
    void TearDown() override { SetModelTextureFormats({}); }

    RecordingLoader loader;
};

// The 32-bit pixel at (x, y) of a surface of 32 bits a pixel.
std::uint32_t PixelAt(Tarnwel::CDirectDrawSurface& surface, int x, int y)
{
    // The pitch counts pixels here, since it indexes 32-bit words. The pixel is copied into the
    // return value before the local locks object is destroyed, so the read falls within its
    // lifetime.
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&surface, Tarnwel::SurfaceLockRead);
    return static_cast<const std::uint32_t*>(surface.bits)[y * surface.pitch + x];
}

// The two pixels are the indices 1 and 2, which the colour map turns into green and blue. Entry 0
// is black and used by no pixel, so a lookup that is off by one shows up as black in the first
// pixel.
std::string Paletted()
{
    CTgaPicture picture;
    picture.width = 2;
    picture.height = 1;
    picture.pixelDepth = 8;
    picture.pixels = {1, 2};
    picture.colorMap = {0xFF000000, 0xFF00FF00, 0xFF0000FF};
    return Bytes(WriteTgaFile(picture));
}

// One opaque black pixel and one opaque red one. The tests store these same bytes under names with
// and without a prefix, so a difference in the result can come only from the name.
std::string KeyedPicture()
{
    CTgaPicture picture;
    picture.width = 2;
    picture.height = 1;
    picture.pixels = {0xFF000000, 0xFFFF0000}; // black is the key
    return Bytes(WriteTgaFile(picture));
}

} // namespace

// Each row loads one name and checks the return value, the surface and the debug output together.
// The pictures are 2 or 4 pixels wide and the checkerboard 32, so the width alone tells which of
// them was put in the texture.
TEST_F(ModelTextureTest, EachKindOfPictureGetsItsFormatAndEveryFailureTheCheckerboard)
{
    std::string zeroWidth = TgaFile(4, 4, 24, 0xFF123456);
    // Bytes 12 and 13 of a TGA header are the width, low byte first. Both are cleared, leaving a
    // header that claims no columns although the pixel data is still there.
    zeroWidth[12] = 0;
    zeroWidth[13] = 0;
    // The bytes under wall.png are those of a good TGA picture, so only its name can make it fail.
    // The cut file keeps 30 bytes: after the 18-byte TGA header at most 12 are left of the 48 that
    // 4 x 4 pixels of 3 bytes need.
    loader.files = {
        {"wall.TGA", TgaFile(4, 2, 24, 0xFF336699)},
        {"glass.tga", TgaFile(4, 2, 32, 0x80FFFFFF)},
        {"sign.tga", Paletted()},
        {"_leaf.tga", KeyedPicture()},
        {"&grid.tga", KeyedPicture()},
        {"wall.png", TgaFile(4, 2, 24, 0xFF336699)},
        {"cut.tga", TgaFile(4, 4, 24, 0xFF123456).substr(0, 30)},
        {"zero.tga", zeroWidth},
    };
    struct Case {
        const char* name;
        bool read;
        DWORD width;
        DWORD format;
        // As 0 switches the check off, this table cannot expect a pixel that is wholly clear; the
        // next test checks that for the keyed picture.
        std::uint32_t firstPixel; // 0: not checked
    };
    // A picture of 24 bits or with a palette gets the opaque format, one of 32 bits the format
    // with alpha. The prefixes _ and & ask for alpha by name: the same bytes as leaf.tga come out
    // opaque in the next test.
    const Case cases[] = {
        {"wall.TGA", true, 4, PF_X8R8G8B8, 0},     {"glass.tga", true, 4, PF_A8R8G8B8, 0x80FFFFFF},
        {"sign.tga", true, 2, PF_X8R8G8B8, 0},     {"_leaf.tga", true, 2, PF_A8R8G8B8, 0},
        {"&grid.tga", true, 2, PF_A8R8G8B8, 0},    {"wall.png", false, 32, PF_X8R8G8B8, 0},
        {"absent.tga", false, 32, PF_X8R8G8B8, 0}, {"cut.tga", false, 32, PF_X8R8G8B8, 0},
        {"zero.tga", false, 32, PF_X8R8G8B8, 0},   {"", false, 32, PF_X8R8G8B8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugStreamLines lines;
        NamedSurface texture;
        EXPECT_EQ(LoadModelTexture(c.name, texture, &loader), c.read);
        // The surface is checked for failed loads too, because a load that returns false must
        // still leave a texture that can be drawn.
        EXPECT_EQ(texture.surface.width, c.width);
        EXPECT_EQ(texture.surface.format, c.format);
        if (c.firstPixel != 0) {
            EXPECT_EQ(PixelAt(texture.surface, 0, 0), c.firstPixel);
        }
        if (c.read) {
            EXPECT_TRUE(lines.Lines().empty());
            continue;
        }
        // The assertion stops the test before the first line is indexed when nothing was reported.
        ASSERT_EQ(lines.Lines().size(), 1u);
        EXPECT_EQ(lines.Lines()[0], std::string("Missing : ") + c.name + "\n");
        // The checkerboard of 2-pixel cells, white first.
        EXPECT_EQ(PixelAt(texture.surface, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
        // A cell is white when x / 2 + y / 2 is even: (2, 0) gives 1 and is black, (2, 2) gives 2
        // and is white again. The mask drops the top byte, which carries no colour in this format.
        EXPECT_EQ(PixelAt(texture.surface, 2, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(PixelAt(texture.surface, 2, 2) & 0xFFFFFF, 0xFFFFFFu);
    }
    // The count covers the failing rows as well, so a stream opened for the cut or the zero-width
    // picture has to be closed on the way out.
    EXPECT_EQ(loader.OpenStreams(), 0u);
    // ".png" is refused by its name, before any open.
    EXPECT_EQ(std::count(loader.opens.begin(), loader.opens.end(), "wall.png"), 0);
}

TEST_F(ModelTextureTest, PalettedAndKeyedPicturesTranslateTheirPixels)
{
    loader.files = {{"sign.tga", Paletted()}, {"_leaf.tga", KeyedPicture()}, {"leaf.tga", KeyedPicture()}};
    NamedSurface sign;
    ASSERT_TRUE(LoadModelTexture("sign.tga", sign, &loader));
    EXPECT_EQ(PixelAt(sign.surface, 0, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(PixelAt(sign.surface, 1, 0) & 0xFFFFFF, 0x0000FFu);
    NamedSurface keyed;
    ASSERT_TRUE(LoadModelTexture("_leaf.tga", keyed, &loader));
    // All 32 bits are compared, so the opaque black 0xFF000000 must lose its alpha as well, while
    // the red pixel next to it keeps 0xFF.
    EXPECT_EQ(PixelAt(keyed.surface, 0, 0), 0u); // the key colour turns clear
    EXPECT_EQ(PixelAt(keyed.surface, 1, 0), 0xFFFF0000u);
    NamedSurface plain;
    ASSERT_TRUE(LoadModelTexture("leaf.tga", plain, &loader));
    // Without the prefix the black pixel stays plain black in a format without alpha, so only its
    // colour bits are compared.
    EXPECT_EQ(PixelAt(plain.surface, 0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(plain.surface.format, unsigned(PF_X8R8G8B8));
}

TEST_F(ModelTextureTest, MaterialsSharingAFileShareOneTextureAndTheFormatsOutliveTheLoad)
{
    loader.files["wood.tga"] = TgaFile(8, 8, 24, 0xFF884400);
    loader.files["room.db"] = SceneFile("material Chair 0 FFFFFFFF 0 0 0 0 0 wood.tga\n"
                                        "material Table 0 FFFFFFFF 0 0 0 0 0 wood.tga\n"
                                        "material Floor 0 FFFFFFFF 0 0 0 0 0 \"\"\n");
    C3DModel model;
    // Only the opaque format is changed, and wood.tga has 24 bits, so the surface shows whether
    // the model's choice was used.
    model.textureFormats.opaque = PF_R5G6B5;
    model.Load("room.db", &loader);
    // Three materials give one texture: two name the same file, and the empty name of Floor adds
    // no entry and leaves its pointer null.
    ASSERT_EQ(model.textures.size(), 1u);
    NamedSurface& wood = model.textures.at("wood.tga");
    EXPECT_EQ(wood.name, "wood.tga");
    EXPECT_EQ(wood.surface.width, 8u);
    EXPECT_EQ(wood.surface.format, unsigned(PF_R5G6B5));
    // Materials point at the entry inside model.textures and do not hold a copy, so an entry must
    // stay in place as long as a material refers to it.
    EXPECT_EQ(model.materials.at("Chair").texture, &wood);
    EXPECT_EQ(model.materials.at("Table").texture, &wood);
    EXPECT_EQ(model.materials.at("Floor").texture, nullptr);
    EXPECT_EQ(std::count(loader.opens.begin(), loader.opens.end(), "wood.tga"), 1);

    // A texture loaded later, by the fixed view for its own use, takes the model's formats.
    NamedSurface later;
    // No format is passed here; it comes from what Load left set. This is the state the fixture
    // has to reset.
    LoadModelTexture("wood.tga", later, &loader);
    EXPECT_EQ(later.surface.format, unsigned(PF_R5G6B5));
}

TEST_F(ModelTextureTest, WithoutALoaderTexturesOpenThroughTheFileManagerInsideTheDataFolder)
{
    TempFolder root;
    CoreLinkDouble core;
    core.developerMode = true;
    core.files.SetDataPath((root.Path() + "/Datas").c_str());
    core.files.LoadManifest(nullptr);
    root.Write("Datas/CMN/CMN/tex/wall.tga", TgaFile(4, 4, 24, 0xFF102030));
    // This file really exists three folders above Datas/CMN/CMN, where names are looked up. The
    // relative name that climbs out and the full host path would both find it if they were
    // followed, so their failure is not that of an absent file.
    root.Write("outside.tga", TgaFile(4, 4, 24, 0xFF102030));
    const std::string hostPath = root.Path() + "/outside.tga";
    struct Case {
        std::string name;
        bool read;
    };
    const Case cases[] = {{"tex\\wall.tga", true}, {"..\\..\\..\\outside.tga", false}, {hostPath, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugStreamLines lines;
        NamedSurface texture;
        EXPECT_EQ(LoadModelTexture(c.name, texture, nullptr), c.read);
        EXPECT_EQ(texture.surface.width, c.read ? 4u : 32u);
        EXPECT_EQ(lines.Lines().size(), c.read ? 0u : 1u);
    }
    // The model's own file takes the same road.
    root.Write("Datas/CMN/CMN/rooms/hall.db", SceneFile("material Brick 0 FFFFFFFF 0 0 0 0 0 tex\\wall.tga\n"));
    // The description holds a material, so the empty material list at the end shows that this file
    // was not read.
    root.Write("hall.db", SceneFile("material Outside 0 FFFFFFFF 0 0 0 0 0 \"\"\n"));
    C3DModel model;
    model.Load("rooms\\hall.db", nullptr);
    // The count is asserted first, since at() throws for a missing key and the line after it
    // follows the material's texture pointer.
    ASSERT_EQ(model.materials.count("Brick"), 1u);
    EXPECT_EQ(model.materials.at("Brick").texture->surface.width, 4u);
    C3DModel outside;
    outside.Load("..\\..\\..\\hall.db", nullptr);
    EXPECT_TRUE(outside.materials.empty());
}
