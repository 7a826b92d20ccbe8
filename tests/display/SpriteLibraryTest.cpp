/*
 * Drives the sprite library through its C interface, with files served from memory, and checks the
 * exact pixels, rectangles, hits and refusals it returns. SprConv builds the file contents, a
 * MemoryFiles object hands them over through three callbacks, and the loaded buffer then serves as
 * the handle for drawing and queries. The library holds one layout at a time, so the fixture
 * releases, initialises and registers callbacks in that order before anything loads. Sprites are
 * placed at a position plus an offset, while worlds keep parts at fixed places on the six faces of
 * a frame.
 */
#include "platform/spr/Spr.h"
#include "sprconv/SpriteWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using SprConv::Picture;

// Sprite files served by name from memory, with the open ids counted.
struct MemoryFiles {
    std::map<std::string, std::vector<std::uint8_t>> files;
    // Each open id keeps its file's name and read position, so an entry left here after a load is
    // a file the library did not close.
    std::map<DWORD, std::pair<std::string, std::size_t>> open;
    // Starts at 1 because 0 is what Open returns for a failure.
    DWORD nextId = 1;

    static DWORD Open(const char* name, void* context)
    {
        auto* self = static_cast<MemoryFiles*>(context);
        if (!self->files.count(name))
            return 0;
        self->open[self->nextId] = {name, 0};
        return self->nextId++;
    }
    // A count of 0 means the rest of the file: at byte 24 of 64 it yields 40 bytes, as does a
    // count of 100. An id that is not open makes at() throw, so a read after closing can't pass
    // unnoticed.
    static LONG Read(DWORD id, void* buffer, LONG count, void* context)
    {
        auto* self = static_cast<MemoryFiles*>(context);
        auto& [name, at] = self->open.at(id);
        const auto& bytes = self->files.at(name);
        const std::size_t n = std::min<std::size_t>(count == 0 ? bytes.size() - at : count, bytes.size() - at);
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return LONG(n);
    }
    static void Close(DWORD id, void* context) { static_cast<MemoryFiles*>(context)->open.erase(id); }
};

constexpr std::uint32_t Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, Clear = 0;
constexpr std::uint32_t HalfWhite = 0x80FFFFFF; // opacity 16 of 31

Picture MakePicture(int width, int height, std::vector<std::uint32_t> pixels)
{
    return {width, height, std::move(pixels)};
}

struct LayoutCase {
    const char* name;
    // Byte 1 is red's shift and byte 2 the bits it loses from 8; bytes 3 and 4 do the same for
    // green, 5 and 6 for blue.
    BYTE params[8];
    int bytes;
};

const LayoutCase Layouts[] = {
    {"565", {0, 11, 3, 5, 2, 0, 3, 0}, 2},
    {"555", {1, 10, 3, 5, 3, 0, 3, 0}, 2},
    {"8888", {2, 16, 0, 8, 0, 0, 0, 0}, 4},
};

// Gives the pixel value of an 8-bit colour in a layout: each channel loses its low bits and moves
// to its place. For 5-6-5 and 135 everywhere, 16 << 11, 33 << 5 and 16 make 0x8430. In the 32-bit
// layout the top byte stays 0.
std::uint32_t Pack(const LayoutCase& layout, int r, int g, int b)
{
    const BYTE* p = layout.params;
    return std::uint32_t(r >> p[2]) << p[1] | std::uint32_t(g >> p[4]) << p[3] | std::uint32_t(b >> p[6]) << p[5];
}

class SpriteLibraryTest : public ::testing::Test {
protected:
    void Init(const BYTE* params)
    {
        // Spr_Init refuses while a layout is set, and a release also drops the callbacks, so all
        // three steps are repeated for each layout.
        Spr_Release();
        ASSERT_EQ(Spr_Init(SPR_INIT_CODE, params, 0), 0);
        ASSERT_EQ(Spr_FileFonction(&MemoryFiles::Open, &MemoryFiles::Read, &MemoryFiles::Close, &files), 0);
    }
    void SetUp() override { Init(Layouts[2].params); }
    void TearDown() override { Spr_Release(); }

