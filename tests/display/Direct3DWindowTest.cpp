/*
 * Drives a CDirect3DWindow with synthetic SDL events and checks what reaches the global input
 * blocks g_keyboard and g_mouse, the counting callbacks and the Direct3D device. The fixture puts
 * the callbacks in the global slots before a test and destroys the window after it. A test creates
 * the window and then usually hands batches of events to Pass, which queues them and runs one
 * Update. Held keys, buttons and the mouse position carry over from one Pass to the next, so the
 * order of passes matters.
 */
#include "display/device/AdapterInfo.h"
#include "display/device/DeviceResource.h"
#include "display/device/Direct3DWindow.h"
#include "display/input/DirectInput.h"
#include "display/input/Input.h"
#include "platform/win32/Messages.h"
#include "support/CoreLinkDouble.h"
#include "support/SavedProgramInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Registered with the device like a texture; the counters tell whether losing and regaining
// activation reach a resource exactly once.
class CountingResource : public CDeviceResource {
public:
    void ReleaseDeviceObject() override { ++released; }
    void RestoreDeviceObject() override { ++restored; }
    int released = 0;
    int restored = 0;
};

struct Counts {
    int keyDowns = 0, keyUps = 0, buttonDowns = 0, buttonUps = 0, activations = 0;
};
// Its address doubles as the context given to SetActivationCallback, which lets CountActivation
// check that the same pointer comes back.
Counts g_counts;
// The program's own window, when an earlier test made the shared display, hears the process's
// activation too and calls the same callback: its calls are the ones that follow a change of
// its state.
bool g_programWindowActive = false;

int CountKeyDown(void*) { return ++g_counts.keyDowns; }
int CountKeyUp(void*) { return ++g_counts.keyUps; }
int CountButtonDown(void*) { return ++g_counts.buttonDowns; }
int CountButtonUp(void*) { return ++g_counts.buttonUps; }
int CountActivation(void* context)
{
    EXPECT_EQ(context, &g_counts);
    // A call that finds the shared window's state different from the remembered one is put down to
    // that window: the flag flips and the count stays. If the shared window goes from active to
    // inactive, the first call flips the flag to false and the next one, with nothing left to
    // differ, is counted.
    if (GetDirect3DWindow().IsActive() != g_programWindowActive) {
        g_programWindowActive = !g_programWindowActive;
        return g_counts.activations;
    }
    return ++g_counts.activations;
}

SDL_Event Key(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat;
    return event;
}

// Just the relative movement is set, so an expected position in g_mouse has to come from adding up
// deltas, not from the event's own coordinates, which stay zero.
SDL_Event Motion(int dx, int dy)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return event;
}

SDL_Event Wheel(int steps)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = steps;
    return event;
}

SDL_Event Button(Uint32 type, Uint8 button)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    return event;
}

class Direct3DWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_counts = Counts{};
        // Sampled before the test's window is created, as the baseline for CountActivation.
        g_programWindowActive = GetDirect3DWindow().IsActive();
        // The CFunctionCallback objects are temporaries, gone at the end of each statement, so the
        // slots are given clones.
        g_keyboard.keyDownSlot = CFunctionCallback<void*>(CountKeyDown).Clone();
        g_keyboard.keyUpSlot = CFunctionCallback<void*>(CountKeyUp).Clone();
        g_mouse.downSlot = CFunctionCallback<void*>(CountButtonDown).Clone();
        g_mouse.upSlot = CFunctionCallback<void*>(CountButtonUp).Clone();
        SetActivationCallback(CFunctionCallback<void*>(CountActivation).Clone(), &g_counts);
        mode.width = 640;
        mode.height = 480;
        mode.displayFormat = 27;
        mode.depthFormat = 63;
        // Create throws when no adapter is chosen, so the choice is made here for the tests.
        SelectDevice(mode);
    }

    void TearDown() override
    {
        // The window goes first, while the activation callback is still in place. The attached
        // devices are switched back on afterwards because one test turns them off.
        window.Destroy();
        SetActivationCallback(nullptr, nullptr);
        SetAttachedInputDevices(true, true);
        // The message queue belongs to the thread, not to the window; leftovers could otherwise be
        // pumped by the next test's Update.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            ;
    }

    void Create() { window.Create(mode, "Test - D3D"); }

    void Pass(const std::vector<SDL_Event>& events)
    {
        for (SDL_Event event : events) {
            // Writing through the key member serves motion, wheel and button events too, as SDL
            // places windowID at the same offset in these structures. The loop variable is a copy,
            // so the caller's events stay unchanged.
            event.key.windowID = SDL_GetWindowID(GetSDLWindow(window.GetHandle()));
            SDL_PushEvent(&event);
        }
        // One Update for the whole batch, so a press and its release can fall into a single read.
        window.Update();
    }

    SavedProgramInput savedInput;
    CDisplayMode mode;
    CDirect3DWindow window;
};

