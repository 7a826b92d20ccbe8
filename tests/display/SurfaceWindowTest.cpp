// Showing a surface in a window: the window's pixels read back through the window layer show
// the surface at its own size from the top-left corner, in its own colours.

#include "display/surface/PixelFormat.h"
#include "display/surface/SurfaceWindow.h"
#include "platform/win32/PresentedFrame.h"
#include "platform/win32/Window.h"

#include "MemorySurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

class SurfaceWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA description{};
        description.lpfnWndProc = DefWindowProcA;
        description.lpszClassName = "SurfaceWindow";
        RegisterClassA(&description); // fails harmlessly when an earlier test registered it
        window = CreateWindowExA(0, "SurfaceWindow", "SurfaceWindow", WS_POPUP, 0, 0, 12, 6, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        // The window has shown a black frame.
        const std::vector<std::uint32_t> black(12 * 6, 0);
        SetPresentedFrame(window, black.data(), 12 * 4, 12, 6);
    }
    void TearDown() override
    {
        ForgetPresentedFrame(window);
        DestroyWindow(window);
    }

    // The window's pixels, 0x00RRGGBB, top row first; empty when it shows nothing.
    std::vector<std::uint32_t> Shown(int& width, int& height) const
    {
        std::vector<std::uint32_t> pixels;
        if (!CopyPresentedFrame(window, pixels, width, height))
            pixels.clear();
        return pixels;
    }

    HWND window = nullptr;
};

// A two-colour picture of 5 by 3: red columns 0 and 1, blue after them.
DWORD PictureColour(DWORD x) { return x < 2 ? 0xFFFF0000 : 0xFF0000FF; }

} // namespace

TEST_F(SurfaceWindowTest, EveryFormatShowsItsOwnColoursAtItsOwnSize)
{
    for (DWORD format :
         {DWORD(PF_X8R8G8B8), DWORD(PF_A8R8G8B8), DWORD(PF_R5G6B5), DWORD(PF_X1R5G5B5), DWORD(PF_R8G8B8)}) {
        SCOPED_TRACE(PixelFormatTable[format].name);
        // A pitch wider than the picture: rows are read at the surface's own pitch.
        MemorySurface surface(format, 5, 3, 7);
        for (DWORD y = 0; y < 3; ++y)
            for (DWORD x = 0; x < 5; ++x)
                surface.Put(x, y, PackColor(format, PictureColour(x)));
        ASSERT_TRUE(ShowSurfaceInWindow(window, &surface));
        int width = 0;
        int height = 0;
        const std::vector<std::uint32_t> shown = Shown(width, height);
        ASSERT_EQ(width, 12);
        ASSERT_EQ(height, 6);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 12; ++x) {
                const std::uint32_t pixel = shown[std::size_t(y) * 12 + x];
                // Channels full or empty, whatever the width of the surface's own.
                const std::uint32_t levels = ((pixel & 0x800000) ? 0xFF0000u : 0) | ((pixel & 0x8000) ? 0xFF00u : 0) |
                                             ((pixel & 0x80) ? 0xFFu : 0);
                const std::uint32_t expected = x < 5 && y < 3 ? PictureColour(DWORD(x)) & 0xFFFFFF : 0;
                ASSERT_EQ(levels, expected) << x << ", " << y;
            }
        }
        EXPECT_EQ(surface.flags, 0u);
    }
}

TEST_F(SurfaceWindowTest, ABitmapSurfaceShowsThroughItsOwnHeader)
{
    CBitmapSurface bitmap(20, 2);
    ASSERT_NE(bitmap.bits, nullptr);
    auto* pixels = static_cast<std::uint32_t*>(bitmap.bits);
    for (DWORD i = 0; i < 40; ++i)
        pixels[i] = i % 20 < 10 ? 0x00123456u : 0x00ABCDEFu;
    ASSERT_TRUE(ShowBitmapSurfaceInWindow(window, &bitmap));
    int width = 0;
    int height = 0;
    const std::vector<std::uint32_t> shown = Shown(width, height);
    ASSERT_EQ(shown.size(), 12u * 6u);
    // Cut at the window's right edge.
    EXPECT_EQ(shown[0], 0x123456u);
    EXPECT_EQ(shown[12 + 11], 0xABCDEFu);
    EXPECT_EQ(shown[2 * 12], 0u);
}

TEST_F(SurfaceWindowTest, NothingToShowOrNowhereToShowItFails)
{
    MemorySurface empty(PF_X8R8G8B8, 0, 0);
    MemorySurface surface(PF_X8R8G8B8, 4, 4);
    MemorySurface luminance(PF_L8, 4, 4);
    EXPECT_FALSE(ShowSurfaceInWindow(window, nullptr));
    EXPECT_FALSE(ShowSurfaceInWindow(window, &empty));
    EXPECT_FALSE(ShowSurfaceInWindow(window, &luminance));
    EXPECT_FALSE(ShowSurfaceInWindow(reinterpret_cast<HWND>(0x7777), &surface));
    EXPECT_FALSE(ShowBitmapSurfaceInWindow(window, nullptr));
    int width = 0;
    int height = 0;
    const std::vector<std::uint32_t> shown = Shown(width, height);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0u), 12 * 6);
}
