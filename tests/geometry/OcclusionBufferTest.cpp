/*
 * Checks the occlusion buffer, a square of 16-bit depths with a pyramid of coarser levels above
 * it, and the parts of the mesh pipeline that ask it what is hidden. Depths are reciprocal, so a
 * larger number is nearer and 0 is the farthest. The tests write level 0 directly or copy it from
 * a depth surface, call BuildMips to bring the pyramid up to date, and then query rectangles,
 * boxes or faces. The last tests cover the memory surface, its locking and the ownership of its
 * pixels.
 */
#include "geometry/unreached/MeshPipeline.h"
#include "geometry/unreached/OcclusionBuffer.h"

#include "display/surface/MemorySurface.h"
#include "display/surface/PixelFormat.h"
#include "foundation/Camera.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

using Tarnwel::SurfaceLockRead;

namespace {

// The reciprocal depth whose buffer depth is d.
float Reciprocal(std::uint32_t d) { return float(d) / 32768.0f; }

// Writes level 0 behind the buffer's back, so BuildMips has to run before a query can rely on the
// new depth. The pitch counts texels, not bytes, which is why it can index 16-bit values directly.
void SetDepth(COcclusionBuffer& buffer, std::uint32_t x, std::uint32_t y, std::uint16_t depth)
{
    auto* depths = static_cast<std::uint16_t*>(const_cast<void*>(buffer.GetLevelData(0)));
    depths[y * buffer.GetLevelPitch(0) + x] = depth;
}

void FillDepth(COcclusionBuffer& buffer, std::uint16_t depth)
{
    for (std::uint32_t y = 0; y < buffer.GetSize(); ++y)
        for (std::uint32_t x = 0; x < buffer.GetSize(); ++x)
            SetDepth(buffer, x, y, depth);
}

// A 256-texel buffer over a 256-pixel screen: one pixel a texel.
std::unique_ptr<COcclusionBuffer> ScreenBuffer()
{
    auto buffer = std::make_unique<COcclusionBuffer>(256);
    buffer->SetScreenSize(256.0f, 256.0f);
    buffer->Clear();
    return buffer;
}

} // namespace