TEST_F(Direct3DWindowTest, CreationSwitchesToDirectInputWithTheDevice)
{
    Create();
    EXPECT_TRUE(window.IsActive());
    EXPECT_FALSE(window.IsMessageInput());
    EXPECT_FALSE(window.IsCreating());
    EXPECT_NE(window.GetDirect3DDevice().GetD3DDevice(), nullptr);
    EXPECT_EQ(window.GetDevice(), &window.GetDirect3DDevice());
    EXPECT_TRUE(g_keyboardDevice);
    EXPECT_TRUE(g_mouseDevice);
    EXPECT_EQ(g_keyboard.engineCode[0x1D], 121u); // the DirectInput table
    // In DirectInput's codes the right Ctrl key differs from the left, 0x1D, by the 0x80 bit, and
    // it must have an engine code of its own.
    EXPECT_EQ(g_keyboard.engineCode[0x9D], 103u);
    EXPECT_EQ(g_counts.activations, 1); // during creation only the callback runs
}

TEST_F(Direct3DWindowTest, ReadsFillTheBlocksFromInjectedEvents)
{
    Create();
    // The cases run in order on one window and build on each other. Right Ctrl goes down in the
    // second and stays down until the last. Moving by -50 from x 0 leaves x at 0 but dx at -50;
    // then 400 + 300 gives dx 700 and x 639, while y goes from 30 by 500 to its limit of 479.
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        DWORD key;
        BYTE keyState, toggle;
        DWORD lastKey;
        int keyDowns, keyUps;
        LONG x, dx, y, dy, dwheel;
        BYTE buttons;
        DWORD lastButton;
        int buttonDowns, buttonUps;
        DWORD toggles;
    } cases[] = {
        {"press and release in one pass",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_A), Key(SDL_KEYUP, SDL_SCANCODE_A)},
         0x1E,
         0,
         1,
         0x1E,
         1,
         1,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0},
        {"held with auto-repeat",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL), Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, 1)},
         0x9D,
         1,
         0,
         0x9D,
         1,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0},
        {"below the x minimum", {Motion(-50, 30)}, 0x9D, 1, 0, 0x9D, 0, 0, 0, -50, 30, 30, 0, 0, 0, 0, 0, 0},
        {"above the x maximum, summed",
         {Motion(400, 0), Motion(300, 500)},
         0x9D,
         1,
         0,
         0x9D,
         0,
         0,
         639,
         700,
         479,
         500,
         0,
         0,
         0,
         0,
         0,
         0},
        {"wheel of 240", {Wheel(2)}, 0x9D, 1, 0, 0x9D, 0, 0, 639, 0, 479, 0, 2, 0, 0, 0, 0, 0},
        {"left and right in one read",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT)},
         0x9D,
         1,
         0,
         0x9D,
         0,
         0,
         639,
         0,
         479,
         0,
         0,
         3,
         2,
         2,
         0,
         0},
        {"fourth button, left released",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)},
         0x9D,
         1,
         0,
         0x9D,
         0,
         0,
         639,
         0,
         479,
         0,
         0,
         10,
         8,
         1,
         1,
         1},
        {"release of the held key",
         {Key(SDL_KEYUP, SDL_SCANCODE_RCTRL)},
         0x9D,
         0,
         1,
         0x9D,
         0,
         1,
         639,
         0,
         479,
         0,
         0,
         10,
         8,
         0,
         0,
         1},
    };
    // Buttons are a bit mask: left 1 plus right 2 gives 3, then the fourth button adds 8 and the
    // left release takes 1 away, leaving 10. lastButton stays 8, since a release does not change
    // it. The toggle values flip on release, and an auto-repeat does not count as another press.
    for (const Case& c : cases) {
        g_counts = Counts{};
        Pass(c.events);
        EXPECT_EQ(g_keyboard.keyState[c.key], c.keyState) << c.what;
        EXPECT_EQ(g_keyboard.toggleState[c.key], c.toggle) << c.what;
        EXPECT_EQ(g_keyboard.lastKey, c.lastKey) << c.what;
        EXPECT_EQ(g_counts.keyDowns, c.keyDowns) << c.what;
        EXPECT_EQ(g_counts.keyUps, c.keyUps) << c.what;
        EXPECT_EQ(g_mouse.x, c.x) << c.what;
        EXPECT_EQ(g_mouse.dx, c.dx) << c.what;
        EXPECT_EQ(g_mouse.y, c.y) << c.what;
        EXPECT_EQ(g_mouse.dy, c.dy) << c.what;
        // Wheel movement is expected in notches: two SDL steps, 240 in Windows units of 120, must
        // read as 2.
        EXPECT_EQ(g_mouse.dwheel, c.dwheel) << c.what;
        EXPECT_EQ(g_mouse.buttons, c.buttons) << c.what;
        EXPECT_EQ(g_mouse.lastButton, c.lastButton) << c.what;
        EXPECT_EQ(g_counts.buttonDowns, c.buttonDowns) << c.what;
        EXPECT_EQ(g_counts.buttonUps, c.buttonUps) << c.what;
        EXPECT_EQ(g_mouse.toggles, c.toggles) << c.what;
    }
}

