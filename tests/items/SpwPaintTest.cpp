/*
 * Paints one stored 2 by 2 red sprite into a memory surface and scans the pixels to learn where,
 * or whether, the character was drawn. The fixture opens the sprite library in the surface's
 * format and points the shared item core at that surface; each test then creates the item and
 * hands it the animation table. The other tests skip painting and ask the same item for its depth
 * and place, taken from the scene's and decor's frames, and for its sound records.
 */
#include "items/SpwItem.h"

#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "display/sprite/Spr.h"
#include "display/sprite/SprLib.h"
#include "display/surface/MemorySurface.h"
#include "display/surface/PixelFormat.h"
#include "foundation/CoreLink.h"
#include "foundation/DbCamera.h"
#include "sprconv/SpriteWriter.h"

#include "core/FrameScene.h"
#include "core/ItemFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr DWORD ScreenFormat = PF_X8R8G8B8;
constexpr int ScreenWidth = 64;
constexpr int ScreenHeight = 48;
constexpr std::uint32_t Red = 0xFFFF0000;

// A plain sprite of one 2 by 2 red image, drawn in software onto a 64 by 48 screen.
class SpwPaintTest : public testing::Test, public ItemFolder {
protected:
    SpwPaintTest()
    {
        // Closes whatever an earlier test may have left open, so that the library starts again
        // with this surface's pixel layout.
        Spr_Release();
        const std::array<BYTE, 8> layout = SprLayoutParameters(ScreenFormat);
        Spr_Init(SPR_INIT_CODE, layout.data(), 0);
        Spr_FileFonction(&CSpr::OpenSpriteCB, &CSpr::ReadSpriteCB, &CSpr::CloseSpriteCB,
                         &CCoreLink::Get().GetFileManager());
        itemCore->screenWidth = ScreenWidth;
        itemCore->screenHeight = ScreenHeight;
        itemCore->screenSurface = &screen;
        std::fill_n(static_cast<std::uint32_t*>(screen.bits), ScreenWidth * ScreenHeight, 0u);
        const std::vector<std::uint8_t> sprite =
            SprConv::BuildSprite({{{2, 2, std::vector<std::uint32_t>(4, Red)}, 0, 0}});
        Store("Spw\\guar.spr", std::string(sprite.begin(), sprite.end()));
        SpwAnimRecord& idle = params.anims["idle"];
        idle.hasLoop = true;
        // First and last are both 0 because the sprite holds a single image.
        idle.loopFirst = 0;
        idle.loopLast = 0;
        idle.loopCount = -1;
    }
    ~SpwPaintTest() override
    {
        // The item core outlives the fixture, so it must drop the pointer before the screen member
        // is destroyed.
        itemCore->screenSurface = nullptr;
        Spr_Release();
    }

    std::uint32_t Pixel(int x, int y) const
    {
        // Rows follow each other without padding: (32, 12) is element 12 * 64 + 32 = 800.
        return static_cast<const std::uint32_t*>(screen.bits)[y * ScreenWidth + x];
    }
    // The red pixels' top-left corner, or (-1, -1).
    std::array<int, 2> Drawn() const
    {
        // Going row by row, the first hit in a solid rectangle is its top-left corner. The mask
        // drops the top byte, so alpha plays no part.
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
                if ((Pixel(x, y) & 0xFFFFFF) == 0xFF0000)
                    return {x, y};
        return {-1, -1};
    }

    CMemorySurface screen{ScreenWidth, ScreenHeight, ScreenFormat};
    SpwItemParams params;
    // Declared last and so destroyed first, while the animation table it points to still exists.
    CSpwItem item;
};

} // namespace

