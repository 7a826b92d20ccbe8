/*
 * Checks how image buffers and memory surfaces lay out, describe and own their pixels. A buffer is
 * built or recreated, then its address, pitch, size and flags are compared with offsets worked out
 * by hand. Locking points the description at one mip level and unlocking puts level 0 back, so the
 * two calls go in pairs. An ownership flag separates memory the object allocated from memory it
 * was given or shares.
 */
#include "display/image/ImageBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

using Tarnwel::SurfaceOwnsMemory;

namespace {

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

} // namespace

// Pitch counts pixels, so level 0 takes pitch x height x 4 bytes in this format: 96 x 32 x 4 =
// 12288 for the wider row.
TEST(ImageBuffer, PitchRuleAndAlignment)
{
    struct Case {
        DWORD width, height;
        LONG pitch;
        DWORD levels;
        LONG expectedPitch;
    };
    const Case cases[] = {
        {64, 32, 0, 1, 64},  // pitch 0 -> width
        {64, 32, 96, 1, 96}, // a wider row is kept
        {64, 32, 96, 3, 64}, // several levels ignore the pitch
    };
    for (const Case& c : cases) {
        CImageBuffer buffer(c.width, c.height, PF_A8R8G8B8, c.pitch, c.levels);
        EXPECT_EQ(buffer.pitch, c.expectedPitch);
        EXPECT_EQ(buffer.flags, SurfaceOwnsMemory);
        ASSERT_NE(buffer.bits, nullptr);
        EXPECT_EQ(Address(buffer.bits) % 64, 0u);
        // The last byte of the last row of level 0 is ours to write.
        auto* last = static_cast<std::uint8_t*>(buffer.bits) + (std::size_t(c.expectedPitch) * c.height * 4 - 1);
        *last = 1;
    }
}

TEST(ImageBuffer, NoLevelsLeaveTheBufferEmpty)
{
    CImageBuffer buffer(16, 16, PF_R8G8B8, 0, 0);
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.bits, nullptr);
    buffer.Recreate(16, 16, PF_R8G8B8, 0, 1);
    ASSERT_FALSE(buffer.IsEmpty());
    // Recreating with no levels must also drop the block made just before, not merely skip a new
    // allocation.
    buffer.Recreate(16, 16, PF_R8G8B8, 0, 0);
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.bits, nullptr);
}

TEST(ImageBuffer, LockDescribesMipLevelsAndUnlockRestores)
{
    CImageBuffer buffer(64, 32, PF_A8R8G8B8, 0, 3);
    void* level0 = buffer.bits;
    // The caller sets the lock flag before VirtualLock and clears it with the mask before
    // VirtualUnlock.
    buffer.flags |= Tarnwel::SurfaceLockWrite;
    buffer.VirtualLock(2);
    EXPECT_EQ(buffer.width, 16u);
    EXPECT_EQ(buffer.height, 8u);
    EXPECT_EQ(buffer.pitch, 16);
    // Levels follow one another without gaps: level 2 starts after 64 x 32 x 4 = 8192 and 32 x 16
    // x 4 = 2048 bytes, at offset 10240.
    EXPECT_EQ(Address(buffer.bits), Address(level0) + 64 * 32 * 4 + 32 * 16 * 4);
    buffer.flags &= Tarnwel::SurfaceUnlockMask;
    buffer.VirtualUnlock();
    EXPECT_EQ(buffer.width, 64u);
    EXPECT_EQ(buffer.height, 32u);
    EXPECT_EQ(buffer.pitch, 64);
    EXPECT_EQ(buffer.bits, level0);

    // A level at or past the count describes no memory: nothing changes.
    buffer.VirtualLock(3);
    EXPECT_EQ(buffer.width, 64u);
    EXPECT_EQ(buffer.bits, level0);
    buffer.VirtualUnlock();
}

// A single level may have a pitch wider than its row, which must survive locking even with a level
// number out of range. The second round shows that the first unlock left nothing behind.
TEST(ImageBuffer, OneLevelKeepsItsDescriptionThroughLocks)
{
    CImageBuffer buffer(8, 4, PF_R8G8B8, 40, 1);
    void* bits = buffer.bits;
    for (int round = 0; round < 2; ++round) {
        buffer.VirtualLock(5);
        EXPECT_EQ(buffer.width, 8u);
        EXPECT_EQ(buffer.pitch, 40);
        EXPECT_EQ(buffer.bits, bits);
        buffer.VirtualUnlock();
        EXPECT_EQ(buffer.pitch, 40);
    }
}

