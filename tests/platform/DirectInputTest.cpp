/*
 * Drives the DirectInput layer through its public interface by putting SDL events in the queue and
 * reading them back as key transitions or mouse state. The fixture shows a window and creates the
 * input object; each test then creates the keyboard or the mouse, which also acquires it. Tests
 * push events, then call GetDeviceData or GetDeviceState and compare the results. Reading
 * consumes: buffered records leave the buffer and mouse axes go back to zero, so the order of
 * pushes and reads is part of every expectation. The SDL queue and the set of attached devices
 * live outside the fixture.
 */
#include "RecordingWindow.h"

#include "platform/dinput/DirectInput.h"
#include "platform/win32/Cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A foreground window with DirectInput and one configured, acquired device.
class DirectInputTest : public ::testing::Test {
protected:
    // The window is shown first because both devices use DISCL_FOREGROUND, and such a device can
    // be acquired only while its window is in front.
    void SetUp() override
    {
        ShowWindow(window.handle, SW_SHOWNORMAL);
        void* object = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr), DI_OK);
        input = static_cast<IDirectInput8A*>(object);
    }

    // The device goes before the object that created it; it is null in a test that created none or
    // whose creation failed. The attached set is put back here because a test may have taken the
    // mouse away, and later tests count on both devices.
    void TearDown() override
    {
        if (device)
            device->Release();
        input->Release();
        SetAttachedInputDevices(true, true);
    }

    // The data format, cooperative level and buffer size come before Acquire, since DirectInput
    // does not let them change on an acquired device. bufferSize counts events, not bytes.
    void CreateKeyboard(DWORD bufferSize)
    {
        ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
        ASSERT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DI_OK);
        ASSERT_EQ(device->SetCooperativeLevel(window.handle, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        // The header gives the whole property's size, then its own; object 0 with DIPH_DEVICE
        // means the property belongs to the device as a whole.
        DIPROPDWORD property{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, bufferSize};
        ASSERT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &property.diph), DI_OK);
        ASSERT_EQ(device->Acquire(), DI_OK);
    }

    // No buffer size is set, so this device has immediate state only and GetDeviceData on it fails
    // with DIERR_NOTBUFFERED.
    void CreateMouse()
    {
        ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &device, nullptr), DI_OK);
        ASSERT_EQ(device->SetDataFormat(&c_dfDIMouse), DI_OK);
        ASSERT_EQ(device->SetCooperativeLevel(window.handle, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        ASSERT_EQ(device->Acquire(), DI_OK);
    }

    // Only queues the event; nothing reaches the device until a read or a message pump takes it
    // up. A nonzero repeat marks a key-down that the system generated while the key was held.
    void PushKey(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0)
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = window.SDLWindowId();
        event.key.keysym.scancode = scancode;
        event.key.repeat = repeat;
        SDL_PushEvent(&event);
    }

    void PushFocusLost()
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = window.SDLWindowId();
        event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&event);
    }

    RecordingWindow window;
    IDirectInput8A* input = nullptr;
    // Filled by CreateKeyboard or CreateMouse and released in TearDown, so a test that leaves a
    // pointer here must leave a valid one or null.
    IDirectInputDevice8A* device = nullptr;
};

// The context must be a vector of DIDEVICEINSTANCEA. The record is copied, and DIENUM_CONTINUE
// keeps the enumeration going to the last device.
BOOL Collect(LPCDIDEVICEINSTANCEA instance, LPVOID context)
{
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(context)->push_back(*instance);
    return DIENUM_CONTINUE;
}