TEST_F(Direct3DWindowTest, DeactivationReleasesAndReactivationRestores)
{
    Create();
    CountingResource resource;
    window.GetDirect3DDevice().AddTexture(&resource);
    Pass({Motion(5, 5)});
    EXPECT_EQ(g_mouse.dx, 5);

    // Focus goes away: the read finds the input lost and gives up after a few refused
    // acquisitions; the pump then tells the window.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    lost.window.windowID = SDL_GetWindowID(GetSDLWindow(window.GetHandle()));
    SDL_PushEvent(&lost);
    // Neither the motion nor the key may show up: dx keeps the 5 of the earlier pass, and Q,
    // DirectInput code 0x10, stays up.
    Pass({Motion(7, 0), Key(SDL_KEYDOWN, SDL_SCANCODE_Q)});
    EXPECT_FALSE(window.IsActive());
    EXPECT_EQ(resource.released, 1);
    EXPECT_EQ(g_counts.activations, 2);
    EXPECT_EQ(g_mouse.dx, 5); // blocks at rest
    EXPECT_EQ(g_keyboard.keyState[0x10], 0);

    // While inactive nothing is read, and the deltas keep their values.
    Pass({Motion(9, 0)});
    EXPECT_EQ(g_mouse.dx, 5);

    // Reactivation takes effect inside this call: the checks below follow with no Update in
    // between.
    SetForegroundWindow(window.GetHandle());
    EXPECT_TRUE(window.IsActive());
    EXPECT_EQ(resource.restored, 1);
    EXPECT_EQ(g_counts.activations, 3);
    Pass({Motion(2, 0)});
    EXPECT_EQ(g_mouse.dx, 2);
    // The resource is a local that dies before TearDown destroys the window, so the device must
    // forget it here.
    window.GetDirect3DDevice().RemoveTexture(&resource);
}

TEST_F(Direct3DWindowTest, MinimisedWindowPumpsWithoutReading)
{
    Create();
    ShowWindow(window.GetHandle(), SW_MINIMIZE);
    EXPECT_TRUE(window.IsMinimized());
    // Posted rather than sent, so it waits until Update pumps messages. The first pass starts
    // minimised and skips the read; its pump clears the minimised state, and the second pass
    // reads.
    PostMessageA(window.GetHandle(), WM_SIZE, SIZE_RESTORED, 0);
    Pass({Key(SDL_KEYDOWN, SDL_SCANCODE_W)});
    EXPECT_FALSE(window.IsMinimized()); // the message was pumped
    EXPECT_EQ(g_keyboard.keyState[0x11], 0);
    Pass({});
    EXPECT_EQ(g_keyboard.keyState[0x11], 1); // the buffered press comes with the next read
}

