/*
 * Takes the display through a whole life, from Initialize through scheduled frames to a closed
 * window and process exit, and checks its modes, format mapping, clears and resets. The smoke test
 * runs in a child process, where FrameTick pushes SDL events in one pass and looks for their
 * effect in the next. The child reports through stderr and its exit code, since its variables are
 * not visible to the parent. The last test makes a display in the test process itself and leaves
 * it there.
 */
#include "support/BackBufferPixel.h"
#include "display/device/DeviceResource.h"
#include "display/device/Direct3DWindow.h"
#include "display/device/Display.h"
#include "display/surface/PixelFormat.h"
#include "display/input/Input.h"
#include "foundation/Application.h"
#include "foundation/Task.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Counts the frame task's passes. It selects the step in FrameTick, and Shutdown prints it for the
// parent to match.
int g_pass = 0;

// Addresses the event to the display's window. Writing through event.window also serves key and
// motion events, because SDL lays out windowID at the same place in all three. The event is passed
// by value and SDL copies it into its queue.
void Push(SDL_Event event)
{
    event.window.windowID = SDL_GetWindowID(GetSDLWindow(CDisplay::GetWindowHandle()));
    SDL_PushEvent(&event);
}

// Stands for the core's frame task: draws a frame, injects input, checks what the window
// task read at the start of the pass, and finally closes the window.
int FrameTick(CTask*)
{
    ++g_pass;
    CDisplay::BeginScene();
    CDisplay::Clear(1, CColor(0xFF102030), 1.0f, 0);
    CDisplay::EndScene();
    CDisplay::Present();
    SDL_Event event{};
    switch (g_pass) {
    case 1:
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = SDL_SCANCODE_SPACE;
        Push(event);
        // The members of SDL_Event share storage, so the key event's fields are wiped before the
        // motion event is filled in.
        event = SDL_Event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = 12;
        event.motion.yrel = 34;
        Push(event);
        break;
    case 2:
        // The key table is not indexed by SDL scancodes: space, 44 in SDL, appears at 0x39. The
        // motion of 12 and 34 arrives unchanged. An abort ends the child without exit code 0 and
        // so fails the test.
        if (g_keyboard.keyState[0x39] != 1 || g_mouse.x != 12 || g_mouse.y != 34)
            std::abort();
        std::fputs("input read\n", stderr);
        break;
    case 3:
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        Push(event);
        break;
    // A fourth pass means the close event of pass 3 did not end the program; aborting keeps the
    // child from running on forever.
    default:
        std::fputs("window still open\n", stderr);
        std::abort();
    }
    return 0;
}

int Shutdown(CApplication*)
{
    std::fprintf(stderr, "shutdown after %d passes\n", g_pass);
    return 0;
}

TEST(DisplaySmokeTest, CreatesRunsPassesAndClosesThroughTheExitRoad)
{
    // The process has to exit inside TaskScheduler::Run. If Run returned, the statement would
    // finish without exiting and the death test would fail. The pattern demands the input message
    // before the shutdown message, with any other output between them, and exactly 3 passes.
    EXPECT_EXIT(
        {
            SetShutdownCallback(CApplicationCallback(Shutdown).Clone());
            CDisplayMode mode;
            mode.width = 640;
            mode.height = 480;
            mode.displayFormat = 27;
            mode.depthFormat = 63;
            CDisplay::Initialize(mode);
            if (!CDisplay::IsActive() || CDisplay::GetMode().width != 640 || !CDisplay::GetD3DDevice())
                std::abort();
            CTask frame;
            frame.SetTickCallback(CFunctionCallback<CTask*>(FrameTick));
            frame.Start();
            TaskScheduler::Run();
            std::fputs("scheduler ended\n", stderr);
        },
        ::testing::ExitedWithCode(0), "input read\n(.|\n)*shutdown after 3 passes");
}

// The record before the first Initialize, read in a process of its own: in this one an earlier
// test may have made the display. The child runs this test alone from the start.
void ExitWithTheBlankRecord()
{
    // Not all zero: vertical sync and the back buffer count start at 1.
    const CDisplayMode& mode = CDisplay::GetMode();
    const bool blank = mode.flags == 0 && mode.width == 0 && mode.height == 0 && mode.verticalSync == 1 &&
                       mode.backBufferCount == 1 && mode.displayFormat == 0 && mode.depthFormat == 0;
    if (!blank)
        std::fprintf(stderr, "record %u %u %u %u %u %u %u\n", mode.flags, mode.width, mode.height, mode.verticalSync,
                     mode.backBufferCount, mode.displayFormat, mode.depthFormat);
    std::exit(blank ? 0 : 1);
}

