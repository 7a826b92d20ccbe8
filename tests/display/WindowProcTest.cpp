/*
 * Drives the window procedure with hand-made messages and checks what it does to the window, the
 * keyboard and mouse state and the registered callbacks. The fixture hooks counting functions into
 * the global input slots, creates a window on a fake device and calls the procedure directly, so
 * each effect can be seen as soon as the call returns. Input state and counters build up within a
 * test, which makes the order of messages matter. Teardown destroys the window and empties the
 * message queue for the next test.
 */
#include "display/input/Input.h"
#include "display/device/Window.h"
#include "platform/win32/Messages.h"
#include "support/SavedProgramInput.h"

#include <gtest/gtest.h>

namespace {

class CountingDevice : public CDevice {
public:
    void Present() override { ++presents; }
    int presents = 0;
};

// The plain window with a fake device and a count of its activation notifications.
class TestWindow : public CWindow {
public:
    void OnActivate() override { ++activations; }
    // The window presents through this fake, so a handled WM_PAINT can be seen as a count.
    CDevice* GetDevice() override { return &device; }
    // Lets a test put the window back into its creating state, in which WM_PAINT must not present.
    void SetCreating(bool creating) { m_creating = creating; }
    int activations = 0;
    CountingDevice device;
};

// The counters are globals because the callbacks are plain functions with no object to count in.
// SetUp zeroes them before each test.
int g_keyDowns = 0;
int g_keyUps = 0;
int g_buttonDowns = 0;
int g_buttonUps = 0;
int g_moves = 0;

int CountKeyDown(void*) { return ++g_keyDowns; }
int CountKeyUp(void*) { return ++g_keyUps; }
int CountButtonDown(void*) { return ++g_buttonDowns; }
int CountButtonUp(void*) { return ++g_buttonUps; }
int CountMove(void*) { return ++g_moves; }

class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_keyDowns = g_keyUps = g_buttonDowns = g_buttonUps = g_moves = 0;
        // The callback object is a temporary that ends with the statement, so the slot is given a
        // clone.
        g_keyboard.keyDownSlot = CFunctionCallback<void*>(CountKeyDown).Clone();
        g_keyboard.keyUpSlot = CFunctionCallback<void*>(CountKeyUp).Clone();
        g_mouse.downSlot = CFunctionCallback<void*>(CountButtonDown).Clone();
        g_mouse.upSlot = CFunctionCallback<void*>(CountButtonUp).Clone();
        g_mouse.moveSlot = CFunctionCallback<void*>(CountMove).Clone();
    }

    void TearDown() override
    {
        // Destroying comes first because WM_DESTROY posts a quit message. The loop then removes
        // it, or the next test would find it in the thread's queue. A test may already have closed
        // the window, so this can be a second destroy.
        window.Destroy();
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            ;
    }

    void Create(DWORD flags)
    {
        CDisplayMode mode;
        mode.flags = flags;
        mode.width = 640;
        mode.height = 480;
        window.Create(mode, "Test - Window");
        // A fatal failure here leaves only this helper, and the calling test carries on.
        ASSERT_NE(window.GetHandle(), nullptr);
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        // Calls the procedure without going through the queue, so the result comes straight back
        // to the test.
        return CWindow::WindowProc(window.GetHandle(), message, wParam, lParam);
    }

    // A window made while another of the process is in front is not told of an activation.
    SavedProgramInput savedInput;
    // Declared after savedInput, so it is destroyed first, while the saved input is still held.
    TestWindow window;
};