TEST_F(Direct3DWindowTest, MissingDevicesAreLoggedOnceAndLeaveTheBlocksAtRest)
{
    CoreLinkDouble log;
    log.logEnabled = true;
    // Must precede Create, so that the window finds neither keyboard nor mouse.
    SetAttachedInputDevices(false, false);
    testing::internal::CaptureStderr();
    Create();
    Pass({Key(SDL_KEYDOWN, SDL_SCANCODE_E), Motion(3, 3)});
    Pass({});
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("CDirect3DWindow::CreateKeyboard : aucun clavier"), std::string::npos);
    EXPECT_NE(output.find("CDirect3DWindow::CreateMouse : aucune souris"), std::string::npos);
    // First and last occurrence at the same position means the text is there exactly once, even
    // after two passes.
    EXPECT_EQ(output.find("aucun clavier"), output.rfind("aucun clavier"));
    EXPECT_FALSE(g_keyboardDevice);
    EXPECT_EQ(g_keyboard.keyState[0x12], 0);
    EXPECT_EQ(g_mouse.dx, 0);
    EXPECT_EQ(g_keyboard.engineCode[0x1D], 121u);
}

TEST_F(Direct3DWindowTest, AThrowingCreationEndsTheCreatingState)
{
    struct Case {
        const char* what;
        bool adapter;
        DWORD depthFormat;
    } cases[] = {{"no adapter chosen", false, 63}, {"a device the adapter refuses", true, 200}};
    for (const Case& c : cases) {
        // Chosen again for each case because the first one leaves no current adapter. The depth
        // format is changed only afterwards, so the second case is selected with the good format
        // and fails in Create.
        SelectDevice(mode);
        if (!c.adapter)
            SetCurrentAdapter(nullptr);
        mode.depthFormat = c.depthFormat;
        EXPECT_ANY_THROW(Create()) << c.what;
        EXPECT_FALSE(window.IsCreating()) << c.what;
    }
}

TEST_F(Direct3DWindowTest, LaterCreationKeepsDirectInputAndItsKeyTable)
{
    Create();
    HWND handle = window.GetHandle();
    IDirect3DDevice9* device = window.GetDirect3DDevice().GetD3DDevice();
    mode.flags = DisplayFullscreen;
    mode.width = 800;
    mode.height = 600;
    // As the display's reset does it: the device's resources go before and come back after.
    window.GetDirect3DDevice().ReleaseResources();
    Create();
    window.GetDirect3DDevice().RestoreResources();
    EXPECT_EQ(window.GetHandle(), handle);
    EXPECT_EQ(window.GetDirect3DDevice().GetD3DDevice(), device);
    EXPECT_EQ(window.GetDirect3DDevice().GetPresentParameters().BackBufferWidth, 800u);
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_FALSE(window.IsMessageInput());
    EXPECT_EQ(g_keyboard.deviceCode[62], 0x3Eu);
    // The clamp's edges are inclusive: 800 by 600 ends at 799 and 599.
    EXPECT_EQ(g_mouse.clamp, CClipRect(0, 0, 799, 599));
    Pass({Key(SDL_KEYDOWN, SDL_SCANCODE_F4)});
    EXPECT_EQ(g_keyboard.keyState[0x3E], 1);
    EXPECT_EQ(g_keyboard.engineCode[g_keyboard.lastKey], 62u);
}

// The input devices and DirectInput are the program's, not a window's: a second window's
// Destroy releases them under the first, whose next creation keeps its device and must make
// the input again.
TEST_F(Direct3DWindowTest, ACreationAfterAnotherWindowsDestroyReadsInputAgain)
{
    Create();
    {
        CDirect3DWindow other;
        other.Create(mode, "Test - other");
        other.Destroy();
    }
    // Without this check the test could pass with the first window's input never having been lost.
    ASSERT_FALSE(g_keyboardDevice);
    Create();
    EXPECT_TRUE(g_keyboardDevice);
    EXPECT_TRUE(g_mouseDevice);
    Pass({Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)});
    EXPECT_EQ(g_keyboard.keyState[0x39], 1);
}

// In a window the back buffer takes the client area's size, so the window must have its new
// size before the device is reset.
TEST_F(Direct3DWindowTest, LaterWindowedCreationSizesTheBackBufferToTheNewWindow)
{
    Create();
    const struct {
        DWORD width, height;
    } sizes[] = {{320, 200}, {800, 600}, {640, 480}};
    // Shrinking, growing and returning to the first size means that a back buffer taken from the
    // previous window size fails in each round.
    for (const auto& size : sizes) {
        mode.width = size.width;
        mode.height = size.height;
        window.GetDirect3DDevice().ReleaseResources();
        Create();
        window.GetDirect3DDevice().RestoreResources();
        const D3DPRESENT_PARAMETERS& parameters = window.GetDirect3DDevice().GetPresentParameters();
        EXPECT_EQ(parameters.BackBufferWidth, size.width);
        EXPECT_EQ(parameters.BackBufferHeight, size.height);
    }
}

} // namespace