TEST_F(SpwPaintTest, APlainSpriteIsDrawnAtItsScreenPlaceOrAtTheOrigin)
{
    ASSERT_TRUE(item.Create("Guard", "Spw\\guar.spr", 66));
    EXPECT_FALSE(item.IsSpriteWorld());
    item.SetAnimations(&params.anims);
    item.OnPaint(); // no animation
    EXPECT_EQ(Drawn(), (std::array<int, 2>{-1, -1}));

    ASSERT_TRUE(item.PlayAnim("idle", -1, true));
    struct Case {
        float x, y;
        std::array<int, 2> at;
    };
    // Screen fractions truncated to pixels; -1, -1 means no place.
    const Case cases[] = {
        {0.5f, 0.25f, {32, 12}}, {0.99f, 0.0f, {63, 0}}, {-1.0f, -1.0f, {0, 0}}, {0.1f, 0.5f, {6, 24}}};
    // 0.1 of 64 is 6.4 and gives column 6; 0.99 of 64 is 63.36 and gives 63, the last column,
    // where half of the image falls off the screen. Without a place the sprite is still painted,
    // at the origin.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Without the wipe, the scan could find the red left by the case before.
        std::fill_n(static_cast<std::uint32_t*>(screen.bits), ScreenWidth * ScreenHeight, 0u);
        item.SetPosition(c.x, c.y);
        EXPECT_EQ(item.HasScreenPosition(), c.x != -1.0f);
        item.OnPaint();
        EXPECT_EQ(Drawn(), c.at);
    }
    // The last case's place and animation still stand, so a blank screen can come from the
    // visibility alone.
    item.CItem::SetVisible(false);
    std::fill_n(static_cast<std::uint32_t*>(screen.bits), ScreenWidth * ScreenHeight, 0u);
    item.OnPaint();
    EXPECT_EQ(Drawn(), (std::array<int, 2>{-1, -1}));
}

TEST_F(SpwPaintTest, TheDepthAndPlaceComeFromTheScenesFrameAndTheDecorsFrame)
{
    ASSERT_TRUE(item.Create("Guard", "Spw\\guar.spr", 66));
    item.SetAnimations(&params.anims);
    CDecor decor;
    CScene scene;
    ASSERT_TRUE(scene.Create(&decor, "Warp_1", nullptr, 1.0f));
    item.SetDecor(&decor);
    item.SetScene(&scene);
    EXPECT_EQ(item.GetDepth(), 0.0f); // the scene has no frame

    CDbCamera camera;
    camera.name = "Warp_1";
    camera.position = {0.0f, 0.0f, 0.0f};
    decor.LoadFrames(FrameScene({FrameNode("gur", {10.0f, -5.0f, 1000.0f})}, {camera}));
    CScene framed;
    // A second scene is created once the camera of its name is loaded; the first was created
    // before any frames were.
    ASSERT_TRUE(framed.Create(&decor, "Warp_1", nullptr, 1.0f));
    item.SetScene(&framed);
    ASSERT_TRUE(item.AnchorInScene()); // the long key of "guar": "gu" and "r"
    ASSERT_TRUE(item.PlayAnim("idle", -1, true));
    EXPECT_FLOAT_EQ(item.GetPosition().z, 1000.0f);
    EXPECT_FLOAT_EQ(item.GetPosition().x, 10.0f);
    // The camera sits at the origin, so the item's z is its distance. The formula gives 0 at the
    // near plane and 1 at the far plane.
    const float n = CDecor::CameraNear, f = CDecor::CameraFar, z = 1000.0f;
    EXPECT_NEAR(item.GetDepth(), f * (z - n) / ((f - n) * z), 1e-6);
}

TEST_F(SpwPaintTest, FindStateSoundGivesTheRecordOfTheAnimationsSet)
{
    ASSERT_TRUE(item.Create("Guard", "Spw\\guar.spr", 66));
    EXPECT_EQ(item.FindStateSound("idle"), nullptr); // no animation table yet
    item.SetAnimations(&params.anims);
    // Addresses are compared, so a copy of the record would fail.
    EXPECT_EQ(item.FindStateSound("idle"), &params.anims["idle"].sounds->GetCurrentRecord());
    EXPECT_EQ(item.HasEntity("idle"), item.FindStateSound("idle"));
    EXPECT_EQ(item.FindStateSound("walk"), nullptr);
    EXPECT_EQ(item.HasEntity(nullptr), nullptr);
}
