/*
 * Gathers keyboard and mouse input from SDL events and hands it over when the program reads. An
 * event watch passes each event to Take, which ignores it unless the device is acquired. Key
 * changes update a state table and a bounded queue, while mouse motion and wheel are summed until
 * the next state read. Format, cooperative level and buffer size can be set only while unacquired,
 * and a format must be set before Acquire. Every read first pumps SDL and checks that a foreground
 * device still has its window in front.
 */
#include "platform/dinput/InputDevice.h"

#include "platform/win32/Cursor.h"
#include "platform/win32/KeyCodes.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"

#include <SDL.h>

namespace DInputDetail {

// SDL holds this pointer from here on, so the destructor must remove the watch with the same
// function and pointer before the object goes.
InputDevice::InputDevice(DeviceKind kind) : m_kind(kind) { SDL_AddEventWatch(&InputDevice::Watch, this); }

InputDevice::~InputDevice()
{
    SDL_DelEventWatch(&InputDevice::Watch, this);
    // A device released while still acquired would otherwise leave the mouse captured.
    SetMouseCapture(false);
}

HRESULT InputDevice::QueryInterface(REFIID, void** object)
{
    if (object)
        *object = nullptr;
    return E_NOINTERFACE;
}

ULONG InputDevice::AddRef() { return ++m_references; }

ULONG InputDevice::Release()
{
    ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT InputDevice::SetDataFormat(const DIDATAFORMAT* format)
{
    if (m_acquired)
        return DIERR_ACQUIRED;
    // Compared by address: a copy with equal contents is refused.
    const DIDATAFORMAT* expected = m_kind == DeviceKind::Keyboard ? &c_dfDIKeyboard : &c_dfDIMouse;
    if (format != expected)
        return DIERR_INVALIDPARAM;
    m_format = format;
    return DI_OK;
}

HRESULT InputDevice::SetCooperativeLevel(HWND window, DWORD flags)
{
    if (m_acquired)
        return DIERR_ACQUIRED;
    // Exactly one flag of each pair must be given; both or neither fails. A window is required
    // even for background use.
    bool oneMode = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
    bool oneScope = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
    if (!oneMode || !oneScope)
        return DIERR_INVALIDPARAM;
    if (!IsWindow(window))
        return E_HANDLE;
    m_window = window;
    m_cooperation = flags;
    return DI_OK;
}

HRESULT InputDevice::SetProperty(REFGUID property, const DIPROPHEADER* header)
{
    if (!header)
        return DIERR_INVALIDPARAM;
    if (!(property == DIPROP_BUFFERSIZE))
        return DIERR_UNSUPPORTED;
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHeaderSize != sizeof(DIPROPHEADER) ||
        header->dwHow != DIPH_DEVICE || header->dwObj != 0)
        return DIERR_INVALIDPARAM;
    if (m_acquired)
        return DIERR_ACQUIRED;
    // The cast relies on the dwSize check above, which tells that the header is the start of a
    // DIPROPDWORD. A size of 0 makes GetDeviceData answer DIERR_NOTBUFFERED.
    m_bufferSize = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    return DI_OK;
}

HRESULT InputDevice::Acquire()
{
    if (!m_format)
        return DIERR_INVALIDPARAM;
    // The window may have lost the foreground since the last read. Without this, a stale
    // acquisition would be reported as still held instead of being renewed.
    FollowForeground();
    if (m_acquired)
        return S_FALSE;
    if ((m_cooperation & DISCL_FOREGROUND) && GetForegroundWindow() != m_window)
        return DIERR_OTHERAPPHASPRIO;
    ClearInput();
    m_acquired = true;
    m_lost = false;
    SetMouseCapture(true);
    return DI_OK;
}

HRESULT InputDevice::Unacquire()
{
    // After a deliberate release, reads report DIERR_NOTACQUIRED and no longer DIERR_INPUTLOST.
    m_lost = false;
    if (!m_acquired)
        return DI_NOEFFECT;
    m_acquired = false;
    SetMouseCapture(false);
    return DI_OK;
}

// With 10 events queued and *count 4, the oldest 4 are copied, 6 stay and *count remains 4. Null
// data with 0xFFFFFFFF discards the whole queue, and with 0 just asks about overflow. DIGDD_PEEK
// leaves both the events and the overflow flag for the next call.
HRESULT InputDevice::GetDeviceData(DWORD size, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags)
{
    if (!count || size != sizeof(DIDEVICEOBJECTDATA) || (!data && *count != 0xFFFFFFFFu && *count != 0))
        return DIERR_INVALIDPARAM;
    if (HRESULT state = ReadableState(); FAILED(state))
        return state;
    if (m_bufferSize == 0)
        return DIERR_NOTBUFFERED;
    // Taken before the flag is cleared below, so an overflow is reported by one removing read.
    HRESULT result = m_overflow ? DI_BUFFEROVERFLOW : DI_OK;
    std::size_t taken = std::min<std::size_t>(*count, m_events.size());
    for (std::size_t i = 0; data && i < taken; ++i)
        data[i] = m_events[i];
    if (!(flags & DIGDD_PEEK)) {
        m_events.erase(m_events.begin(), m_events.begin() + static_cast<std::ptrdiff_t>(taken));
        m_overflow = false;
    }
    *count = static_cast<DWORD>(taken);
    return result;
}

HRESULT InputDevice::GetDeviceState(DWORD size, LPVOID data)
{
    if (!data || !m_format || size != m_format->dwDataSize)
        return DIERR_INVALIDPARAM;
    if (HRESULT state = ReadableState(); FAILED(state))
        return state;
    if (m_kind == DeviceKind::Keyboard) {
        std::copy(m_keys.begin(), m_keys.end(), static_cast<BYTE*>(data));
        return DI_OK;
    }
    // Must come before the sums are read, as it may replace the placed motion.
    FollowCursorPlacement();
    auto* mouse = static_cast<DIMOUSESTATE*>(data);
    mouse->lX = m_x + m_placedX;
    mouse->lY = m_y + m_placedY;
    mouse->lZ = m_wheel;
    std::copy(m_buttons.begin(), m_buttons.end(), mouse->rgbButtons);
    // Motion and wheel start afresh after each read; buttons keep their state, since they tell
    // what is held and not what has changed.
    m_x = m_y = m_wheel = 0;
    m_placedX = m_placedY = 0;
    m_placedMoved = false;
    return DI_OK;
}

// The cursor put somewhere since the last read (the program moves its own mouse): an absolute
// pointer's motion is measured from there, so that the cursor comes back under the pointer,
// which has stayed where it was, instead of staying that far from it; a relative pointer's
// motion goes on from there as it is.
void InputDevice::FollowCursorPlacement()
{
    const Win32Detail::CursorPlacement placement = Win32Detail::GetCursorPlacement();
    if (placement.count == m_cursorPlacements)
        return;
    m_cursorPlacements = placement.count;
    if (!m_absolutePointer)
        return;
    // Placements are in screen coordinates, while SDL reports motion inside the window, so the
    // window's origin is taken off.
    POINT origin{0, 0};
    ClientToScreen(m_window, &origin);
    const int x = placement.place.x - origin.x;
    const int y = placement.place.y - origin.y;
    // The pointer has already reported a place since the last read, so its motion becomes the
    // whole distance from the placed cursor. With the pointer at 300 and the cursor put at 200,
    // that is 100, replacing the earlier sum.
    if (m_placedMoved) {
        m_placedX = m_pointerX - x;
        m_placedY = m_pointerY - y;
        return;
    }
    // With no such report yet, the next one is measured from the cursor: placed at 200, a report
    // of 310 gives 110.
    m_pointerX = x;
    m_pointerY = y;
}

int InputDevice::Watch(void* device, SDL_Event* event)
{
    static_cast<InputDevice*>(device)->Take(*event);
    // SDL ignores the result of an event watch, so this does not filter the event.
    return 0;
}

void InputDevice::Take(const SDL_Event& event)
{
    if (!m_acquired)
        return;
    if (m_kind == DeviceKind::Keyboard) {
        // Auto-repeat is a window-message notion: a device only sees real transitions.
        if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && !event.key.repeat)
            TakeKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
        return;
    }
    switch (event.type) {
    case SDL_MOUSEMOTION:
        TakeMotion(event.motion);
        break;
    case SDL_MOUSEWHEEL:
        // A flipped wheel reports reversed signs, which are turned back here. Two notches give
        // 240.
        m_wheel += (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y) * 120;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL numbers left, middle, right, first extra; DirectInput left, right, middle, fourth.
        static constexpr int ButtonIndex[] = {-1, 0, 2, 1, 3};
        int button = event.button.button;
        // The state has room for four buttons, so a fifth is ignored. SDL's right button, 3, lands
        // at index 1.
        if (button < 1 || button > 4)
            break;
        m_buttons[static_cast<std::size_t>(ButtonIndex[button])] = event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
        break;
    }
    default:
        break;
    }
}