TEST_F(WindowProcTest, CreationStylesSizesAndActivatesTheWindow)
{
    Create(0);
    EXPECT_TRUE(window.IsCreated());
    EXPECT_FALSE(window.IsCreating());
    EXPECT_TRUE(window.IsMessageInput());
    EXPECT_TRUE(window.IsActive()); // the foreground switch told it
    EXPECT_EQ(window.activations, 1);
    EXPECT_EQ(GetCurrentWindow(), &window);
    EXPECT_TRUE(GetWindowTask().IsQueued());
    // The requested mode is the size of the client area; the frame comes on top of it.
    const RECT& client = window.GetClientRect();
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 480);
    DWORD style = static_cast<DWORD>(GetWindowLongA(window.GetHandle(), GWL_STYLE));
    // The mask covers the WS_OVERLAPPEDWINDOW bits, and only the maximize box is absent.
    EXPECT_EQ(style & 0x00CF0000u, 0x00CE0000u);
    // The clamp holds the last valid pixel, so 640 by 480 gives 639 and 479.
    EXPECT_EQ(g_mouse.clamp, CClipRect(0, 0, 639, 479));
    EXPECT_EQ(g_keyboard.deviceCode[62], 0x73u); // the virtual-key table
    WNDCLASSA description{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "Test - Window", &description));
    EXPECT_EQ(description.style, 0x23u);
    EXPECT_EQ(description.cbWndExtra, 8);

    // A second creation re-styles the same window, full screen now, and restarts the task.
    HWND handle = window.GetHandle();
    // Stopped on purpose, so that finding the task queued later proves the second creation
    // restarted it.
    GetWindowTask().Stop();
    Create(DisplayFullscreen);
    EXPECT_EQ(window.GetHandle(), handle);
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_TRUE(GetWindowTask().IsQueued());
    style = static_cast<DWORD>(GetWindowLongA(handle, GWL_STYLE));
    EXPECT_EQ(style & 0xFFCF0000u, WS_POPUP);
    RECT rect{};
    GetWindowRect(handle, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
}

TEST_F(WindowProcTest, MessageInputRowsOfTheProcedure)
{
    Create(0);
    // The expected numbers are running totals, not changes per row, so rows cannot be reordered or
    // removed alone. Bit 30 of a key message's lParam says the key was already down, which marks
    // auto-repeat. A wheel step is 120: 240 gives 2, while -119 rounds toward zero and gives 0 but
    // still calls the move callback. In the button mask left is 1 and right is 2, so both give 3.
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int keyDowns, keyUps, buttonDowns, buttonUps, moves;
        BYTE keyState, toggle;
        BYTE buttons;
        LONG dwheel, wheel;
    } cases[] = {
        {"auto-repeat changes nothing", WM_KEYDOWN, 'B', 0x40300001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"key down", WM_KEYDOWN, 'B', 0x00300001, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {"key up flips the toggle", WM_KEYUP, 'B', static_cast<LPARAM>(0xC0300001u), 1, 1, 0, 0, 0, 0, 1, 0, 0, 0},
        {"wheel of 240", WM_MOUSEWHEEL, static_cast<WPARAM>(240) << 16, 0, 1, 1, 0, 0, 1, 0, 1, 0, 2, 2},
        {"wheel of -119", WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-119)) << 16, 0, 1, 1, 0, 0, 2, 0, 1, 0,
         0, 2},
        {"left press", WM_LBUTTONDOWN, 0, MAKELPARAM(5, 6), 1, 1, 1, 0, 2, 0, 1, 1, 0, 2},
        {"right press", WM_RBUTTONDOWN, 0, MAKELPARAM(5, 6), 1, 1, 2, 0, 2, 0, 1, 3, 0, 2},
        {"left release", WM_LBUTTONUP, 0, MAKELPARAM(5, 6), 1, 1, 2, 1, 2, 0, 1, 2, 0, 2},
        {"move", WM_MOUSEMOVE, 0, MAKELPARAM(15, 26), 1, 1, 2, 1, 3, 0, 1, 2, 0, 2},
    };
    for (const Case& c : cases) {
        Send(c.message, c.wParam, c.lParam);
        EXPECT_EQ(g_keyDowns, c.keyDowns) << c.what;
        EXPECT_EQ(g_keyUps, c.keyUps) << c.what;
        EXPECT_EQ(g_buttonDowns, c.buttonDowns) << c.what;
        EXPECT_EQ(g_buttonUps, c.buttonUps) << c.what;
        EXPECT_EQ(g_moves, c.moves) << c.what;
        EXPECT_EQ(g_keyboard.keyState['B'], c.keyState) << c.what;
        EXPECT_EQ(g_keyboard.toggleState['B'], c.toggle) << c.what;
        EXPECT_EQ(g_mouse.buttons, c.buttons) << c.what;
        EXPECT_EQ(g_mouse.dwheel, c.dwheel) << c.what;
        EXPECT_EQ(g_mouse.wheel, c.wheel) << c.what;
    }
    EXPECT_EQ(g_keyboard.lastKey, static_cast<DWORD>('B'));
    EXPECT_EQ(g_mouse.lastButton, 1u);
    EXPECT_EQ(g_mouse.toggles, 1u);
    // The mouse is exclusive: messages give deltas but never move the position.
    EXPECT_EQ(g_mouse.dx, 15);
    EXPECT_EQ(g_mouse.dy, 26);
    EXPECT_EQ(g_mouse.x, 0);

    // Inactive, input messages change nothing.
    Send(WM_ACTIVATEAPP, FALSE);
    Send(WM_KEYDOWN, 'C', 0x002E0001);
    Send(WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(g_keyboard.keyState['C'], 0);
    // Still 2 from the right button held since the table; the left press was ignored.
    EXPECT_EQ(g_mouse.buttons, 2);
}

