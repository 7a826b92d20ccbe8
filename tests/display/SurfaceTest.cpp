/*
 * Checks the surface record, the scoped lock set and the inclusive clip rectangle without any
 * graphics device. Surfaces are filled in by Set, marked through flags while locked and cleared by
 * Reset. The lock set marks surfaces as they are added and releases them when its scope ends, so
 * those tests use inner blocks and look at the flags after the closing brace. A surface that
 * throws on demand covers the failure paths.
 */
#include "display/surface/ClipRect.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Tarnwel::CSurface;

TEST(Surface, SetKeepsThePitchOnlyForOneLevel)
{
    struct Case {
        LONG pitch;
        DWORD levels;
        LONG expected;
    };
    // A given pitch survives only with 0 or 1 levels. From 2 levels on it falls back to the width,
    // so 40 becomes 32, as does a pitch of 0 at any level count.
    const Case cases[] = {{40, 1, 40}, {0, 1, 32}, {40, 0, 40}, {40, 2, 32}, {40, 5, 32}, {0, 3, 32}};
    for (const Case& c : cases) {
        int marker = 0;
        CSurface surface;
        surface.Set(32, 16, PF_R5G6B5, c.pitch, &marker, 0x40000000, c.levels);
        EXPECT_EQ(surface.pitch, c.expected) << c.pitch << " " << c.levels;
        EXPECT_EQ(surface.bits, &marker);
        // This form takes no pixel pointer and must clear the one left by the call before it.
        surface.Set(32, 16, PF_R5G6B5, c.pitch, 0, c.levels);
        EXPECT_EQ(surface.bits, nullptr);
        EXPECT_EQ(CSurface(32, 16, PF_R5G6B5, c.pitch, 0, c.levels).pitch, c.expected);
    }
}

TEST(Surface, EmptyAndReset)
{
    const CSurface empty;
    // The fields are joined with OR, so the result is 0 only if each of them is 0.
    EXPECT_EQ(empty.flags | empty.levels | empty.width | empty.height | empty.format, 0u);
    EXPECT_EQ(empty.pitch, 0);
    EXPECT_EQ(empty.bits, nullptr);
    EXPECT_FALSE(empty.IsLocked());

    int marker = 0;
    CSurface surface;
    surface.Set(8, 4, PF_X8R8G8B8, 10, &marker, 0x30000000, 1);
    EXPECT_TRUE(surface.IsLocked());
    // Reset drops what belongs to a lock, the pointer, pitch and flags, but keeps size, format and
    // level count.
    surface.Reset();
    EXPECT_EQ(surface.bits, nullptr);
    EXPECT_EQ(surface.pitch, 0);
    EXPECT_EQ(surface.flags, 0u);
    EXPECT_EQ(surface.width, 8u);
    EXPECT_EQ(surface.height, 4u);
    EXPECT_EQ(surface.format, DWORD(PF_X8R8G8B8));
    EXPECT_EQ(surface.levels, 1u);
}

TEST(Surface, LockSetUndoesOnlyItsOwnLocksAndKeepsOwnership)
{
    CSurface owned;
    owned.flags = Tarnwel::SurfaceOwnsMemory;
    CSurface viewport;
    viewport.flags = Tarnwel::SurfaceLockViewport | Tarnwel::SurfaceViewportMark;
    {
        Tarnwel::CSurfaceLocks locks;
        locks.Lock(&owned, Tarnwel::SurfaceLockWrite);
        // This surface already carries a viewport lock, so the lock set must neither add its read
        // flag nor remove the viewport flags at the end. A null surface, below, is simply passed
        // over.
        locks.Lock(&viewport, Tarnwel::SurfaceLockRead);
        locks.Lock(nullptr, Tarnwel::SurfaceLockRead);
        EXPECT_EQ(owned.flags, Tarnwel::SurfaceOwnsMemory | Tarnwel::SurfaceLockWrite);
        EXPECT_EQ(viewport.flags, Tarnwel::SurfaceLockViewport | Tarnwel::SurfaceViewportMark);
    }
    // The set has been destroyed by now. Only the write flag it added is gone; clearing the whole
    // word would also lose the ownership mark.
    EXPECT_EQ(owned.flags, Tarnwel::SurfaceOwnsMemory);
    EXPECT_EQ(viewport.flags, Tarnwel::SurfaceLockViewport | Tarnwel::SurfaceViewportMark);
}

