/*
 * Checks the life of a CTextTiles: null surfaces before Create, a system-memory text surface of
 * the asked size and five square tiles after it, and null again after Release.
 */
#include "display/device/Direct3DSurface.h"
#include "display/device/Direct3DTexture.h"
#include "display/text/TextTiles.h"

#include "TextScreen.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTilesTest, TheTextSurfaceAndFiveAlphaTilesExistOnlyOnceCreated)
{
    InitializeDisplayOnce();
    CTextTiles tiles;
    EXPECT_EQ(tiles.GetTextSurface(), nullptr);
    EXPECT_EQ(tiles.GetTile(16), nullptr);

    ASSERT_TRUE(tiles.Create(320, 80));
    Tarnwel::CDirectDrawSurface* text = tiles.GetTextSurface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->width, 320u);
    EXPECT_EQ(text->height, 80u);
    EXPECT_EQ(text->format, DWORD(PF_X8R8G8B8));
    ASSERT_NE(text->GetSurface(), nullptr);
    EXPECT_EQ(text->GetSurface()->GetPool(), D3DPOOL_SYSTEMMEM);

    struct Case {
        unsigned size;
        DWORD tile;
    };
    // GetTile rounds up to the next of 16, 32, 64, 128 and 256: 17 gives 32 and 129 gives 256. A
    // size of 0 gets the smallest tile and one above 256 the largest, so a caller with 1000 must
    // not expect the tile to hold it.
    const Case cases[] = {{0, 16},    {16, 16},   {17, 32},   {32, 32},   {33, 64},   {64, 64},
                          {100, 128}, {128, 128}, {129, 256}, {256, 256}, {1000, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Tarnwel::CDirectDrawSurface* tile = tiles.GetTile(c.size);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->width, c.tile);
        EXPECT_EQ(tile->height, c.tile);
        // Alpha must survive whatever the display's format is.
        EXPECT_EQ(tile->format, DWORD(PF_A8R8G8B8));
        ASSERT_NE(tile->GetTexture(), nullptr);
        EXPECT_NE(tile->GetTexture()->GetTexture(), nullptr);
    }

    tiles.Release();
    EXPECT_EQ(tiles.GetTextSurface(), nullptr);
    EXPECT_EQ(tiles.GetTile(256), nullptr);
}

} // namespace