TEST_F(WindowProcTest, OtherRowsOfTheProcedure)
{
    Create(0);
    EXPECT_EQ(Send(WM_SETCURSOR), TRUE);
    EXPECT_EQ(Send(WM_ENTERMENULOOP), 1);
    EXPECT_EQ(Send(WM_EXITMENULOOP), 1);
    EXPECT_EQ(Send(WM_ERASEBKGND), 1);
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_MOVE), 0); // windowed: the default
    MINMAXINFO info{};
    EXPECT_EQ(Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    RECT rect{};
    GetWindowRect(window.GetHandle(), &rect);
    // The outer window size is given as both the largest and the smallest track size, so the user
    // cannot resize the window.
    EXPECT_EQ(info.ptMaxTrackSize.x, rect.right - rect.left);
    EXPECT_EQ(info.ptMinTrackSize.y, rect.bottom - rect.top);

    Send(WM_PAINT);
    EXPECT_EQ(window.device.presents, 1);
    window.SetCreating(true);
    Send(WM_PAINT);
    EXPECT_EQ(window.device.presents, 1);
    window.SetCreating(false);

    Send(WM_SIZE, SIZE_MINIMIZED);
    EXPECT_TRUE(window.IsMinimized());
    // While minimized, the procedure leaves the structure alone, so it keeps its zeros.
    MINMAXINFO untouched{};
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&untouched));
    EXPECT_EQ(untouched.ptMaxTrackSize.x, 0);
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    EXPECT_FALSE(window.IsMinimized());

    int before = window.activations;
    Send(WM_ACTIVATEAPP, TRUE); // no change
    EXPECT_EQ(window.activations, before);
    Send(WM_ACTIVATEAPP, FALSE);
    EXPECT_FALSE(window.IsActive());
    // Losing activation is notified too, but only when the state really changes.
    EXPECT_EQ(window.activations, before + 1);
    EXPECT_EQ(Send(WM_SETCURSOR), TRUE);

    Create(DisplayFullscreen);
    // Full screen, these commands are swallowed with 1 instead of reaching the default handling.
    for (WPARAM command : {SC_SIZE, SC_MOVE, SC_MAXIMIZE, SC_KEYMENU, SC_MONITORPOWER})
        EXPECT_EQ(Send(WM_SYSCOMMAND, command), 1) << command;
    // The whole value is compared, so SC_MOVE + 1 does not match and goes to the default.
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_MOVE + 1), 0);
}

TEST_F(WindowProcTest, CloseRunsDestroyAndPostsTheQuit)
{
    Create(0);
    // Kept aside because closing clears the window's own handle.
    HWND handle = window.GetHandle();
    Send(WM_CLOSE);
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_FALSE(window.IsCreated());
    EXPECT_FALSE(IsWindow(handle));
    MSG message{};
    // PeekMessage reports a quit as a found message, unlike GetMessage, which returns zero for it.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);

    // Without an object, WM_DESTROY still posts the quit and WM_SETCURSOR still answers TRUE.
    EXPECT_EQ(CWindow::WindowProc(nullptr, WM_SETCURSOR, 0, 0), TRUE);
    CWindow::WindowProc(nullptr, WM_DESTROY, 0, 0);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
}

TEST_F(WindowProcTest, PumpEndsTheProcessOnQuit)
{
    Create(0);
    // The block runs in a child process, so neither the quit nor the exit touches the test
    // program. If Update returned, the check would fail.
    EXPECT_EXIT(
        {
            PostQuitMessage(0);
            window.Update();
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
