// Child windows on the presented screen: what GDI draws into a shown child of the device window
// shows over each presented frame, at its place in the parent's client area and cut to it, read
// back from the window's screen pixels.

#include "D3D9TestDevice.h"

#include "platform/gdi/GdiDraw.h"
#include "platform/win32/PresentedFrame.h"
#include "platform/win32/Window.h"
#include "support/WindowScreen.h"

#include <vector>

namespace {

constexpr int ClientWidth = 16;
constexpr int ClientHeight = 12;

constexpr std::uint32_t Green = 0x00FF00;
constexpr std::uint32_t Red = 0xFF0000;
constexpr std::uint32_t Blue = 0x0000FF;
constexpr std::uint32_t Yellow = 0xFFFF00;
constexpr std::uint32_t White = 0xFFFFFF;

// A picture of the client area, 0x00RRGGBB words.
struct Picture {
    int width = ClientWidth;
    int height = ClientHeight;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(width) * height, Green);

    // Fills the part of the rectangle inside the picture.
    void Fill(int left, int top, int right, int bottom, std::uint32_t rgb)
    {
        for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(width, right); ++x)
                pixels[std::size_t(y) * width + x] = rgb;
    }
};

class D3D9ChildWindowTest : public D3D9Fixture {
protected:
    void SetUp() override
    {
        WNDCLASSA description{};
        description.lpfnWndProc = DefWindowProcA;
        description.lpszClassName = "PresentParent";
        RegisterClassA(&description); // fails harmlessly when an earlier test registered it
        parent = CreateWindowExA(0, "PresentParent", "", WS_POPUP, 0, 0, ClientWidth, ClientHeight, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        D3D9Fixture::TearDown();
        DestroyWindow(parent);
    }

    // A device presenting into the parent, its back buffer cleared to clear (0xAARRGGBB).
    void PresentInto(D3DFORMAT format, UINT width, UINT height, D3DCOLOR clear)
    {
        D3DPRESENT_PARAMETERS parameters = EngineParameters(width, height, format);
        parameters.hDeviceWindow = parent;
        CreateDevice(parameters);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0), D3D_OK);
    }

    // A child of owner at (x, y) of its client area, filled with rgb through GDI.
    static HWND Child(HWND owner, int x, int y, int width, int height, std::uint32_t rgb, DWORD shown = WS_VISIBLE)
    {
        HWND child = CreateWindowExA(0, "PresentParent", "", WS_CHILD | shown, x, y, width, height, owner, nullptr,
                                     nullptr, nullptr);
        EXPECT_NE(child, nullptr);
        HDC dc = GetDC(child);
        EXPECT_NE(dc, nullptr);
        const RECT all{0, 0, width, height};
        // COLORREF is 0x00BBGGRR.
        HBRUSH brush = CreateSolidBrush((rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(child, dc);
        return child;
    }

    std::vector<std::uint32_t> Screen()
    {
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels = WindowScreen(parent, width, height);
        EXPECT_EQ(width, ClientWidth);
        EXPECT_EQ(height, ClientHeight);
        return pixels;
    }

    // The parent's kept frame, its top bytes cleared.
    Picture Kept() const
    {
        Picture kept;
        EXPECT_TRUE(CopyPresentedFrame(parent, kept.pixels, kept.width, kept.height));
        for (std::uint32_t& pixel : kept.pixels)
            pixel &= 0x00FFFFFF;
        return kept;
    }

    HWND parent = nullptr;
};

} // namespace

TEST_F(D3D9ChildWindowTest, ShownChildrenShowOverEveryBackBufferFormat)
{
    struct Case {
        D3DFORMAT format;
        D3DCOLOR clear;
    };
    // The back buffer's alpha shows nothing: an A8R8G8B8 one cleared transparent shows its colour.
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, 0xFF000000 | Green},
        {D3DFMT_A8R8G8B8, Green},
        {D3DFMT_R5G6B5, 0xFF000000 | Green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        PresentInto(c.format, ClientWidth, ClientHeight, c.clear);
        HWND red = Child(parent, 2, 3, 5, 4, Red);
        // A grandchild is cut to its parent's client area.
        Child(red, 3, 2, 6, 6, Yellow);
        // Made later, so above the red one; cut at the parent's right edge.
        HWND blue = Child(parent, 6, 1, 14, 3, Blue);
        // A hidden child hides its shown child; a destroyed one shows nothing.
        HWND hidden = Child(parent, 0, 0, 2, 12, White, 0);
        Child(hidden, 0, 0, 2, 2, White);
        DestroyWindow(Child(parent, 10, 8, 3, 3, White));

        Picture expected;
        expected.Fill(2, 3, 7, 7, Red);
        expected.Fill(5, 5, 7, 7, Yellow);
        expected.Fill(6, 1, 16, 4, Blue);
        EXPECT_EQ(Screen(), expected.pixels);
        // The window's kept frame is what the screen shows; the back buffer stays as drawn.
        EXPECT_EQ(Kept().pixels, expected.pixels);
        IDirect3DSurface9* back = BackBuffer();
        if (c.format == D3DFMT_R5G6B5)
            EXPECT_EQ(Pixel16(back, 3, 4), 0x07E0);
        else
            EXPECT_EQ(Pixel32(back, 3, 4) & 0x00FFFFFF, Green);
        back->Release();

        // Hiding a child takes its children with it; moving the parent moves them all.
        ShowWindow(red, SW_HIDE);
        Picture withoutRed;
        withoutRed.Fill(6, 1, 16, 4, Blue);
        EXPECT_EQ(Screen(), withoutRed.pixels);
        ASSERT_TRUE(SetWindowPos(parent, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE));
        ShowWindow(red, SW_SHOW);
        EXPECT_EQ(Screen(), expected.pixels);
        ASSERT_TRUE(SetWindowPos(parent, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE));

        for (HWND child : {red, blue, hidden})
            DestroyWindow(child);
        EXPECT_EQ(Screen(), Picture().pixels);
        device->Release();
        device = nullptr;
    }
}

TEST_F(D3D9ChildWindowTest, ABackBufferOfAnotherSizeScalesItsChildrenWithIt)
{
    // Half the client size: each back buffer pixel shows two by two pixels of the client area.
    PresentInto(D3DFMT_X8R8G8B8, ClientWidth / 2, ClientHeight / 2, 0xFF000000 | Green);
    Child(parent, 4, 2, 4, 4, Red);
    Picture expected;
    expected.Fill(4, 2, 8, 6, Red);
    EXPECT_EQ(Screen(), expected.pixels);
    // The kept frame is the back buffer's size.
    Picture kept{ClientWidth / 2, ClientHeight / 2};
    kept.Fill(2, 1, 4, 3, Red);
    const Picture shown = Kept();
    EXPECT_EQ(shown.width, kept.width);
    EXPECT_EQ(shown.pixels, kept.pixels);
}