namespace {

// A surface whose lock or unlock throws, as a Direct3D surface's does on a failed call.
class FailingSurface : public CSurface {
public:
    // Both switches start off, so a test turns on just the failure it needs.
    bool failLock = false;
    bool failUnlock = false;
    void VirtualLock(DWORD) override
    {
        if (failLock)
            throw std::runtime_error("lock");
    }
    void VirtualUnlock() override
    {
        if (failUnlock)
            throw std::runtime_error("unlock");
    }
};

} // namespace

TEST(Surface, FailedLocksAndUnlocksLeaveNoSurfaceMarkedLocked)
{
    FailingSurface refused;
    refused.failLock = true;
    {
        Tarnwel::CSurfaceLocks locks;
        EXPECT_THROW(locks.Lock(&refused, Tarnwel::SurfaceLockWrite), std::runtime_error);
        // The exception leaves Lock, but the mark must be taken back first, or the surface would
        // look locked with no lock behind it.
        EXPECT_FALSE(refused.IsLocked());
    }

    // An unlock that throws at the end of the scope is logged there; the others still unlock.
    FailingSurface first;
    // The throw happens while the lock set is being destroyed. Destructors are noexcept by
    // default, so an exception escaping there would end the program.
    first.failUnlock = true;
    CSurface second;
    {
        Tarnwel::CSurfaceLocks locks;
        locks.Lock(&first, Tarnwel::SurfaceLockRead);
        locks.Lock(&second, Tarnwel::SurfaceLockWrite);
    }
    EXPECT_FALSE(first.IsLocked());
    EXPECT_FALSE(second.IsLocked());

    // Past the three slots a lock is refused in every build, not only under assert.
    CSurface four[4];
    {
        Tarnwel::CSurfaceLocks locks;
        // The first three surfaces fill the slots; the fourth call returns without marking its
        // surface, so nothing is left that the set could not undo.
        for (CSurface& surface : four)
            locks.Lock(&surface, Tarnwel::SurfaceLockRead);
        EXPECT_TRUE(four[2].IsLocked());
        EXPECT_FALSE(four[3].IsLocked());
    }
    EXPECT_FALSE(four[0].IsLocked());
}

TEST(ClipRect, InclusiveBoundsAndClipping)
{
    const CClipRect whole(0, 0, 639, 479);
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.top, 0);
    EXPECT_EQ(whole.right, 639);
    EXPECT_EQ(whole.bottom, 479);
    EXPECT_EQ(whole.Width(), 640);
    EXPECT_EQ(whole.Height(), 480);
    // A Windows RECT excludes its right and bottom edges, so both grow by one: 639 becomes 640.
    const RECT windows = whole.ToRECT();
    EXPECT_EQ(windows.right, 640);
    EXPECT_EQ(windows.bottom, 480);

    struct Case {
        CClipRect rect;
        bool valid;
        CClipRect clipped;
    };
    // The area of 8 x 8 has columns and rows 0 to 7. A rectangle starting at column 8 or ending at
    // -1 misses it, and one with right 2 and left 3 is empty from the start.
    const Case cases[] = {
        {CClipRect(2, 3, 5, 6), true, CClipRect(2, 3, 5, 6)},
        {CClipRect(-4, -1, 3, 2), true, CClipRect(0, 0, 3, 2)},
        {CClipRect(6, 5, 20, 30), true, CClipRect(6, 5, 7, 7)},
        {CClipRect(8, 0, 12, 3), false, {}},
        {CClipRect(-5, 0, -1, 3), false, {}},
        {CClipRect(3, 3, 2, 3), false, {}},
    };
    for (const Case& c : cases) {
        const CClipResult result = ClipToArea(c.rect, 8, 8);
        EXPECT_EQ(result.valid, c.valid);
        // The clipped rectangle is only compared when the result is valid; the empty braces in the
        // other cases are placeholders.
        if (c.valid) {
            EXPECT_EQ(result.rect, c.clipped);
        }
    }
}
