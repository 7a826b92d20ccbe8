/*
 * Ties the application window, its Direct3D device and the DirectInput keyboard and mouse
 * together. Create makes the window first, since the input devices and the Direct3D device need
 * its handle, and a later call keeps what still exists. Update reads the devices into g_keyboard
 * and g_mouse, firing key and button events on the way, then runs the base window's update.
 * OnActivate releases or restores resources and input as focus moves. The flags m_creating and
 * m_messageInput decide which of these steps run.
 */
#include "display/device/Direct3DWindow.h"

#include "display/device/AdapterInfo.h"
#include "display/input/DirectInput.h"
#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Window.h"

#include <optional>

namespace {

// A device that keeps reporting lost input while Acquire is refused would otherwise hold the
// pass forever; after these attempts the pass goes on without that device's input.
constexpr int AcquireAttempts = 4;

bool IsInputLost(HRESULT result) { return result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED; }

// Runs read, acquiring the device again while its input is lost. Null when the attempts ran
// out; an Acquire failure other than "already acquired" or "refused for now" throws.
template <class Read>
std::optional<HRESULT> ReadAcquiring(IDirectInputDevice8A* device, Read read, const char* acquireFailure)
{
    HRESULT result = read();
    for (int attempt = 0; IsInputLost(result); ++attempt) {
        // One read plus four rounds of acquire and read make at most five reads; if all five
        // report lost input, the result is null.
        if (attempt == AcquireAttempts)
            return std::nullopt;
        HRESULT acquired = device->Acquire();
        if (acquired != DI_OK && acquired != S_FALSE && acquired != E_ACCESSDENIED)
            ThrowDirectXException(acquireFailure, acquired);
        result = read();
    }
    return result;
}

void InstallDirectInputKeys()
{
    auto pairs = GetDirectInputKeyPairs();
    SetKeyTranslation(pairs.data(), pairs.size(), NoKeyCharacter);
}

LONG Clamp(LONG value, LONG minimum, LONG maximum)
{
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

} // namespace

CDirect3DWindow& GetDirect3DWindow()
{
    static CDirect3DWindow window;
    return window;
}

// A virtual call made from a destructor resolves to this class, so this runs the Destroy below
// while m_device is still alive.
CDirect3DWindow::~CDirect3DWindow() { Destroy(); }

void CDirect3DWindow::Create(const CDisplayMode& mode, const char* title)
{
    m_creating = true;
    // A throwing creation must not leave painting and activation ignored for good.
    struct CreatingScope {
        bool& creating;
        ~CreatingScope() { creating = false; }
    } scope{m_creating};
    const CAdapterInfo* adapter = GetCurrentAdapter();
    const CDeviceInfo* device = GetCurrentDeviceInfo();
    if (!adapter || !device)
        ThrowDirectXException("CDirect3DDevice::Initialize", D3DERR_NOTAVAILABLE);

    if (!m_device.GetD3DDevice()) {
        CWindow::Create(mode, title);
        // Cleared ahead of CreateInput, because Destroy releases the DirectInput devices only
        // while this is false.
        m_messageInput = false;
        CreateInput();
        m_device.Initialize(m_window, *adapter, *device, mode);
    } else {
        // The window takes its new size first: a windowed back buffer is the client area's size.
        CWindow::Create(mode, title);
        m_device.Initialize(m_window, *adapter, *device, mode);
        m_messageInput = false;
        // The devices stay created and acquired: keep reading them, with their key table. A
        // Destroy since released them with the window they read: the new window makes its own.
        if (CDirectInput::GetInterface())
            InstallDirectInputKeys();
        else
            CreateInput();
    }
    // Cleared here rather than left to the scope: SetForegroundWindow can activate the window at
    // once, and OnActivate skips its device and input work while this is true.
    m_creating = false;
    SetForegroundWindow(m_window);
}

void CDirect3DWindow::CreateInput()
{
    CDirectInput::Initialize();
    CreateKeyboard();
    CreateMouse();
}

void CDirect3DWindow::CreateKeyboard()
{
    const DIDEVICEINSTANCEA* record = CDirectInput::FindDevice(DI8DEVTYPE_KEYBOARD);
    if (!record) {
        DebugLog("CDirect3DWindow::CreateKeyboard : aucun clavier\n");
    } else {
        g_keyboardDevice.Instance(*record);
        IDirectInputDevice8A* keyboard = g_keyboardDevice.Get();
        // DirectInput needs the data format before Acquire and takes a buffer size only while the
        // device is not acquired, so Acquire comes last.
        keyboard->SetDataFormat(&c_dfDIKeyboard);
        keyboard->SetCooperativeLevel(m_window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
        // Room for 256 events, the size of the array ReadKeyboard drains them into; without a
        // buffer GetDeviceData would have nothing to deliver.
        DIPROPDWORD property{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 256};
        keyboard->SetProperty(DIPROP_BUFFERSIZE, &property.diph);
        keyboard->Acquire();
    }
    // Outside the branch, so the key translation is set even when no keyboard was found.
    InstallDirectInputKeys();
}

void CDirect3DWindow::CreateMouse()
{
    const DIDEVICEINSTANCEA* record = CDirectInput::FindDevice(DI8DEVTYPE_MOUSE);
    if (!record) {
        DebugLog("CDirect3DWindow::CreateMouse : aucune souris\n");
        return;
    }
    g_mouseDevice.Instance(*record);
    IDirectInputDevice8A* mouse = g_mouseDevice.Get();
    mouse->SetDataFormat(&c_dfDIMouse);
    DWORD mode = g_mouse.exclusive ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE;
    mouse->SetCooperativeLevel(m_window, mode | DISCL_FOREGROUND);
    mouse->Acquire();
}

void CDirect3DWindow::ReadKeyboard()
{
    IDirectInputDevice8A* keyboard = g_keyboardDevice.Get();
    if (!keyboard)
        return;
    DIDEVICEOBJECTDATA events[256];
    DWORD count = 0;
    auto read = [&] {
        // GetDeviceData overwrites count with the number of events it returned, so each retry must
        // put the capacity back.
        count = 256;
        return keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0);
    };
    std::optional<HRESULT> result =
        ReadAcquiring(keyboard, read, "CDirect3DWindow::ReadKeyboard, cannot acquire keyboard");
    if (!result)
        return;
    // A full buffer reports DI_BUFFEROVERFLOW, a success code, so the events that were kept are
    // still handled.
    if (FAILED(*result))
        ThrowDirectXException("CDirect3DWindow::ReadKeyboard, keyboard handling", *result);
    for (DWORD i = 0; i < count && i < 256; ++i) {
        DWORD scan = events[i].dwOfs;
        if (scan >= KeyboardBlock::CodeCount)
            continue;
        bool down = events[i].dwData != 0;
        // Toggles flip on release: one press and release takes 0 to 1, the next takes it back to
        // 0.
        if (!down)
            g_keyboard.toggleState[scan] ^= 1;
        g_keyboard.keyState[scan] = down ? 1 : 0;
        g_keyboard.lastKey = scan;
        // The key's state and lastKey are stored first, so a handler called here finds this event
        // already applied.
        if (events[i].dwData & 0x80)
            FireKeyDown();
        else
            FireKeyUp();
    }
}

void CDirect3DWindow::ReadMouse()
{
    IDirectInputDevice8A* mouse = g_mouseDevice.Get();
    if (!mouse)
        return;
    // The program has put its own mouse somewhere since the last read (a screen's start at the
    // centre, a talk's end back where it was): the cursor goes there too, which an absolute
    // pointer's next motion is measured from.
    if (g_mouse.exclusive && m_mouseRead && (g_mouse.x != m_readMouseX || g_mouse.y != m_readMouseY)) {
        POINT place{g_mouse.x, g_mouse.y};
        ClientToScreen(m_window, &place);
        SetCursorPos(place.x, place.y);
    }
    DIMOUSESTATE state{};
    auto read = [&] { return mouse->GetDeviceState(sizeof state, &state); };
    std::optional<HRESULT> result = ReadAcquiring(mouse, read, "CDirect3DWindow::ReadMouse, cannot acquire mouse");
    if (!result)
        return;
    if (FAILED(*result))
        ThrowDirectXException("CDirect3DWindow::ReadMouse, mouse handling", *result);

    g_mouse.dx = state.lX;
    g_mouse.dy = state.lY;
    // DirectInput reports 120 per wheel notch: 240 becomes 2, while part of a notch, such as 60,
    // becomes 0.
    g_mouse.dwheel = state.lZ / 120;
    if (g_mouse.exclusive) {
        // Relative motion is added and held within the clamp: x 630 with dx 20 and a right edge of
        // 639 stops at 639. Outside exclusive mode the position is not changed here.
        g_mouse.x = Clamp(g_mouse.x + g_mouse.dx, g_mouse.clamp.left, g_mouse.clamp.right);
        g_mouse.y = Clamp(g_mouse.y + g_mouse.dy, g_mouse.clamp.top, g_mouse.clamp.bottom);
    }
    // Stored after the motion is added, so a difference at the next read means that x or y was set
    // elsewhere.
    m_readMouseX = g_mouse.x;
    m_readMouseY = g_mouse.y;
    m_mouseRead = true;
    BYTE held = 0;
    for (int i = 0; i < 4; ++i)
        if (state.rgbButtons[i] & 0x80)
            held |= static_cast<BYTE>(1 << i);
    BYTE previous = g_mouse.buttons;
    // The mask picks the buttons just released: previous 3 and held 1 give 2, so only that bit's
    // toggle flips.
    g_mouse.toggles ^= static_cast<BYTE>(previous & ~held);
    g_mouse.buttons = held;
    for (BYTE button : {MouseButtonLeft, MouseButtonRight, MouseButtonMiddle, MouseButtonFourth}) {
        bool now = (held & button) != 0;
        if (now == ((previous & button) != 0))
            continue;
        g_mouse.lastButton = button;
        if (now)
            FireMouseDown();
        else
            FireMouseUp();
    }
}

void CDirect3DWindow::Update()
{
    // Input waits until the window is active, not minimised and fully created, and m_messageInput
    // turns the DirectInput reads off altogether.
    if (m_active && !m_minimized && !m_creating && !m_messageInput) {
        ReadKeyboard();
        ReadMouse();
    }
    CWindow::Update();
}

void CDirect3DWindow::OnActivate()
{
    if (!m_creating) {
        if (m_active) {
            IDirect3DDevice9* device = m_device.GetD3DDevice();
            if (m_fullScreen && device) {
                HRESULT level = device->TestCooperativeLevel();
                while (level == D3DERR_DEVICELOST)
                    level = device->TestCooperativeLevel();
                // D3DERR_DEVICENOTRESET means the device can now be reset, which must happen
                // before RestoreResources puts anything back on it.
                if (level == D3DERR_DEVICENOTRESET)
                    m_device.Reset();
            }
            m_device.RestoreResources();
            AcquireInput();
        } else {
            m_device.ReleaseResources();
            UnacquireInput();
        }
    }
    CallActivationCallback();
}

void CDirect3DWindow::AcquireInput()
{
    if (m_messageInput)
        return;
    for (CDirectInputDevice* device : {&g_keyboardDevice, &g_mouseDevice})
        if (*device)
            device->Get()->Acquire();
}

void CDirect3DWindow::UnacquireInput()
{
    if (m_messageInput)
        return;
    for (CDirectInputDevice* device : {&g_keyboardDevice, &g_mouseDevice})
        if (*device)
            device->Get()->Unacquire();
}

void CDirect3DWindow::Destroy()
{
    if (!m_messageInput) {
        // The devices go before the DirectInput interface that made them, and all of it before the
        // window they are bound to.
        g_mouseDevice.Release();
        g_keyboardDevice.Release();
        CDirectInput::Shutdown();
    }
    CWindow::Destroy();
}