TEST_F(DirectInputTest, CreationChecksVersionAndListsTheAttachedDevices)
{
    void* object = nullptr;
    // Version 7 is older than the DirectInput 8 interface accepts. The next call has a good
    // version but asks for a GUID that names no interface; after both failures the out pointer is
    // still null.
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &object, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID_SysMouse, &object, nullptr), DIERR_NOINTERFACE);
    EXPECT_EQ(object, nullptr);

    std::vector<DIDEVICEINSTANCEA> devices;
    ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_ALL, Collect, &devices, DIEDFL_ATTACHEDONLY), DI_OK);
    ASSERT_EQ(devices.size(), 2u);
    // The ANSI record has a fixed layout: 4 + 16 + 16 + 4 + 260 + 260 + 16 + 2 + 2 = 580 bytes.
    EXPECT_EQ(sizeof(DIDEVICEINSTANCEA), 580u);
    // The low byte of dwDevType is the device type; the bits above it hold the subtype and must be
    // masked off before comparing.
    for (const DIDEVICEINSTANCEA& d : devices)
        EXPECT_TRUE((d.dwDevType & 0xFF) == DI8DEVTYPE_KEYBOARD ? d.guidInstance == GUID_SysKeyboard
                                                                : d.guidInstance == GUID_SysMouse);

    // With the mouse detached, enumeration lists the keyboard alone and creating the mouse fails.
    // The failed call must leave device null, or TearDown would release it.
    SetAttachedInputDevices(true, false);
    devices.clear();
    input->EnumDevices(DI8DEVCLASS_ALL, Collect, &devices, DIEDFL_ATTACHEDONLY);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].dwDevType & 0xFF, DI8DEVTYPE_KEYBOARD);
    EXPECT_EQ(input->CreateDevice(GUID_SysMouse, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
}

TEST_F(DirectInputTest, KeyboardBuffersTransitionsOfInjectedEvents)
{
    struct Event {
        Uint32 type;
        SDL_Scancode scancode;
        Uint8 repeat;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        // The code is the DIK scan code, and keys of the extended set have 0x80 added: right Ctrl
        // is 0x1D + 0x80 = 0x9D. The data is 0x80 for a press and 0 for a release.
        std::vector<std::pair<DWORD, DWORD>> expected; // (code, data)
    } cases[] = {
        {"press and release",
         {{SDL_KEYDOWN, SDL_SCANCODE_A, 0}, {SDL_KEYUP, SDL_SCANCODE_A, 0}},
         {{0x1E, 0x80}, {0x1E, 0}}},
        {"auto-repeat dropped", {{SDL_KEYDOWN, SDL_SCANCODE_B, 0}, {SDL_KEYDOWN, SDL_SCANCODE_B, 1}}, {{0x30, 0x80}}},
        {"extended keys",
         {{SDL_KEYDOWN, SDL_SCANCODE_RCTRL, 0}, {SDL_KEYDOWN, SDL_SCANCODE_UP, 0}},
         {{0x9D, 0x80}, {0xC8, 0x80}}},
        {"keys Windows lacks", {{SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, 0}}, {}},
    };
    // One keyboard serves all the cases; each read empties the buffer, so the next case starts
    // with no records, though keys left down stay down.
    CreateKeyboard(256);
    for (const Case& c : cases) {
        for (const Event& e : c.events)
            PushKey(e.type, e.scancode, e.repeat);
        DIDEVICEOBJECTDATA data[256];
        // Goes in as the room in the array and comes back as the number of records, so it is set
        // anew before each read.
        DWORD count = 256;
        ASSERT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DI_OK) << c.what;
        ASSERT_EQ(count, c.expected.size()) << c.what;
        for (DWORD i = 0; i < count; ++i) {
            EXPECT_EQ(data[i].dwOfs, c.expected[i].first) << c.what;
            EXPECT_EQ(data[i].dwData, c.expected[i].second) << c.what;
        }
    }
    // The immediate state outlives the buffered reads: B was pressed and never released, so it is
    // still down, while A was released in the first case.
    BYTE keys[256];
    ASSERT_EQ(device->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[0x30], 0x80);
    EXPECT_EQ(keys[0x1E], 0);
}