    // Loads a file into a buffer of its size, as the engine does.
    std::vector<std::uint8_t> Load(const std::string& name, std::vector<std::uint8_t> bytes, bool world = false)
    {
        files.files[name] = bytes;
        std::vector<std::uint8_t> buffer(bytes.size());
        const LONG result = world ? Spw_Load(name.c_str(), buffer.data(), DWORD(buffer.size()))
                                  : Spr_Load(name.c_str(), buffer.data(), DWORD(buffer.size()));
        EXPECT_EQ(result, 0) << name;
        return buffer;
    }

    // A 3 by 2 image: red, half-opaque white, clear / green, blue, green; offset (1, 0).
    std::vector<std::uint8_t> SmallSprite()
    {
        return SprConv::BuildSprite({{MakePicture(3, 2, {Red, HalfWhite, Clear, Green, Blue, Green}), 1, 0}});
    }

    MemoryFiles files;
};

// Draws onto a fresh width by height buffer of 16- or 32-bit pixels and widens the result to 32
// bits, so that both sizes compare with Pack's values.
template <typename Pixel>
std::vector<std::uint32_t> DrawInto(const void* handle, int width, int height, std::uint32_t background, LONG x, LONG y,
                                    LONG level)
{
    std::vector<Pixel> pixels(std::size_t(width) * height, Pixel(background));
    // The pitch counts pixels, not bytes, so it is the same for both pixel sizes. The clip follows
    // as top, bottom, left and right, with bottom and right exclusive.
    SprTarget target{pixels.data(), width, 0, height, 0, width};
    EXPECT_EQ(Spr_AffTrs(handle, &target, x, y, 0, level), 0);
    return {pixels.begin(), pixels.end()};
}

TEST_F(SpriteLibraryTest, DrawsEveryPixelLayoutOpaqueAndBlended)
{
    for (const LayoutCase& layout : Layouts) {
        SCOPED_TRACE(layout.name);
        Init(layout.params);
        const auto sprite = Load("a.spr", SmallSprite());
        // Drawn at (0, 1) with its offset (1, 0): columns 1 to 3, rows 1 and 2 of 4 by 3.
        const auto pixels = layout.bytes == 4 ? DrawInto<std::uint32_t>(sprite.data(), 4, 3, 0, 0, 1, 31)
                                              : DrawInto<std::uint16_t>(sprite.data(), 4, 3, 0, 0, 1, 31);
        // Opacity 16 of 31 covers 17/32 of the black below: 255 * 136 / 256 = 135.
        const std::uint32_t grey = Pack(layout, 135, 135, 135);
        const std::vector<std::uint32_t> expected = {
            0,
            0,
            0,
            0,
            0,
            Pack(layout, 255, 0, 0),
            grey,
            0,
            0,
            Pack(layout, 0, 255, 0),
            Pack(layout, 0, 0, 255),
            Pack(layout, 0, 255, 0),
        };
        EXPECT_EQ(pixels, expected);
    }
}

TEST_F(SpriteLibraryTest, TransparencyLevelScalesCoverage)
{
    const auto sprite = Load("a.spr", SprConv::BuildSprite({{MakePicture(1, 1, {Red}), 0, 0}}));
    struct Case {
        LONG level;
        std::uint32_t red;
    };
    // A level L covers (L + 1) / 32 of what lies below.
    const Case cases[] = {{31, 255}, {15, 127}, {0, 7}};
    // From 255 over black, level 15 gives 255 * 16 / 32 = 127 and level 0 still gives 255 / 32 =
    // 7, both rounded down.
    for (const Case& c : cases) {
        const auto pixels = DrawInto<std::uint32_t>(sprite.data(), 1, 1, 0, 0, 0, c.level);
        EXPECT_EQ(pixels[0], c.red << 16) << c.level;
    }
    std::uint32_t pixel = 0;
    SprTarget target{&pixel, 1, 0, 1, 0, 1};
    EXPECT_NE(Spr_AffTrs(sprite.data(), &target, 0, 0, 0, 32), 0);
    EXPECT_EQ(pixel, 0u);
}

