#include "display/PixelFormat.h"
#include "display/Spr.h"
#include "display/Surface.h"
#include "foundation/Camera.h"
#include "sprconv/SpriteWriter.h"

#include "SpriteCore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A core in hardware mode whose first camera has the display's size and whose second the
// interface's.
class HardwareCore : public SpriteCore {
public:
    HardwareCore(unsigned format, int displayWidth, int displayHeight, int interfaceWidth, int interfaceHeight)
        : SpriteCore(format)
    {
        cameras[0].SetProjection(cameras[0].GetFieldOfView(), displayWidth, displayHeight, 4, 3);
        cameras[1].SetProjection(cameras[1].GetFieldOfView(), interfaceWidth, interfaceHeight, 4, 3);
    }

    bool IsHardwareRendering() const override { return true; }
    const CCamera& GetCamera(unsigned index) const override { return cameras[index == 0 ? 0 : 1]; }

    CCamera cameras[2];
};

std::vector<LONG> Fields(const SprRect& r) { return {r.x, r.y, r.width, r.height}; }

TEST(SprHardwareTest, FrameRectanglesArePlacedInInterfacePixels)
{
    struct Case {
        int displayWidth, displayHeight;
        LONG x, y;
        std::vector<LONG> rect;
    };
    // The image is 2 x 1 with offset (1, 1); 800 x 600 scales by 4 / 5, truncated toward 0.
    const Case cases[] = {
        {800, 600, 100, 50, {81, 41, 2, 1}},
        {800, 600, 9, 4, {8, 4, 2, 1}},    // 7.2, 3.2
        {800, 600, -3, -3, {-1, -1, 2, 1}}, // -2.4, inside the widened clip
        {640, 480, 9, 4, {10, 5, 2, 1}},
        {0, 0, 9, 4, {10, 5, 2, 1}},        // no display size: nothing to scale by
    };
    for (const Case& c : cases) {
        HardwareCore core(PF_X8R8G8B8, c.displayWidth, c.displayHeight, 640, 480);
        InitializeSprLib();
        core.Store("a.spr", sprconv::BuildSprite({{{2, 1, {0xFFFF0000, 0xFF0000FF}}, 1, 1}}));
        CSpr sprite;
        ASSERT_TRUE(sprite.Load("a.spr"));
        const Tarnwel::CSurface screen(640, 480, PF_X8R8G8B8, 0, 0, 1);
        SprRect rect{};
        sprite.GetFrameRect(&screen, c.x, c.y, 0, rect);
        EXPECT_EQ(Fields(rect), c.rect) << c.displayWidth << " " << c.x << "," << c.y;
    }
}

} // namespace
