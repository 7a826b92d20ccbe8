/*
 * Checks how the pixels under marked mask cells are saved into one byte store and put back, on
 * image buffers in memory with no display. Each test marks rectangles in the six masks, calls
 * SaveMaskedFacePixels, and then either inspects the store's layout and size or overwrites the
 * faces and calls RestoreMaskedFacePixels. The restore has no layout of its own to go by, so the
 * masks must stay unchanged between the two calls.
 */
#include "items/PanoramaFaces.h"

#include "display/image/ImageBuffer.h"
#include "display/surface/FaceCellMask.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Six locked faces of distinct pixel values, and their six masks set up as a panorama sets
// them up.
struct Panorama {
    // The images stay locked for the whole life of the object, which keeps their bits pointers
    // usable by the faces and by the helpers below.
    explicit Panorama(DWORD side, EPixelFormat format = PF_A8R8G8B8, LONG pitch = 0)
    {
        for (int k = 0; k < CPanoramaFaces::FaceCount; ++k) {
            images[std::size_t(k)] = std::make_unique<CImageBuffer>(side, side, format, pitch, 1);
            CImageBuffer& image = *images[std::size_t(k)];
            image.VirtualLock(0);
            auto* bytes = static_cast<std::uint8_t*>(image.bits);
            const std::size_t size = RowBytes(k) * side;
            // The i / 251 term makes rows differ: a 1024 face's row is 4096 bytes, a multiple of
            // 256, so i * 7 alone would repeat in every row and hide a row mix-up.
            for (std::size_t i = 0; i < size; ++i)
                bytes[i] = std::uint8_t(i * 7 + std::size_t(k) * 31 + i / 251);
            faces.SetFace(k, &image);
            // The grid is 1024 wide whatever the face's side, so a cell is 16 pixels wide and a
            // 512 face uses only the first 32 of the 64 cells.
            masks[std::size_t(k)].SetUp(1024, 1024);
        }
    }
    // The pitch counts pixels, not bytes, and is read from the image because the constructor may
    // be given 0. A 512 face of 16-bit pixels with pitch 544 has rows of 1088 bytes.
    std::size_t RowBytes(int k) const
    {
        const CImageBuffer& image = *images[std::size_t(k)];
        return std::size_t(image.pitch) * (image.format == PF_A8R8G8B8 ? 4 : 2);
    }
    std::vector<std::uint8_t> Pixels(int k) const
    {
        const auto* bytes = static_cast<const std::uint8_t*>(images[std::size_t(k)]->bits);
        return {bytes, bytes + RowBytes(k) * images[std::size_t(k)]->height};
    }
    std::uint8_t* Row(int k, std::size_t y) const
    {
        return static_cast<std::uint8_t*>(images[std::size_t(k)]->bits) + y * RowBytes(k);
    }

    // Owns the images that faces only points to; declared first, so it is destroyed last.
    std::array<std::unique_ptr<CImageBuffer>, CPanoramaFaces::FaceCount> images;
    std::array<CFaceCellMask, CPanoramaFaces::FaceCount> masks;
    CPanoramaFaces faces;
};

} // namespace

TEST(PanoramaFaces, RunsAreStoredFromTheRightEndOfTheRowLeftwards)
{
    Panorama panorama(1024);
    // Row 10 of face 2: cells 0 and 1, and cell 5.
    panorama.masks[2].MarkRect({10, 10, 31, 0});
    panorama.masks[2].MarkRect({10, 10, 95, 80});
    panorama.faces.SaveMaskedFacePixels(panorama.masks.data());

    const std::uint8_t* row = panorama.Row(2, 10);
    const std::vector<std::uint8_t>& store = panorama.faces.GetStore();
    ASSERT_EQ(store.size(), 4096u);
    EXPECT_EQ(std::memcmp(store.data(), row + 80 * 4, 16 * 4), 0) << "cell 5 first";
    // Only the order of the runs is reversed; inside a run the pixels keep their left-to-right
    // order. Cell 5 fills bytes 0 to 63, cells 0 and 1 bytes 64 to 191.
    EXPECT_EQ(std::memcmp(store.data() + 64, row, 32 * 4), 0) << "then cells 0 and 1";
    EXPECT_EQ(store[64 + 128], 0) << "nothing after the runs";
}

TEST(PanoramaFaces, FacesAreStoredInOrderSkippingUnmarkedOnes)
{
    Panorama panorama(1024);
    // Face 4 is marked before face 1 to show that the store follows the face number and not the
    // order of marking.
    panorama.masks[4].MarkRect({0, 0, 15, 0});
    panorama.masks[1].MarkRect({3, 3, 31, 16});
    panorama.faces.SaveMaskedFacePixels(panorama.masks.data());
    const std::vector<std::uint8_t>& store = panorama.faces.GetStore();
    EXPECT_EQ(std::memcmp(store.data(), panorama.Row(1, 3) + 16 * 4, 64), 0);
    EXPECT_EQ(std::memcmp(store.data() + 64, panorama.Row(4, 0), 64), 0);
}