TEST_F(SpriteLibraryTest, ClipsToTheTargetAndRefusesFramesOutOfRange)
{
    const auto sprite = Load("a.spr", SmallSprite());
    std::vector<std::uint32_t> pixels(9, 0xDEAD);
    // Only the middle pixel of a 3 by 3 surface is inside the clip.
    SprTarget target{pixels.data(), 3, 1, 2, 1, 2};
    EXPECT_EQ(Spr_Aff(sprite.data(), &target, -1, 0, 0), 0); // image columns 0..2 land at 0..2
    const std::vector<std::uint32_t> expected = {0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD, 0x00FF00 | 0,
                                                 0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD};
    // Row 1 of the image is green, blue, green; column 1 is blue.
    std::vector<std::uint32_t> blue = expected;
    blue[4] = 0x0000FF;
    EXPECT_EQ(pixels, blue);
    for (LONG index : {-1, 1, 1000}) {
        EXPECT_NE(Spr_Aff(sprite.data(), &target, 0, 0, index), 0);
        LONG info[4] = {};
        EXPECT_NE(Spr_Gett(sprite.data(), index, info), 0);
        // On frame 0 this point would hit the red pixel, so the 0 below comes from the index
        // alone. Spr_Collision answers 0 for no hit, whereas 0 from the other two calls means
        // success.
        SprPoint point{1, 0};
        EXPECT_EQ(Spr_Collision(sprite.data(), &point, 0, 0, index), 0);
    }
    EXPECT_EQ(pixels, blue);
}

TEST_F(SpriteLibraryTest, ReportsSizesRectanglesAndMovesOffsets)
{
    const auto bytes = SprConv::BuildSprite(
        {{MakePicture(3, 2, {Red, Red, Red, Red, Red, Red}), 4, -2}, {MakePicture(1, 1, {Blue}), 0, 0}});
    auto sprite = Load("b.spr", bytes);
    EXPECT_EQ(Spr_GetNb(sprite.data()), 2);
    LONG info[4] = {};
    ASSERT_EQ(Spr_Gett(sprite.data(), 0, info), 0);
    EXPECT_EQ((std::vector<LONG>{info[0], info[1], info[2], info[3]}), (std::vector<LONG>{3, 2, 4, -2}));
    struct Case {
        SprTarget clip;
        SprRect expected;
    };
    // At (10, 20) with offset (4, -2) the image covers x 14..16 and y 18..19. A right bound of 16
    // keeps 2 columns and a bottom of 19 one row; a clip ending at 10 leaves size 0, yet x and y
    // stay unclipped.
    const Case cases[] = {
        {{nullptr, 0, -100, 100, -100, 100}, {14, 18, 3, 2}},
        {{nullptr, 0, 0, 19, 0, 16}, {14, 18, 2, 1}},
        {{nullptr, 0, 0, 10, 0, 10}, {14, 18, 0, 0}},
    };
    for (const Case& c : cases) {
        SprRect rect{};
        Spr_Getz(sprite.data(), &c.clip, 10, 20, 0, &rect);
        EXPECT_EQ((std::vector<LONG>{rect.x, rect.y, rect.width, rect.height}),
                  (std::vector<LONG>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}));
    }
    // Sets the offset outright in the loaded sprite: adding (0, 0) would leave the rectangle at
    // (14, 18).
    ASSERT_EQ(Spr_Modoff(sprite.data(), 0, 0, 0), 0);
    SprRect rect{};
    const SprTarget wide{nullptr, 0, -100, 100, -100, 100};
    Spr_Getz(sprite.data(), &wide, 10, 20, 0, &rect);
    EXPECT_EQ(rect.x, 10);
    EXPECT_EQ(rect.y, 20);
}

TEST_F(SpriteLibraryTest, CollidesOnVisiblePixelsOnly)
{
    const auto sprite = Load("a.spr", SmallSprite());
    struct Case {
        LONG px, py;
        LONG hit;
    };
    // Drawn at (10, 10) with offset (1, 0): the image covers x 11..13, y 10..11.
    const Case cases[] = {
        {11, 10, 1}, // red
        {12, 10, 1}, // half-opaque white still hits
        {13, 10, 0}, // clear
        {13, 11, 1}, // green
        {10, 10, 0}, // left of the image
        {11, 12, 0}, // below it
    };
    for (const Case& c : cases) {
        const SprPoint point{c.px, c.py};
        EXPECT_EQ(Spr_Collision(sprite.data(), &point, 10, 10, 0), c.hit) << c.px << "," << c.py;
    }
}

