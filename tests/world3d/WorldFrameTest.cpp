// A world frame over a frame surface in memory: the software road's copy into the colour
// image and back, at the frame surface's own pitch, and what each road leaves in its context.

#include "support/LinkDouble.h"
#include "world3d/3DWorld.h"
#include "world3d/unreached/WorldRenderContext.h"

#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"

#include "support/ReducedTo565.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A frame surface whose rows are pitch pixels apart, reachable only while locked, as a
// display's back buffer is.
class PitchedSurface : public Tarnwel::CSurface {
public:
    // Members are initialised in the order they are declared, and the size of pixels is computed
    // from bytes, so bytes has to stay declared before pixels.
    PitchedSurface(DWORD width, DWORD height, DWORD format, LONG rowPitch)
        : rowPitch(rowPitch), bytes(GetPixelFormat(format).BytesPerPixel()),
          pixels(std::size_t(rowPitch) * height * bytes)
    {
        Set(width, height, format, rowPitch, 0, 1);
        // Since 29 is odd, 256 bytes in a row are all different (7, 36, 65 and so on, wrapping at
        // 256), so a row copied from the wrong offset does not look right by chance.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 29 + 7);
    }
    // The pointer is given out on locking and taken back on unlocking, so code that uses bits
    // outside a lock meets null. The vector is never resized, so each lock yields the same
    // address.
    void VirtualLock(DWORD) override
    {
        bits = pixels.data();
        pitch = rowPitch;
    }
    void VirtualUnlock() override { bits = nullptr; }

    // The picture without the gaps at the ends of its rows.
    std::vector<std::uint8_t> Rows() const
    {
        std::vector<std::uint8_t> rows;
        for (DWORD y = 0; y < height; ++y) {
            // Rows start rowPitch pixels apart but only width pixels are taken. At 4 bytes a
            // pixel, width 9 and pitch 14, rows start 56 bytes apart and 36 bytes of each are
            // kept.
            const auto first = pixels.begin() + std::ptrdiff_t(y) * rowPitch * bytes;
            rows.insert(rows.end(), first, first + std::ptrdiff_t(width) * bytes);
        }
        return rows;
    }

    LONG rowPitch;
    std::size_t bytes;
    std::vector<std::uint8_t> pixels;
};

// The link is declared first, so it is built before the world and destroyed after it.
struct WorldFrame : testing::Test {
    LinkDouble link;
    C3DWorld world;
};

// The two sizes differ, so mixing up rows and columns changes the result.
constexpr DWORD Width = 9;
constexpr DWORD Height = 6;

