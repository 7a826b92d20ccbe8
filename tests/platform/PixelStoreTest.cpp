// Sizing the pixel blocks of surfaces and texture levels, and refusing the sizes no block can
// hold.

#include "platform/raster/PixelStore.h"

#include <gtest/gtest.h>

TEST(PixelStore, RowsArePaddedToFourBytesAndTooLargeBlocksAreRefused)
{
    struct Case {
        const char* what;
        D3DFORMAT format;
        unsigned width, height;
        bool made;
        std::size_t pitch, size;
    };
    // Pitch is the bytes in a row, rounded up to four: three 16-bit pixels take 6 bytes and are
    // stored as 8. DXT1 packs 4x4 pixels into 8 bytes, so 5x5 needs two by two blocks: pitch 16,
    // size 32. The 512-wide case is 4096 bytes a row times 262145 rows, one row over 1 GiB.
    // Rounding 0xFFFFFFFE up to blocks in 32 bits gives 0xFFFFFFFE + 3 = 1, hence no block rows,
    // and the huge height would pass as empty.
    const Case cases[] = {
        {"32-bit pixels", D3DFMT_A8R8G8B8, 3, 2, true, 12, 24},
        {"16-bit row padded", D3DFMT_R5G6B5, 3, 1, true, 8, 8},
        {"compressed blocks", D3DFMT_DXT1, 5, 5, true, 16, 32},
        {"no pixels", D3DFMT_X8R8G8B8, 0, 0, true, 0, 0},
        {"a row past the largest volume", D3DFMT_A16B16G16R16, 512, 512 * 512 + 1, false, 0, 0},
        {"beyond the largest", D3DFMT_A8R8G8B8, 65536, 65536, false, 0, 0},
        {"a product past 64 bits", D3DFMT_A16B16G16R16, 0xFFFFFFFF, 0xFFFFFFFF, false, 0, 0},
        {"a block row count that wraps", D3DFMT_DXT5, 4, 0xFFFFFFFE, false, 0, 0},
        {"a block row width that wraps", D3DFMT_DXT1, 0xFFFFFFFF, 4, false, 0, 0},
    };
    for (const Case& c : cases) {
        PixelStore store;
        EXPECT_EQ(store.Allocate(*FindFormat(c.format), c.width, c.height), c.made) << c.what;
        EXPECT_EQ(store.pitch, c.pitch) << c.what;
        EXPECT_EQ(store.bytes.size(), c.size) << c.what;
        EXPECT_EQ(store.width, c.made ? c.width : 0u) << c.what;
        EXPECT_EQ(store.height, c.made ? c.height : 0u) << c.what;
    }
}

TEST(PixelStore, ARefusedSizeEmptiesABlockThatHeldPixels)
{
    PixelStore store;
    ASSERT_TRUE(store.Allocate(*FindFormat(D3DFMT_A8R8G8B8), 2, 2));
    store.WritePixel(1, 1, 0xFF00FF00);
    // A refusal also has to clear what the earlier success left, or the old 2x2 size would outlive
    // the failed request.
    EXPECT_FALSE(store.Allocate(*FindFormat(D3DFMT_A8R8G8B8), 65536, 65536));
    EXPECT_TRUE(store.bytes.empty());
    EXPECT_EQ(store.width, 0u);
    EXPECT_EQ(store.height, 0u);
}
