/*
 * Checks how the core's settings and files reach the sprite library, and how a loaded sprite is
 * drawn, measured and hit-tested through CSpr. A SpriteFolder supplies the pixel format, a
 * temporary data folder and a log of its own, so it has to exist before InitializeSprLib runs.
 * Sprites are built in memory, stored as files, read back through the library's file callbacks and
 * drawn into plain pixel buffers or a MemorySurface. The library's layout is state shared between
 * tests; SpriteFolder's destructor releases it, which lets the next test choose another format.
 */
#include "display/surface/PixelFormat.h"
#include "display/sprite/Spr.h"
#include "display/sprite/SprLib.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "sprconv/SpriteWriter.h"
#include "support/TempFolder.h"

#include "MemorySurface.h"
#include "SpriteFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SprLibTest, LayoutParametersComeFromThePixelFormat)
{
    struct Case {
        const char* format;
        // After the leading byte come a shift and a loss (8 minus the channel's bits) for red,
        // green and blue: 5-6-5 red has 5 bits at bit 11, giving 11 and 8 - 5 = 3.
        std::array<BYTE, 8> expected;
    };
    const Case cases[] = {
        {"r5g6b5", {0, 11, 3, 5, 2, 0, 3, 0}},   {"x1r5g5b5", {1, 10, 3, 5, 3, 0, 3, 0}},
        {"x8r8g8b8", {2, 16, 0, 8, 0, 0, 0, 0}}, {"a8r8g8b8", {2, 16, 0, 8, 0, 0, 0, 0}},
        {"r8b8", {1, 8, 0, 0, 8, 0, 0, 0}}, // no green: shift 0, 8 - 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(SprLayoutParameters(FindPixelFormatByName(c.format)), c.expected) << c.format;
}

TEST(SprLibTest, InitialisesOnceAndLogsEachFailure)
{
    SpriteFolder core(FindPixelFormatByName("x8r8g8b8"));
    // A layout already set makes Spr_Init refuse; the file callbacks still go in.
    const BYTE params[8] = {0, 11, 3, 5, 2, 0, 3, 0};
    ASSERT_EQ(Spr_Init(SPR_INIT_CODE, params, 0), 0);
    InitializeSprLib();
    InitializeSprLib(); // guarded: no second attempt, no second line
    EXPECT_EQ(CSpr::OpenSpriteCB("absent.spr", &core.files), 0u);
    EXPECT_EQ(
        core.LogLines(),
        (std::vector<std::string>{
            "Erreur( InitializeSprLib ) : Erreur initialisation lib de sprite( les Dlls doivent être à coté de l'EXE !",
            "Erreur( CSpr \\ OpenSpriteCB ) : Ouverture fichier impossible !",
        }));
    // After a release the library takes the core's layout again.
    ReleaseSprLib();
    InitializeSprLib();
    EXPECT_EQ(core.LogLines().size(), 2u);
}

TEST(SprLibTest, HardwareSpriteDrawingDescribesTheSpriteFormatNotTheScreen)
{
    SpriteFolder core(FindPixelFormatByName("r5g6b5"));
    core.hardwareRendering = true;
    core.spriteTextureFormat = PF_A8R8G8B8;
    // The two settings above must be in place first, because the layout is chosen here and stays
    // until a release.
    InitializeSprLib();
    core.Store("a.spr", SprConv::BuildSprite({{{1, 1, {0xFFFF0000}}, 0, 0}}));
    std::vector<std::uint8_t> sprite(256);
    ASSERT_EQ(Spr_Load("a.spr", sprite.data(), DWORD(sprite.size())), 0);
    // Drawn in the library's layout: 32 bits a pixel with red in bits 16-23, not 5-6-5.
    std::uint32_t pixels[2] = {0, 0};
    const SprTarget target{pixels, 2, 0, 1, 0, 2};
    ASSERT_EQ(Spr_Aff(sprite.data(), &target, 0, 0, 0), 0);
    // A 5-6-5 draw would leave 0xF800 in the low half instead. The mask drops the top byte, which
    // is not part of the check.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[1], 0u);
}

TEST(SprLibTest, ReadCallbackReadsTheCountInPiecesAndRefusesCountZero)
{
    SpriteFolder core(FindPixelFormatByName("r5g6b5"));
    std::vector<std::uint8_t> bytes(600000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7);
    core.Store("big.bin", bytes);
    const DWORD id = CSpr::OpenSpriteCB("big.bin", &core.files);
    ASSERT_NE(id, 0u);
    std::vector<std::uint8_t> head(10);
    EXPECT_EQ(CSpr::ReadSpriteCB(id, head.data(), 10, &core.files), 10);
    // Count 0 reads nothing, even into a buffer that could hold the rest.
    std::vector<std::uint8_t> rest(bytes.size(), 0xEE);
    EXPECT_EQ(CSpr::ReadSpriteCB(id, rest.data(), 0, &core.files), 0);
    // Byte 10 of the file is 10 * 7 = 70 (0x46), so a read of even one byte would have replaced
    // the 0xEE.
    EXPECT_EQ(rest[0], 0xEE);
    rest.resize(bytes.size() - 10);
    EXPECT_EQ(CSpr::ReadSpriteCB(id, rest.data(), LONG(rest.size()), &core.files), LONG(rest.size()));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), bytes.begin() + 10));
    // One piece for the head, three of at most 256,000 for the rest.
    EXPECT_EQ(core.decorClockUpdates, 4);
    EXPECT_EQ(CSpr::ReadSpriteCB(id, rest.data(), 5, &core.files), 0);
    CSpr::CloseSpriteCB(id, &core.files);
    EXPECT_EQ(CSpr::ReadSpriteCB(id, rest.data(), 5, &core.files), 0);
}

class SprTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the core already exists when the library is set
    // up. On destruction the sprite goes before the core, whose destructor releases the library.
    SprTest() { InitializeSprLib(); }

    // Two images: a red and a half-opaque blue pixel with offset (1, 1); a green pixel.
    void StoreSprite(const std::string& name)
    {
        core.Store(name, SprConv::BuildSprite(
                             {{{2, 1, {0xFFFF0000, 0x80000000 | 0xFF}}, 1, 1}, {{1, 1, {0xFF00FF00}}, 0, 0}}));
    }

    SpriteFolder core{FindPixelFormatByName("r5g6b5")};
    CSpr sprite;
};

TEST_F(SprTest, LoadsThroughTheFileManagerAndDrawsAtItsLevel)
{
    StoreSprite("a.spr");
    ASSERT_TRUE(sprite.Load("a.spr"));
    EXPECT_EQ(sprite.GetCount(), 2u);
    EXPECT_EQ(sprite.GetTransparency(), 31);
    MemorySurface surface(FindPixelFormatByName("r5g6b5"), 4, 3);
    surface.Fill(0);
    sprite.Draw(&surface, 0, 0, 0, false, 0.0f);
    EXPECT_FALSE(surface.IsLocked());
    EXPECT_EQ(surface.Get(1, 1), 0xF800u);
    EXPECT_EQ(surface.Get(2, 1), 0x0010u); // 255 * 136 / 256 = 135 blue, 5 bits: 16
    EXPECT_EQ(surface.Get(0, 0), 0u);
    sprite.SetTransparency(15); // covers half
    sprite.Draw(&surface, 0, 1, 0, false, 0.0f);
    // Level 15 covers 16/32: 255 * 128 / 256 = 127, in 5 bits 15, and 15 << 11 is 0x7800.
    EXPECT_EQ(surface.Get(1, 2), 0x7800u);
    for (LONG ignored : {32, -1}) {
        sprite.SetTransparency(ignored);
        EXPECT_EQ(sprite.GetTransparency(), 15);
    }
    SprRect rect{};
    // Position -2 plus offset 1 gives x = -1; the left edge and the width of 2 are reported
    // unclipped although the surface starts at 0.
    sprite.GetFrameRect(&surface, -2, 0, 0, rect);
    EXPECT_EQ((std::vector<LONG>{rect.x, rect.y, rect.width, rect.height}), (std::vector<LONG>{-1, 1, 2, 1}));
    // With the sprite at (2, 3) the offset puts its two pixels at (3, 4) and (4, 4), so (2, 3)
    // itself misses.
    EXPECT_TRUE(sprite.Collision(0, 3, 4, 2, 3, 0));
    EXPECT_FALSE(sprite.Collision(0, 2, 3, 2, 3, 0));
    EXPECT_FALSE(sprite.Collision(0, 0, 0, 0, 0, 2)); // no image 2
}

TEST_F(SprTest, DrawingALockedSurfaceLeavesItsLock)
{
    StoreSprite("a.spr");
    ASSERT_TRUE(sprite.Load("a.spr"));
    std::vector<std::string> log;
    MemorySurface surface(FindPixelFormatByName("r5g6b5"), 2, 2, 0, &log, "s");
    sprite.DrawCentered(&surface, 1, false);
    EXPECT_EQ(log, (std::vector<std::string>{"lock s 0 2", "unlock s 0"}));
    surface.flags |= Tarnwel::SurfaceLockWrite;
    surface.VirtualLock(0);
    log.clear();
    sprite.DrawCentered(&surface, 1, true);
    EXPECT_EQ(log, std::vector<std::string>{});
    EXPECT_EQ(surface.Get(1, 1), 0x07E0u);
}

TEST_F(SprTest, AFailedLoadKeepsTheSpriteItHad)
{
    StoreSprite("a.spr");
    ASSERT_TRUE(sprite.Load("a.spr"));
    auto damaged = SprConv::BuildSprite({{{1, 1, {0xFF00FF00}}, 0, 0}});
    damaged[16] = 200; // a file size beyond the file
    core.Store("bad.spr", damaged);
    core.Store("empty.spr", {});
    const std::string longName(260, 'a');
    // The cast gives the null entry the same type as the others, which the braced list needs for
    // its element type to be deduced.
    for (const char* name :
         {"missing.spr", "bad.spr", "empty.spr", longName.c_str(), static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(sprite.Load(name));
        EXPECT_EQ(sprite.GetCount(), 2u);
        EXPECT_EQ(sprite.GetName(), "a.spr");
    }
    sprite.Release();
    EXPECT_EQ(sprite.GetCount(), 0u);
    EXPECT_EQ(sprite.GetHandle(), nullptr);
}

} // namespace