TEST(DisplayTest, ModeAndFormatsBeforeAnyDevice)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style runs the test program afresh for the child instead of forking the
    // present state. The old style is put back afterwards so that other death tests keep theirs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithTheBlankRecord(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_EQ(CDisplay::GetProjectionType(), 8u);

    // Pairs a requested format with the one used on the device. PF_D32 and PF_LIND24S8 map to
    // themselves, and so does 200, which shows that a number without a substitute passes through.
    struct Case {
        DWORD format;
        DWORD device;
    } cases[] = {{PF_B5G6R5, PF_R5G6B5},
                 {PF_JPEG24, PF_A8R8G8B8},
                 {PF_D32, PF_D32},
                 {PF_P2, PF_P8},
                 {PF_A8P8, PF_A8R8G8B8},
                 {PF_A8B3G3R2, PF_A4R4G4B4},
                 {PF_B8G8R8, PF_X8R8G8B8},
                 {PF_X8Z24, PF_Z24X8},
                 {PF_JPEG8, PF_L8},
                 {PF_LIND24S8, PF_LIND24S8},
                 {200, 200}};
    for (const Case& c : cases)
        EXPECT_EQ(CDisplay::GetDeviceFormat(c.format), c.device) << c.format;
}

// Counts releases and restores separately, so a reset that did only one of them, or did one twice,
// would show.
class CountingResource : public CDeviceResource {
public:
    void ReleaseDeviceObject() override { ++released; }
    void RestoreDeviceObject() override { ++restored; }
    int released = 0;
    int restored = 0;
};

TEST(DisplayTest, ClearsByEngineFlagsAndResetsAroundTheResources)
{
    CDisplayMode mode;
    mode.width = 64;
    mode.height = 48;
    mode.displayFormat = 27;
    mode.depthFormat = 63;
    CDisplay::Initialize(mode);
    ASSERT_NE(CDisplay::GetD3DDevice(), nullptr);
    EXPECT_EQ(CDisplay::GetWindowHandle(), GetDirect3DWindow().GetHandle());
    EXPECT_EQ(CDisplay::GetMode().width, 64u);
    EXPECT_EQ(BackBufferPixel() & 0xFFFFFF, 0u); // the first clear

    // The order matters, since each case starts from the colour the last one left. Flag 8 clears
    // to red; 6 leaves the colour alone, so red is expected and not green; 1 clears to blue; 3
    // contains 1 and clears as well.
    struct Case {
        DWORD flags;
        DWORD color;
        DWORD expected;
    } cases[] = {
        {8, 0xFFFF0000, 0xFF0000}, {6, 0xFF00FF00, 0xFF0000}, {1, 0xFF0000FF, 0x0000FF}, {3, 0xFF123456, 0x123456}};
    for (const Case& c : cases) {
        CDisplay::Clear(c.flags, CColor(c.color), 1.0f, 0);
        EXPECT_EQ(BackBufferPixel() & 0xFFFFFF, c.expected) << c.flags;
    }

    CountingResource resource;
    // The device is given a pointer to a local object, so the resource has to be removed again
    // before the test ends.
    CDisplay::GetDevice()->AddTexture(&resource);
    IDirect3DDevice9* device = CDisplay::GetD3DDevice();
    CDisplay::Reset(mode);
    EXPECT_EQ(resource.released, 1);
    EXPECT_EQ(resource.restored, 1);
    // A reset keeps the same device object, so pointers to it stay valid; only the resources are
    // released and restored around it.
    EXPECT_EQ(CDisplay::GetD3DDevice(), device);
    EXPECT_FALSE(GetDirect3DWindow().IsMessageInput());
    CDisplay::GetDevice()->RemoveTexture(&resource);
    EXPECT_EQ(CDisplay::GetRenderTarget(0), CDisplay::GetDevice()->GetRenderTarget(0));
    EXPECT_GT(CDisplay::GetAvailableTextureMem(), 0u);
}

} // namespace