void InputDevice::TakeMotion(const SDL_MouseMotionEvent& motion)
{
    // A relative pointer reports how far it went; an absolute one (a tablet, a virtual machine's
    // or remote desktop's pointer, a warp) may report only where it is now, so its motion is the
    // change of that place.
    if (motion.xrel != 0 || motion.yrel != 0) {
        m_x += motion.xrel;
        m_y += motion.yrel;
    } else if (motion.x != m_pointerX || motion.y != m_pointerY) {
        // From a pointer at 100, a report of x = 130 with no relative motion adds 30.
        m_placedX += motion.x - m_pointerX;
        m_placedY += motion.y - m_pointerY;
        m_placedMoved = true;
        // Stays set for the life of the device, across acquisitions and later relative motion.
        m_absolutePointer = true;
    }
    // Kept up to date for both kinds of report, so a later place-only report does not count
    // relative motion twice.
    m_pointerX = motion.x;
    m_pointerY = motion.y;
}

void InputDevice::TakeKey(int scancode, bool down)
{
    const KeyCode* key = FindKeyBySDLScancode(scancode);
    if (!key)
        return;
    BYTE state = down ? 0x80 : 0;
    // A report that changes nothing is dropped, so the events queued are real changes.
    if (m_keys[key->scanCode] == state)
        return;
    m_keys[key->scanCode] = state;
    // A full queue keeps its older events and loses the new one. The state table is already
    // updated, so GetDeviceState stays right even then.
    if (m_events.size() >= m_bufferSize) {
        m_overflow = true;
        return;
    }
    m_events.push_back(DIDEVICEOBJECTDATA{key->scanCode, state, SDL_GetTicks(), ++m_sequence, 0});
}