TEST(ImageBuffer, NegativePitchStartsAtTheLastRow)
{
    CImageBuffer buffer(4, 3, PF_X8R8G8B8, -4, 1);
    ASSERT_NE(buffer.bits, nullptr);
    auto* bits = static_cast<std::uint8_t*>(buffer.bits);
    // Rows run upwards in memory, so bits points two rows of 16 bytes past the start of the block.
    // It is the start of the block that is aligned, not bits.
    std::uintptr_t top = Address(bits) - 4 * 4 * 2;
    EXPECT_EQ(top % 64, 0u);
    bits[buffer.pitch * 4 * 2] = 7; // row 2 is the first row of the block
    EXPECT_EQ(*reinterpret_cast<std::uint8_t*>(top), 7);
}

// After a release the size, format and level count still read as before, so only IsEmpty or bits
// tells whether there is memory.
TEST(ImageBuffer, ReleaseKeepsTheSize)
{
    CImageBuffer buffer(16, 8, PF_R5G6B5, 0, 2);
    buffer.Release();
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.bits, nullptr);
    EXPECT_EQ(buffer.pitch, 0);
    EXPECT_EQ(buffer.flags, 0u);
    EXPECT_EQ(buffer.width, 16u);
    EXPECT_EQ(buffer.height, 8u);
    EXPECT_EQ(buffer.format, PF_R5G6B5);
    EXPECT_EQ(buffer.levels, 2u);
}

TEST(ImageBuffer, PaletteSharesTheBlock)
{
    CImageBuffer buffer(4, 2, PF_P8, 256, 1, PF_A8R8G8B8);
    CMemorySurface& palette = buffer.GetPalette();
    ASSERT_NE(palette.bits, nullptr);
    EXPECT_EQ(palette.flags & SurfaceOwnsMemory, 0u);
    // The palette comes first in the block and the pixels follow its 256 entries of four bytes.
    // The palette does not own its memory, since the buffer frees the whole block.
    EXPECT_EQ(Address(buffer.bits), Address(palette.bits) + 256 * 4);
    buffer.RecreateWithPalette(2, 2, PF_P8, 16, 1, PF_R5G6B5);
    EXPECT_EQ(buffer.GetPalette().width, 16u);
    EXPECT_EQ(Address(buffer.bits), Address(buffer.GetPalette().bits) + 16 * 2);
    // The destructor frees the block once; ASan reports a second free.
}

TEST(ImageBuffer, SizesThatOverflowLeaveAnEmptyBuffer)
{
    // The size comes to almost 2^65 bytes, more than 64 bits can count. The buffer must end up
    // empty rather than with a block of a wrapped size, and locking it must stay harmless.
    CImageBuffer buffer(0x7FFFFFFFu, 0xFFFFFFFFu, PF_A8R8G8B8, 0, 1);
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.bits, nullptr);
    buffer.VirtualLock(0);
    EXPECT_EQ(buffer.bits, nullptr);
    buffer.VirtualUnlock();
}

TEST(MemorySurface, OwnsOnlyWhatItAllocated)
{
    std::uint8_t memory[16] = {};
    CMemorySurface surface(2, 2, PF_X8R8G8B8, memory);
    EXPECT_EQ(surface.bits, memory);
    EXPECT_EQ(surface.flags, 0u);
    surface.Recreate(3, 1, PF_R8G8B8);
    EXPECT_EQ(surface.flags, SurfaceOwnsMemory);
    ASSERT_NE(surface.bits, nullptr);
    EXPECT_EQ(surface.pitch, 3);
    // Attaching replaces the surface's own block with the caller's array. Release then only lets
    // go of it, as an array on the stack must never be freed.
    surface.Attach(2, 2, PF_X8R8G8B8, memory);
    EXPECT_EQ(surface.bits, memory);
    surface.Release();
    EXPECT_EQ(surface.bits, nullptr);
    EXPECT_EQ(surface.width, 2u);
}