TEST_F(SpriteLibraryTest, WritesTexturesWithOpacityAtTexelOrigin)
{
    auto sprite = Load("a.spr", SmallSprite());
    // Selects 32-bit texels for this sprite; Spr_TexturePal16 below switches the same sprite to
    // 16-bit ones, so each must come before its own Spr_AffTexture.
    ASSERT_EQ(Spr_TexturePal32(sprite.data()), 0);
    std::vector<std::uint32_t> texels(4 * 4, 0x12345678);
    // Drawn at (5, 5) the image covers x 6..8; the clip keeps x 7..8, y 5..6.
    SprTarget target{texels.data(), 4, 5, 7, 7, 20};
    // The clip's corner (7, 5) becomes texel 0, so image column 1 starts the row. Clear pixels are
    // written as 0 instead of being skipped, and texels beyond the two clipped columns and rows
    // keep their old value.
    ASSERT_EQ(Spr_AffTexture(sprite.data(), &target, 5, 5, 0), 0);
    const std::uint32_t k = 0x12345678;
    // Opacity 16 is alpha 16 * 255 / 31 = 131 (0x83), white premultiplied by it 0x83 too.
    const std::vector<std::uint32_t> expected = {
        0x83838383, 0, k, k, 0xFF0000FF, 0xFF00FF00, k, k, k, k, k, k, k, k, k, k,
    };
    EXPECT_EQ(texels, expected);
    ASSERT_EQ(Spr_TexturePal16(sprite.data()), 0);
    std::vector<std::uint16_t> small(4, 0x7777);
    SprTarget one{small.data(), 2, 0, 1, 0, 1};
    ASSERT_EQ(Spr_AffTexture(sprite.data(), &one, -1, 0, 0), 0);
    // 0xFF00 is opaque red in four-bit channels, F, F, 0, 0 with opacity on top; the clip admits a
    // single texel.
    EXPECT_EQ(small, (std::vector<std::uint16_t>{0xFF00, 0x7777, 0x7777, 0x7777}));
}

TEST_F(SpriteLibraryTest, AcceptsANewLayoutOnlyAfterRelease)
{
    EXPECT_NE(Spr_Init(SPR_INIT_CODE, Layouts[0].params, 0), 0);
    Spr_Release();
    EXPECT_NE(Spr_Init(20099, Layouts[0].params, 0), 0);
    // Red with 8 bits at shift 12 would reach bit 19, outside a 16-bit pixel. The refusal sets no
    // layout, since the next call succeeds without a release.
    const BYTE tooWide[8] = {0, 12, 0, 5, 2, 0, 3, 0};
    EXPECT_NE(Spr_Init(SPR_INIT_CODE, tooWide, 0), 0);
    EXPECT_EQ(Spr_Init(SPR_INIT_CODE, Layouts[0].params, 0), 0);
    std::vector<std::uint8_t> buffer(64);
    // Released callbacks: nothing loads until they are given again.
    EXPECT_NE(Spr_Load("a.spr", buffer.data(), DWORD(buffer.size())), 0);
}

// Writes a field low byte first. The value 0x0105 at byte 62 of a 64-byte file sets 05 and 01 and
// drops the two bytes that would fall past the end.
void Poke32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    // Within the file: a last field may be shorter than 4 bytes.
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = std::uint8_t(value >> (8 * i));
}