TEST_F(WorldFrame, TheSoftwareRoadCopiesTheFrameThroughTheColourImageAtItsPitch)
{
    struct Case {
        const char* what;
        DWORD format;
        LONG pitch;
        bool reduced;
    };
    // The last field says whether a pixel loses bits on its way through the 16-bit colour image.
    // Eight bits a channel are cut down to 5, 6 and 5, while the two 16-bit formats must come back
    // unchanged.
    const Case cases[] = {
        {"6-bit green", PF_R5G6B5, LONG(Width), false},
        {"5-bit green, pitch past the width", PF_X1R5G5B5, LONG(Width) + 3, false},
        {"8-bit green", PF_X8R8G8B8, LONG(Width), true},
        {"8-bit green, pitch past the width", PF_X8R8G8B8, LONG(Width) + 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PitchedSurface frame(Width, Height, c.format, c.pitch);
        // The link holds a bare pointer to a surface that lives for one pass, so each pass sets it
        // again before initialising the world.
        link.screenSurface = &frame;
        world.Initialize();
        const std::vector<std::uint8_t> before = frame.pixels;
        const std::vector<std::uint8_t> rows = frame.Rows();

        world.BeginFrame();
        // The surface and both images stay locked from BeginFrame to EndFrame, not just during the
        // copies.
        EXPECT_TRUE(frame.IsLocked());
        EXPECT_TRUE(world.GetColorImage().IsLocked());
        EXPECT_TRUE(world.GetTargetImage().IsLocked());
        world.EndFrame();
        EXPECT_FALSE(frame.IsLocked());
        EXPECT_FALSE(world.GetColorImage().IsLocked());
        EXPECT_FALSE(world.GetTargetImage().IsLocked());

        if (!c.reduced) {
            // Nothing is drawn in between, so the copy there and back must restore each byte, gaps
            // and the unused bit of X1R5G5B5 included.
            EXPECT_EQ(frame.pixels, before);
            continue;
        }
        EXPECT_EQ(frame.Rows(), ReducedTo565(rows, Width, Height));
        // The gaps at the ends of the rows are not written.
        for (DWORD y = 0; y < Height; ++y)
            for (std::size_t i = Width * frame.bytes; i < std::size_t(c.pitch) * frame.bytes; ++i) {
                // With a pitch of 14 this visits bytes 36 to 55 of each row; where the pitch
                // equals the width the loop has nothing to visit.
                const std::size_t at = y * std::size_t(c.pitch) * frame.bytes + i;
                EXPECT_EQ(frame.pixels[at], before[at]) << y << ", " << i;
            }
    }
}

// Four bits of green match none of the widths the copy handles. The frame goes on without it: the
// colour image stays zero, and EndFrame must not write those zeros back over the surface.
TEST_F(WorldFrame, AGreenWidthTheCopyDoesNotKnowIsNotCopied)
{
    PitchedSurface frame(Width, Height, PF_A4R4G4B4, LONG(Width));
    link.screenSurface = &frame;
    world.Initialize();
    const std::vector<std::uint8_t> before = frame.pixels;
    world.BeginFrame();
    // The image is read before EndFrame, while it is still locked and its bits can be reached.
    const auto* colour = static_cast<const std::uint16_t*>(world.GetColorImage().bits);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(std::vector<std::uint16_t>(colour, colour + Width * Height),
              std::vector<std::uint16_t>(Width * Height, 0));
    world.EndFrame();
    EXPECT_EQ(frame.pixels, before);
}

TEST_F(WorldFrame, EachRoadEmptiesItsContextsListsAndFlushesItsDeferredRecords)
{
    PitchedSurface frame(Width, Height, PF_R5G6B5, LONG(Width));
    link.screenSurface = &frame;
    world.Initialize();
    for (bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware" : "software");
        link.hardwareRendering = hardware;
        CWorldRenderContext& active = hardware ? world.GetHardwareContext() : world.GetSoftwareContext();
        CWorldRenderContext& other = hardware ? world.GetSoftwareContext() : world.GetHardwareContext();
        // Both contexts are filled afresh on each pass, so the lists left by the software pass do
        // not affect the hardware one. Only the context of the chosen road may then be emptied;
        // the other must keep its 2 records and 1 copy.
        for (CWorldRenderContext* context : {&active, &other}) {
            context->deferred.assign(2, DeferredRecord{});
            context->materialCopies.emplace_back();
            context->sortedDeferred.clear();
        }
        world.BeginFrame();
        EXPECT_TRUE(active.deferred.empty());
        EXPECT_TRUE(active.materialCopies.empty());
        EXPECT_EQ(other.deferred.size(), 2u);
        EXPECT_EQ(other.materialCopies.size(), 1u);
        // The frame surface is locked on the software road only.
        EXPECT_EQ(frame.IsLocked(), !hardware);

        // Records of the frame are flushed, in depth order, by its end.
        active.deferred.assign(3, DeferredRecord{});
        // Keys 2, 1, 2 have to come out as records 1, 0, 2: the smallest key first, and equal keys
        // in the order they were added.
        active.deferred[0].depthKey = 2.0f;
        active.deferred[1].depthKey = 1.0f;
        active.deferred[2].depthKey = 2.0f;
        world.EndFrame();
        ASSERT_EQ(active.sortedDeferred.size(), 3u);
        // The sorted list holds pointers into deferred, so it is valid only until that vector is
        // cleared or grows.
        EXPECT_EQ(active.sortedDeferred[0], &active.deferred[1]);
        EXPECT_EQ(active.sortedDeferred[1], &active.deferred[0]);
        EXPECT_EQ(active.sortedDeferred[2], &active.deferred[2]);
        EXPECT_TRUE(other.sortedDeferred.empty());
        EXPECT_FALSE(frame.IsLocked());
    }
}

} // namespace