// Three presses and releases make six events for a buffer of four. The read reports the overflow
// yet still hands over the four it kept, and it clears the condition, so the second read is a
// plain success with no records.
TEST_F(DirectInputTest, KeyboardBufferOverflowKeepsTheFirstEvents)
{
    CreateKeyboard(4);
    for (int i = 0; i < 3; ++i) {
        PushKey(SDL_KEYDOWN, SDL_SCANCODE_C);
        PushKey(SDL_KEYUP, SDL_SCANCODE_C);
    }
    DIDEVICEOBJECTDATA data[8];
    DWORD count = 8;
    EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DI_BUFFEROVERFLOW);
    EXPECT_EQ(count, 4u);
    count = 8;
    EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u);
    // A record size of 20 bytes, which would fit a four-byte uAppData, is refused.
    EXPECT_EQ(device->GetDeviceData(20, data, &count, 0), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, AcquisitionFollowsTheForegroundWindow)
{
    CreateKeyboard(16);
    // Acquiring a device that is already acquired succeeds without effect, which S_FALSE tells
    // apart from DI_OK.
    EXPECT_EQ(device->Acquire(), S_FALSE);
    DIDEVICEOBJECTDATA data[16];
    DWORD count = 16;

    PushFocusLost();
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_D);
    // The loss is reported once as DIERR_INPUTLOST and leaves the device unacquired. That is why
    // Unacquire then has nothing to do and the next read says DIERR_NOTACQUIRED instead.
    EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DIERR_INPUTLOST);
    EXPECT_EQ(device->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(device->Unacquire(), DI_NOEFFECT);
    EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DIERR_NOTACQUIRED);

    RecordingWindow::Pump(); // the window hears of it: WM_ACTIVATEAPP (FALSE)
    SetForegroundWindow(window.handle);
    EXPECT_EQ(device->Acquire(), DI_OK);
    count = 16;
    EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u); // nothing pressed while it was away reaches the buffer
    EXPECT_EQ(device->Unacquire(), DI_OK);
    // The device is unacquired first, so the refusal is about the format, a mouse layout on a
    // keyboard, and not about changing an acquired device.
    EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, MouseSumsMotionAndWheelAndHoldsButtons)
{
    CreateMouse();
    auto push = [&](SDL_Event event) { SDL_PushEvent(&event); };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 5;
    motion.motion.yrel = -3;
    push(motion);
    motion.motion.xrel = -12;
    motion.motion.yrel = 1;
    push(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    push(wheel);
    struct Press {
        Uint8 button;
        Uint32 type;
    } presses[] = {{SDL_BUTTON_LEFT, SDL_MOUSEBUTTONDOWN},
                   {SDL_BUTTON_RIGHT, SDL_MOUSEBUTTONDOWN},
                   {SDL_BUTTON_X1, SDL_MOUSEBUTTONDOWN},
                   {SDL_BUTTON_LEFT, SDL_MOUSEBUTTONUP}};
    for (const Press& p : presses) {
        SDL_Event event{};
        event.type = p.type;
        event.button.button = p.button;
        push(event);
    }
    DIMOUSESTATE state{};
    ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
    // Steps add up between reads: 5 - 12 = -7 across and -3 + 1 = -2 down. The wheel counts 120 a
    // notch, so two notches give 240.
    EXPECT_EQ(state.lX, -7);
    EXPECT_EQ(state.lY, -2);
    EXPECT_EQ(state.lZ, 240);
    // Left was pressed and released before the read, so it reads as up. Right is index 1, the
    // untouched middle button index 2 and X1 index 3.
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    EXPECT_EQ(state.rgbButtons[2], 0);
    EXPECT_EQ(state.rgbButtons[3], 0x80);

    // A second read with no new events gives zero axes, since they are relative to the previous
    // read, but the right button is a held state and stays down.
    ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    DIDEVICEOBJECTDATA data[1];
    DWORD count = 1;
    EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DIERR_NOTBUFFERED);

    // The exclusive mouse keeps mouse messages from the window until it lets go.
    RecordingWindow::Pump();
    EXPECT_TRUE(std::none_of(RecordingWindow::Messages().begin(), RecordingWindow::Messages().end(),
                             [](const RecordedMessage& m) { return m.message == WM_MOUSEMOVE; }));
    device->Unacquire();
    // The last motion is sent again, now naming the window and with the device let go, and is
    // expected to arrive as WM_MOUSEMOVE.
    motion.motion.windowID = window.SDLWindowId();
    push(motion);
    RecordingWindow::Pump();
    EXPECT_TRUE(std::any_of(RecordingWindow::Messages().begin(), RecordingWindow::Messages().end(),
                            [](const RecordedMessage& m) { return m.message == WM_MOUSEMOVE; }));
}