TEST(PanoramaFaces, TheStoreGrowsInWholeStepsAndNeverShrinks)
{
    struct Case {
        int rows;
        std::size_t size;
    };
    // Full rows of 32-bit pixels on a 1024 face are 4,096 bytes each.
    const Case cases[] = {{0, 4096}, {1, 4096}, {2, 12288}, {3, 12288}, {4, 20480}, {5, 20480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // A new panorama for each case, as a store kept from a larger one would not shrink.
        Panorama panorama(1024);
        if (c.rows > 0)
            panorama.masks[0].MarkRect({0, c.rows - 1, 1023, 0});
        panorama.faces.SaveMaskedFacePixels(panorama.masks.data());
        EXPECT_EQ(panorama.faces.GetStore().size(), c.size);
    }

    Panorama panorama(1024);
    panorama.masks[0].MarkRect({0, 4, 1023, 0});
    panorama.faces.SaveMaskedFacePixels(panorama.masks.data());
    // Without this the five rows would still be marked and the second save would need the full
    // 20480 bytes anyway.
    panorama.masks[0].Clear();
    panorama.masks[0].MarkRect({0, 0, 15, 0});
    panorama.faces.SaveMaskedFacePixels(panorama.masks.data());
    EXPECT_EQ(panorama.faces.GetStore().size(), 20480u);
}

TEST(PanoramaFaces, SaveScribbleRestoreGivesTheFacesBack)
{
    struct Case {
        const char* what;
        DWORD side;
        EPixelFormat format;
        LONG pitch;
    };
    const Case cases[] = {
        {"32-bit 1024 faces", 1024, PF_A8R8G8B8, 0},
        {"16-bit 512 faces with the software pitch", 512, PF_R5G6B5, 512 + 32},
        {"32-bit 768 faces", 768, PF_A8R8G8B8, 768 + 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Panorama panorama(c.side, c.format, c.pitch);
        const long side = long(c.side);
        // Twenty sprite rectangles spread over the faces, some past the face's right edge.
        for (int i = 0; i < 20; ++i) {
            const int left = (i * 97) % int(side);
            // At most side - 101, so the rectangle's last row, 99 further down, stays inside the
            // face.
            const int top = (i * 53) % int(side - 100);
            // For a 512 face, i = 5 gives left 485 and right 634, so cells beyond the picture are
            // marked too.
            panorama.masks[std::size_t(i % 6)].MarkRect({top, top + 99, left + 149, left});
        }
        std::array<std::vector<std::uint8_t>, 6> before;
        for (int k = 0; k < 6; ++k)
            before[std::size_t(k)] = panorama.Pixels(k);
        panorama.faces.SaveMaskedFacePixels(panorama.masks.data());
        // The whole row is overwritten, padding included, so only the restore can bring the old
        // bytes back.
        for (int k = 0; k < 6; ++k)
            for (long y = 0; y < side; ++y)
                std::memset(panorama.Row(k, std::size_t(y)), 0xEE, panorama.RowBytes(k));
        panorama.faces.RestoreMaskedFacePixels(panorama.masks.data());
        for (int k = 0; k < 6; ++k) {
            const std::vector<std::uint8_t> after = panorama.Pixels(k);
            const CFaceCellMask& mask = panorama.masks[std::size_t(k)];
            const std::size_t bytesPerPixel = c.format == PF_A8R8G8B8 ? 4 : 2;
            // Every pixel under a marked cell is back, every other keeps the scribble.
            std::size_t wrong = 0;
            for (long y = 0; y < side; ++y)
                for (long x = 0; x < side; ++x) {
                    // The leftmost cell is the top bit of the row's 64-bit mask: x = 80 lies in
                    // cell 5, which is bit 58.
                    const bool covered = (mask.rowMasks[std::size_t(y)] >> (63 - x / long(mask.cellWidth))) & 1;
                    const std::size_t at = std::size_t(y) * panorama.RowBytes(k) + std::size_t(x) * bytesPerPixel;
                    // Only the first byte of each pixel is compared.
                    const std::uint8_t expected = covered ? before[std::size_t(k)][at] : 0xEE;
                    wrong += after[at] != expected;
                }
            EXPECT_EQ(wrong, 0u) << "face " << k;
        }
    }
}

TEST(PanoramaFaces, RestoreBeforeAnySaveWritesNothing)
{
    Panorama panorama(512);
    // Marks alone must not be enough: with nothing saved there are no bytes to copy back.
    panorama.masks[0].MarkRect({0, 10, 511, 0});
    const std::vector<std::uint8_t> before = panorama.Pixels(0);
    panorama.faces.RestoreMaskedFacePixels(panorama.masks.data());
    EXPECT_EQ(panorama.Pixels(0), before);
    // Not even the 4096 bytes that a save with no marks allocates.
    EXPECT_TRUE(panorama.faces.GetStore().empty());
}