TEST(OcclusionBuffer, SizesAndLevels)
{
    struct Case {
        std::uint32_t size;
        std::uint32_t storedSize;
        int levels;
    };
    // A size of 256 halves down to 1 in 9 levels. Sizes that are not powers of two, and the power
    // of two 65536, are stored as 0 and leave a buffer without levels.
    const Case cases[] = {{256, 256, 9}, {2, 2, 2}, {0, 0, 0}, {3, 0, 0}, {384, 0, 0}, {65536, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        COcclusionBuffer buffer(c.size);
        EXPECT_EQ(buffer.GetSize(), c.storedSize);
        EXPECT_EQ(buffer.GetLevelCount(), c.levels);
        if (c.storedSize == 0) {
            // Nothing to read: every rectangle may be visible.
            buffer.SetScreenSize(640.0f, 480.0f);
            buffer.Clear();
            buffer.BuildMips();
            EXPECT_TRUE(buffer.TestRect(0, 0, 639, 479, 100.0f));
            continue;
        }
        EXPECT_EQ(buffer.GetLevelPitch(1), c.size / 2);
        // From level 1 upwards the levels lie one after another with 4 bytes a texel: for size
        // 256, level 2 starts 128 * 128 * 4 = 65536 bytes after level 1. The loop starts at 2
        // because level 0 has 16-bit texels and falls outside this rule.
        for (int level = 2; level < c.levels; ++level) {
            const std::uint32_t below = buffer.GetLevelPitch(level - 1);
            EXPECT_EQ(buffer.GetLevelPitch(level), below / 2);
            EXPECT_EQ(static_cast<const std::byte*>(buffer.GetLevelData(level)),
                      static_cast<const std::byte*>(buffer.GetLevelData(level - 1)) + std::size_t(below) * below * 4);
        }
        EXPECT_EQ(buffer.GetLevelPitch(c.levels - 1), 1u);
    }
}

TEST(OcclusionBuffer, ThePyramidKeepsTheFarthestAndTheNearest)
{
    // Eight texels a side give the levels 8, 4, 2 and 1, so level 3 below is the single top texel.
    COcclusionBuffer buffer(8);
    buffer.Clear();
    SetDepth(buffer, 0, 0, 100);
    SetDepth(buffer, 1, 0, 400);
    SetDepth(buffer, 0, 1, 300);
    SetDepth(buffer, 1, 1, 200);
    SetDepth(buffer, 7, 7, 50);
    buffer.BuildMips();
    // Only for level 1 and above, whose texels are 32 bits wide: the high half holds the
    // complement of the farthest depth and the low half the nearest depth. Thanks to the
    // complement, taking a maximum serves both halves.
    const auto texel = [&buffer](int level, std::uint32_t x, std::uint32_t y) {
        return static_cast<const std::uint32_t*>(buffer.GetLevelData(level))[y * buffer.GetLevelPitch(level) + x];
    };
    // Level 1: the complement of the farthest (smallest) depth above the nearest.
    EXPECT_EQ(texel(1, 0, 0), (std::uint32_t(0xffff - 100) << 16) | 400);
    // A cleared block has only depths of 0: the complement is 0xffff and the nearest is 0.
    EXPECT_EQ(texel(1, 1, 0), 0xffff0000u);
    EXPECT_EQ(texel(1, 3, 3), 0xffff0032u); // three depths 0 beside the 50
    // Above, the largest of each half: the farthest depth of all is 0.
    EXPECT_EQ(texel(2, 0, 0), 0xffff0190u);
    EXPECT_EQ(texel(3, 0, 0), 0xffff0190u);
}

TEST(OcclusionBuffer, ASingleTexelDecidesAlone)
{
    struct Case {
        const char* what;
        float minX, minY, maxX, maxY; // all within one texel
        std::uint32_t x, y;           // that texel
    };
    // Coordinates outside the screen are clamped to its edge, so the last two rectangles shrink to
    // the corner texels (0, 0) and (255, 255).
    const Case cases[] = {
        {"inside", 10.2f, 10.2f, 10.8f, 10.8f, 10, 10},
        {"off the top left", -50.0f, -50.0f, 0.5f, 0.5f, 0, 0},
        {"past the bottom right", 255.5f, 255.5f, 1000.0f, 1000.0f, 255, 255},
    };
    struct Depth {
        std::uint32_t rectangle;
        bool visible;
    };
    // The texel holds 1000: visible when the rectangle's nearest depth is at or before it,
    // also when the rectangle's depth is 65,536 or more and only its low bits count.
    const Depth depths[] = {{1000, true}, {999, false}, {65536 + 1000, true}, {65536 + 999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto buffer = ScreenBuffer();
        // The surroundings are much nearer than 1000. If a neighbouring texel were read instead,
        // the rectangles expected to be visible would come out hidden.
        FillDepth(*buffer, 60000);
        SetDepth(*buffer, c.x, c.y, 1000);
        buffer->BuildMips();
        for (const Depth& d : depths) {
            SCOPED_TRACE(d.rectangle);
            // These depths survive the trip through a float exactly, as they need few bits and are
            // divided by a power of two. 65536 + 1000 therefore comes back with 1000 in its low 16
            // bits.
            EXPECT_EQ(buffer->TestRect(c.minX, c.minY, c.maxX, c.maxY, Reciprocal(d.rectangle)), d.visible);
        }
    }
}

TEST(OcclusionBuffer, AClearedBufferShowsEverything)
{
    auto buffer = ScreenBuffer();
    // Fills in a wall first, so that the test fails if Clear leaves old depths behind.
    FillDepth(*buffer, 5000);
    buffer->Clear();
    buffer->BuildMips();
    // Even r = 0 is visible, because its depth 0 equals the cleared depth. r = 100 gives 3276800,
    // whose low 16 bits are 0, and passes for the same reason.
    for (float r : {0.0f, 0.001f, 1.0f, 100.0f})
        for (float size : {0.5f, 3.0f, 40.0f, 255.0f})
            EXPECT_TRUE(buffer->TestRect(0.0f, 0.0f, size, size, r));
}

TEST(OcclusionBuffer, UnreadableDepthsMayBeVisible)
{
    auto buffer = ScreenBuffer();
    FillDepth(*buffer, 60000);
    buffer->BuildMips();
    // Shows first that this rectangle is hidden at an ordinary depth, so the answers below come
    // from the unreadable values alone.
    EXPECT_FALSE(buffer->TestRect(10, 10, 20, 20, Reciprocal(1000)));
    // 1e38 * 32768 is beyond the largest float, so like infinity and NaN it gives no usable depth.
    // The answer then errs towards drawing.
    for (float r : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1e38f})
        EXPECT_TRUE(buffer->TestRect(10, 10, 20, 20, r));
    EXPECT_TRUE(buffer->TestRect(std::numeric_limits<float>::quiet_NaN(), 10, 20, 20, Reciprocal(1000)));
}

TEST(OcclusionBuffer, DepthSurfacesFillLevelZero)
{
    // A wall at depth 3000 over a 512 by 512 depth surface (2 by 2 blocks), with a far hole
    // over the pixels 200..219 of both axes: screen texels 100..109.
    struct Case {
        const char* what;
        DWORD format;
        std::uint32_t wall, hole;
    };
    // The d32 format holds the depth as a float, while z32 holds it in the upper 16 bits. The z32
    // hole has all its low bits set and an upper half of 0, so taking the wrong half would turn it
    // into the nearest depth.
    const Case cases[] = {
        {"d32", PF_D32, std::bit_cast<std::uint32_t>(3000.0f), std::bit_cast<std::uint32_t>(0.5f)},
        {"z32", PF_Z32, 3000u << 16, 0x0000ffffu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMemorySurface source(512, 512, c.format);
        auto* pixels = static_cast<std::uint32_t*>(source.bits);
        for (std::uint32_t y = 0; y < 512; ++y)
            for (std::uint32_t x = 0; x < 512; ++x)
                pixels[y * 512 + x] = (x >= 200 && x < 220 && y >= 200 && y < 220) ? c.hole : c.wall;
        auto buffer = ScreenBuffer();
        CopyDepthToOcclusion(buffer->GetDepthSurface(), source);
        // The copy must have released its read lock on the source by the time it returns.
        EXPECT_EQ(source.flags & SurfaceLockRead, 0u);
        buffer->BuildMips();
        const float behind = Reciprocal(1000);
        EXPECT_FALSE(buffer->TestRect(0, 0, 50, 50, Reciprocal(2999))) << "just behind the wall";
        // The rectangle ends at 90 and the hole starts at 100. A 64-texel block covering 64 to 127
        // would take in the hole and answer visible, so the query has to settle this on finer
        // texels.
        EXPECT_FALSE(buffer->TestRect(20, 20, 90, 90, behind)) << "beside the hole";
        EXPECT_TRUE(buffer->TestRect(0, 0, 255, 255, behind)) << "over the hole";
        EXPECT_TRUE(buffer->TestRect(102.5f, 102.5f, 103.5f, 103.5f, behind)) << "within the hole";
        // Equal depths count as visible, so a surface is not hidden by its own depth.
        EXPECT_TRUE(buffer->TestRect(0, 0, 255, 255, Reciprocal(3000))) << "at the wall";
    }
}

TEST(OcclusionBuffer, DepthCopiesStayWithinBothSurfaces)
{
    struct Case {
        const char* what;
        DWORD width, height, format;
        bool copied;
    };
    // Sizes that are not whole multiples of 256 test the block arithmetic at the edges. The colour
    // format has 4 bytes a pixel too, so it can be filled the same way but must be refused.
    const Case cases[] = {
        {"a fraction larger", 300, 260, PF_Z32, true},
        {"smaller than the buffer", 100, 40, PF_Z32, true},
        {"not a depth format", 256, 256, PF_A8R8G8B8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMemorySurface source(c.width, c.height, c.format);
        auto* pixels = static_cast<std::uint32_t*>(source.bits);
        for (DWORD i = 0; i < c.width * c.height; ++i)
            pixels[i] = 7u << 16;
        auto buffer = ScreenBuffer();
        CopyDepthToOcclusion(buffer->GetDepthSurface(), source);
        const auto* depths = static_cast<const std::uint16_t*>(buffer->GetLevelData(0));
        // The buffer starts cleared, so a refused copy leaves 0 here, while an accepted one
        // delivers the 7 from the upper half of the source pixel.
        EXPECT_EQ(depths[0], c.copied ? 7 : 0);
        // Texels that no source block reaches keep their depth.
        if (c.width < 256) {
            EXPECT_EQ(depths[255 * buffer->GetLevelPitch(0) + 255], 0);
        }
    }
}

TEST(OcclusionBuffer, TheMeshBoxTest)
{
    CCamera camera;
    camera.SetScreenCenter(128.0f, 128.0f);
    camera.SetClipRect(0, 255, 255, 0);
    camera.SetFocal(100.0f, 100.0f);
    auto buffer = ScreenBuffer();
    // 32768 / 10 is cut to 3276. A box centred at z = 20 has a depth of about 1638 and is hidden;
    // one at z = 5 has about 6553 and is nearer than the wall.
    FillDepth(*buffer, std::uint16_t(32768 / 10)); // a wall at depth 10
    buffer->BuildMips();
    CMeshPipeline pipeline(16, 16, 1);
    pipeline.occlusionBuffer = buffer.get();
    struct Case {
        const char* what;
        C3DVector centre;
        bool occluded;
    };
    // Occluded also covers boxes outside the screen: x = 100 at z = 5 projects to 128 + 100 * 100
    // / 5 = 2128, far right of 255. A box reaching before the near plane is reported as not
    // occluded.
    const Case cases[] = {
        {"behind the wall", {0, 0, 20}, true},
        {"before the wall", {0, 0, 5}, false},
        {"a corner before near", {0, 0, 1.5f}, false},
        {"beside the screen", {100, 0, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const COrientedBox box(c.centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1.0f, 1.0f, 1.0f);
        EXPECT_EQ(pipeline.IsOccluded(camera, CRelativeTransform(), box), c.occluded);
    }
}

TEST(OcclusionBuffer, FacesBehindTheDepthsAreCulled)
{
    CCamera camera;
    camera.SetScreenCenter(128.0f, 128.0f);
    camera.SetClipRect(0, 255, 255, 0);
    camera.SetFocal(100.0f, 100.0f);
    CTransform node;
    auto buffer = ScreenBuffer();
    FillDepth(*buffer, std::uint16_t(32768 / 10)); // a wall at depth 10
    buffer->BuildMips();
    // Face 0 before the wall, face 1 behind it; face 2 inside the view volume (whose sides
    // lie a pixel outside the clip rectangle) but right of the clip rectangle; vertex 9,
    // outside, used by no face.
    CMesh mesh;
    // Face 2 projects to x = 128 + 100 * 6.38 / 5 = 255.6 and, for 6.39, to 255.8: beyond the clip
    // rectangle's 255 but short of the volume's side at 256.
    mesh.positions = {{0, 0, 5},  {0, 1, 5},     {1, 0, 5},     {0, 0, 20},    {0, 1, 20},
                      {1, 0, 20}, {6.38f, 0, 5}, {6.38f, 1, 5}, {6.39f, 0, 5}, {100, 0, 5}};
    mesh.faceIndices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    mesh.vertexCount = 10;
    mesh.faceCount = 3;
    // The normals point towards the camera at the origin, and the distance is n * p, so -5 for
    // corners at z = 5. No face is then culled for facing away.
    const CPlane facing({0, 0, -1}, -5);
    mesh.facePlanes = {facing, CPlane({0, 0, -1}, -20), facing};
    CMeshPipeline pipeline(16, 16, 1);
    pipeline.occlusionBuffer = buffer.get();
    // Process has to come first: it sets the clip and face codes that OccludeFaces then works on.
    pipeline.Process(camera, node, mesh, DrawKeyGeometry | DrawKeyDeformed);
    // Vertex 9 makes clipOr nonzero although no face uses it. Together with the next check this
    // pins the starting point: face 2 passed Process, so its later culling is the work of
    // OccludeFaces.
    ASSERT_NE(pipeline.clipOr, 0u);
    ASSERT_EQ(pipeline.faceCodes[2], 0);
    pipeline.OccludeFaces(camera, mesh);
    EXPECT_EQ(pipeline.faceCodes[0], 0);
    EXPECT_EQ(pipeline.faceCodes[1], FaceCode::Culled);
    EXPECT_EQ(pipeline.faceCodes[2], FaceCode::Culled);
}

//-- The memory surface under the buffer's surfaces

TEST(MemorySurface, LockingChangesNothing)
{
    // 4 by 4 pixels of 4 bytes are exactly 64 bytes. The second surface borrows this array, so
    // deleting that surface must leave the memory alone, while the first one owns its pixels.
    std::uint8_t memory[64] = {};
    for (CMemorySurface* surface : {new CMemorySurface(4, 4, PF_A8R8G8B8), new CMemorySurface(4, 4, PF_Z32, memory)}) {
        Tarnwel::CSurface& base = *surface;
        const void* bits = base.bits;
        const LONG pitch = base.pitch;
        const DWORD flags = base.flags;
        // The level passed to the lock makes no difference: the pointer, pitch and flags are the
        // same after each lock and unlock.
        for (DWORD level = 0; level < 3; ++level) {
            base.VirtualLock(level);
            base.VirtualUnlock();
        }
        EXPECT_EQ(base.bits, bits);
        EXPECT_EQ(base.pitch, pitch);
        EXPECT_EQ(base.flags, flags);
        // Deleting through the base frees the owned pixels and the object (the address
        // sanitizer reports either left behind).
        delete &base;
    }
}

TEST(MemorySurface, DestroyingInPlaceLeavesTheObjectsMemory)
{
    // Raw storage with the class's size and alignment, so that placement new can build a surface
    // in it without allocating the object itself.
    alignas(CMemorySurface) std::byte storage[sizeof(CMemorySurface)];
    Tarnwel::CSurface* surface = new (storage) CMemorySurface(8, 8, PF_A8R8G8B8);
    // The call through the base runs the derived destructor, which frees the pixels but not the
    // storage. It must come before the storage is reused, or the first surface's pixels would
    // leak.
    surface->~CSurface();
    // The pixels are freed; the storage is the caller's and reusable.
    surface = new (storage) CMemorySurface(2, 2, PF_A8R8G8B8);
    EXPECT_NE(surface->bits, nullptr);
    surface->~CSurface();
}