// A motion event as a pointer tells it: its place, and the step when it gives one.
struct Motion {
    int x, y, xrel, yrel;
};

void PushMotion(const Motion& m)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = m.x;
    event.motion.y = m.y;
    event.motion.xrel = m.xrel;
    event.motion.yrel = m.yrel;
    SDL_PushEvent(&event);
}

// A pointer that gives only where it is (a tablet, a virtual machine's pointer, a warp) moves the
// mouse by the change of its place; a relative pointer's own motion still counts as given.
TEST_F(DirectInputTest, MouseMotionComesFromAbsolutePlacesAsFromRelativeSteps)
{
    CreateMouse();
    // dx and dy are the sums expected from one read. In the first case only the ends matter: 95 -
    // 100 = -5 and 58 - 40 = 18. In the last, the relative step gives (10, 10) and also moves the
    // known place to (110, 50), so the absolute place adds (10, -5), for (20, 5) in total.
    struct Case {
        const char* name;
        std::vector<Motion> motions;
        LONG dx, dy;
    } cases[] = {
        {"absolute places only", {{130, 25, 0, 0}, {90, 60, 0, 0}, {95, 58, 0, 0}}, -5, 18},
        {"back where it was", {{140, 70, 0, 0}, {100, 40, 0, 0}}, 0, 0},
        {"relative steps against the window's edge", {{100, 40, 7, -2}, {100, 40, 3, 0}}, 10, -2},
        {"relative then absolute", {{110, 50, 10, 10}, {120, 45, 0, 0}}, 20, 5},
    };
    DIMOUSESTATE state{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the pointer at (100, 40).
        PushMotion({100, 40, 0, 0});
        // This read throws away whatever motion the return to the start produced, so the next one
        // holds the case's motions alone.
        ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
        for (const Motion& m : c.motions)
            PushMotion(m);
        ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
        EXPECT_EQ(state.lX, c.dx);
        EXPECT_EQ(state.lY, c.dy);
    }
}

// Where the program has put the cursor (it moves its own mouse), an absolute pointer's motion
// is measured from there, whether it came before the read or after, so the mouse comes back
// under the pointer; until the pointer moves (a motion that tells the same place is none), the
// cursor stays where it was put. A relative pointer's steps stay as given.
TEST_F(DirectInputTest, AnAbsolutePointerIsMeasuredFromWhereTheCursorWasPut)
{
    CreateMouse();
    // Motions in before are queued ahead of SetCursorPos, those in after behind it. The cursor is
    // put at client (300, 200), so a pointer at (130, 60) gives 130 - 300 = -170 and 60 - 200 =
    // -140 in either order.
    struct Case {
        const char* name;
        std::vector<Motion> before;
        std::vector<Motion> after;
        LONG dx, dy;
    } cases[] = {
        {"put, then moved", {}, {{130, 60, 0, 0}}, -170, -140},
        {"moved, then put before the read", {{90, 20, 0, 0}, {130, 60, 0, 0}}, {}, -170, -140},
        {"put and not moved", {}, {}, 0, 0},
        {"put and told its place again", {}, {{100, 40, 0, 0}}, 0, 0},
        {"relative steps after it", {}, {{100, 40, 7, -2}}, 7, -2},
    };
    POINT place{300, 200};
    // SetCursorPos takes screen coordinates while the motions use the window's own, so the point
    // is converted once for all the cases.
    ClientToScreen(window.handle, &place);
    DIMOUSESTATE state{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the pointer at (100, 40).
        PushMotion({100, 40, 0, 0});
        ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
        for (const Motion& m : c.before)
            PushMotion(m);
        SetCursorPos(place.x, place.y);
        for (const Motion& m : c.after)
            PushMotion(m);
        ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
        EXPECT_EQ(state.lX, c.dx);
        EXPECT_EQ(state.lY, c.dy);
    }
}

} // namespace