// Does nothing except for an exclusive mouse. The cooperative level cannot change while acquired,
// so the release always sees the flags the capture saw.
void InputDevice::SetMouseCapture(bool captured)
{
    if (m_kind != DeviceKind::Mouse || !(m_cooperation & DISCL_EXCLUSIVE))
        return;
    SuppressMouseMessages(captured);
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Headless video drivers may refuse relative mode; the summed motion works either way.
    SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

void InputDevice::FollowForeground()
{
    if (!m_acquired || !(m_cooperation & DISCL_FOREGROUND) || GetForegroundWindow() == m_window)
        return;
    m_acquired = false;
    // Remembered so that reads tell a lost device from one never acquired, until Acquire succeeds
    // or Unacquire is called.
    m_lost = true;
    SetMouseCapture(false);
}

HRESULT InputDevice::ReadableState()
{
    // Pumping runs Watch for waiting platform events, so the read that follows includes them.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_PumpEvents();
    FollowForeground();
    if (m_lost)
        return DIERR_INPUTLOST;
    return m_acquired ? DI_OK : DIERR_NOTACQUIRED;
}

// A key already held at acquisition reads as up until it is pressed again. The event sequence
// number is not reset and keeps rising across acquisitions.
void InputDevice::ClearInput()
{
    m_events.clear();
    m_overflow = false;
    m_keys.fill(0);
    m_x = m_y = m_wheel = 0;
    m_placedX = m_placedY = 0;
    m_placedMoved = false;
    m_buttons.fill(0);
    // Earlier cursor placements are marked as seen, so the first read does not take an old one for
    // new.
    m_cursorPlacements = Win32Detail::GetCursorPlacement().count;
    // Starting from the pointer's real place keeps the first place-only report from counting as a
    // jump from the corner.
    m_pointerX = m_pointerY = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GetMouseState(&m_pointerX, &m_pointerY);
}

} // namespace DInputDetail