TEST_F(SpriteLibraryTest, RefusesDamagedFilesAndLeavesNoFileOpen)
{
    // One indexed 2 by 1 image: header 24, palette 2 entries (8), record 20 at 32, data at 52.
    const auto good = SprConv::BuildSprite({{MakePicture(2, 1, {Red, Blue}), 0, 0}});
    // The offsets in the table hold only for this exact layout: at 52 a 4-byte row offset, 2 more
    // bytes, a 4-byte span and two one-byte palette indexes. A change of size in the writer stops
    // the test here.
    ASSERT_EQ(good.size(), 52u + 4 + 2 + 4 + 2);
    struct Case {
        const char* name;
        std::size_t at; // where to write, or the length to cut to when cut is set
        std::uint32_t value;
        bool cut;
    };
    // The span entry's halves are 0 and 3 against a width of 2, and index 5 exceeds a palette of
    // 2. The last entry sets the 16-bit height to 9, which needs 9 * 4 = 36 bytes of row offsets
    // where the data has 12; its upper half rewrites the low half of the following data offset
    // with the proper 52, so just the height changes.
    const Case cases[] = {
        {"truncated header", 10, 0, true},
        {"truncated data", 60, 0, true},
        {"bad magic", 0, 0x52505346 + 1, false},
        {"bad version", 4, 2, false},
        {"no frames", 8, 0, false},
        {"huge frame count", 8, 0x10000000, false},
        {"palette too large", 12, 300, false},
        {"file size beyond the bytes", 16, 65, false},
        {"data offset beyond the file", 32 + 8, 1000, false},
        {"data size beyond the file", 32 + 12, 100, false},
        {"unknown pixel kind", 32 + 16, 7, false},
        {"row offset outside the data", 52, 200, false},
        {"span beyond the width", 52 + 4 + 2, 0x00030000, false},
        {"index beyond the palette", 52 + 4 + 2 + 4, 0x0105, false},
        {"palette opacity above 31", 24, 0x20FF0000, false},
        {"image taller than its row table", 32 + 6, 9 | 52u << 16, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        if (c.cut)
            bytes.resize(c.at);
        else
            Poke32(bytes, c.at, c.value);
        files.files["bad.spr"] = bytes;
        std::vector<std::uint8_t> buffer(bytes.size() + 8);
        EXPECT_NE(Spr_Load("bad.spr", buffer.data(), DWORD(bytes.size())), 0) << c.name;
        EXPECT_TRUE(files.open.empty()) << c.name;
    }
    files.files["good.spr"] = good;
    // A buffer smaller than the file is never written past.
    std::vector<std::uint8_t> small(good.size() + 16, 0xEE);
    EXPECT_NE(Spr_Load("good.spr", small.data(), 40), 0);
    EXPECT_EQ(small[40], 0xEE);
    // A name of 260 characters is refused before anything is opened.
    const std::string longName(260, 'a');
    // Stored under the long name too, so the length alone can cause the refusal.
    files.files[longName] = good;
    std::vector<std::uint8_t> buffer(good.size());
    EXPECT_NE(Spr_Load(longName.c_str(), buffer.data(), DWORD(buffer.size())), 0);
    EXPECT_NE(Spr_Load("missing.spr", buffer.data(), DWORD(buffer.size())), 0);
    EXPECT_NE(Spw_Load("good.spr", buffer.data(), DWORD(buffer.size())), 0); // a sprite is not a world
    EXPECT_EQ(Spr_Load("good.spr", buffer.data(), DWORD(buffer.size())), 0);
    EXPECT_TRUE(files.open.empty());
}

class SpriteWorldTest : public SpriteLibraryTest {
protected:
    // Face size 8; frame 0 has a 2 by 2 part at (3, 4) of face 0 and a 1 by 1 at (7, 0) of face 1.
    std::vector<std::uint8_t> World()
    {
        SprConv::WorldFrame frame;
        frame.faces[0] = SprConv::FacePart{MakePicture(2, 2, {Red, Clear, Green, Blue}), 3, 4};
        frame.faces[1] = SprConv::FacePart{MakePicture(1, 1, {Blue}), 7, 0};
        return Load("w.spw", SprConv::BuildWorld(8, {frame, SprConv::WorldFrame{}}), true);
    }
};

TEST_F(SpriteWorldTest, DrawsPartsOntoFacesInsideTheClip)
{
    const auto world = World();
    EXPECT_EQ(Spr_GetNb(world.data()), 2);
    std::vector<std::uint32_t> face(64, 0);
    SprTarget target{face.data(), 8, 0, 8, 0, 4}; // columns 0..3 only
    ASSERT_EQ(Spw_Aff(world.data(), &target, 0, 0), 0);
    std::vector<std::uint32_t> expected(64, 0);
    expected[4 * 8 + 3] = 0xFF0000;
    expected[5 * 8 + 3] = 0x00FF00;
    EXPECT_EQ(face, expected);
    SprRect rect{};
    Spw_Getz(world.data(), &target, 0, 0, &rect);
    EXPECT_EQ((std::vector<LONG>{rect.x, rect.y, rect.width, rect.height}), (std::vector<LONG>{3, 4, 1, 2}));
    Spw_Getz(world.data(), &target, 1, 0, &rect); // frame 1 has no part there
    EXPECT_EQ(rect.width, 0);
    for (auto [frame, faceIndex] : {std::pair{2, 0}, {-1, 0}, {0, 6}, {0, -1}})
        EXPECT_NE(Spw_Aff(world.data(), &target, frame, faceIndex), 0);
    EXPECT_EQ(face, expected);

    std::vector<std::uint32_t> texels(4, 0x55);
    // The texture holds just the 2 by 2 part, starting at texel 0 instead of at (3, 4). Its clear
    // pixel overwrites 0x55 with 0, and the top byte stays 0, unlike the opacity Spr_AffTexture
    // writes.
    SprTarget whole{texels.data(), 2, 0, 8, 0, 8};
    ASSERT_EQ(Spw_AffTexture(world.data(), &whole, 0, 0, 0, 0), 0);
    EXPECT_EQ(texels, (std::vector<std::uint32_t>{0xFF0000, 0, 0x00FF00, 0x0000FF}));
}

TEST_F(SpriteWorldTest, CollidesWithTheFacePixelOfTheFramePart)
{
    const auto world = World();
    struct Case {
        SprPoint pixel;
        LONG frame;
        LONG face;
        LONG hit;
    };
    // Pixels are given in face coordinates, with no draw position: (4, 5) less the part's corner
    // (3, 4) is (1, 1), blue. The last two rows hold coordinates at the ends of a 32-bit LONG,
    // where taking off the corner can overflow, and must still miss.
    const Case cases[] = {
        {{3, 4}, 0, 0, 1},                 // red
        {{4, 4}, 0, 0, 0},                 // clear inside the part
        {{4, 5}, 0, 0, 1},                 // blue
        {{2, 4}, 0, 0, 0},                 // left of the part
        {{3, 6}, 0, 0, 0},                 // below the part
        {{3, 4}, 0, 1, 0},                 // the same pixel of face 1: nothing there
        {{7, 0}, 0, 1, 1},                 // face 1's part
        {{7, 0}, 0, 0, 0},                 // and not on face 0
        {{3, 4}, 1, 0, 0},                 // frame 1 has no parts
        {{3, 4}, 2, 0, 0},                 // no such frame
        {{3, 4}, -1, 0, 0},                // nor this one
        {{3, 4}, 0, 6, 0},                 // no such face
        {{3, 4}, 0, -1, 0},                // nor this one
        {{0x7FFFFFFF, 4}, 0, 0, 0},        // far off the face
        {{3, LONG(0x80000000u)}, 0, 0, 0}, // and the other way
    };
    for (const Case& c : cases)
        EXPECT_EQ(Spw_Collision(world.data(), &c.pixel, c.frame, c.face), c.hit)
            << c.pixel.x << "," << c.pixel.y << " frame " << c.frame << " face " << c.face;
    EXPECT_EQ(Spw_Collision(world.data(), nullptr, 0, 0), 0);
}

TEST_F(SpriteWorldTest, EachFaceCollidesWithItsOwnPartOnly)
{
    // Face k ("ft", "bk", "up", "dn", "lf", "rt") holds one pixel at (k, 7 - k).
    SprConv::WorldFrame frame;
    for (int k = 0; k < 6; ++k)
        frame.faces[std::size_t(k)] = SprConv::FacePart{MakePicture(1, 1, {Green}), k, 7 - k};
    const auto world = Load("faces.spw", SprConv::BuildWorld(8, {frame}), true);
    for (LONG face = 0; face < 6; ++face)
        for (LONG at = 0; at < 6; ++at) {
            const SprPoint pixel{at, 7 - at};
            // Face 2, for instance, is hit at (2, 5) but not at (3, 4), which is face 3's, so
            // parts swapped between faces would show.
            EXPECT_EQ(Spw_Collision(world.data(), &pixel, 0, face), face == at ? 1 : 0)
                << "face " << face << " pixel of face " << at;
        }
}

} // namespace
