#pragma once

// The keyboard or mouse device object behind IDirectInputDevice8A. Not part of the layer's
// interface: callers see only the interface.

#include "platform/dinput/DirectInput.h"

#include <array>
#include <deque>

union SDL_Event;
struct SDL_MouseMotionEvent;

namespace DInputDetail {

enum class DeviceKind { Keyboard, Mouse };

class InputDevice final : public IDirectInputDevice8A {
public:
    explicit InputDevice(DeviceKind kind);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceData(DWORD size, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) override;
    HRESULT GetDeviceState(DWORD size, LPVOID data) override;

private:
    ~InputDevice() override;

    static int Watch(void* device, SDL_Event* event);
    void Take(const SDL_Event& event);
    void TakeMotion(const SDL_MouseMotionEvent& motion);
    void TakeKey(int scancode, bool down);
    void SetMouseCapture(bool captured);
    // Drops the acquisition when a foreground device's window lost the foreground.
    void FollowForeground();
    // The error of a read from a device that is not acquired, or DI_OK.
    HRESULT ReadableState();
    void ClearInput();
    void FollowCursorPlacement();

    DeviceKind m_kind;
    ULONG m_references = 1;
    const DIDATAFORMAT* m_format = nullptr;
    HWND m_window = nullptr;
    DWORD m_cooperation = 0;
    DWORD m_bufferSize = 0;
    bool m_acquired = false;
    bool m_lost = false;
    bool m_overflow = false;
    DWORD m_sequence = 0;
    std::deque<DIDEVICEOBJECTDATA> m_events;
    std::array<BYTE, 256> m_keys{};
    LONG m_x = 0;
    LONG m_y = 0;
    LONG m_wheel = 0;
    // The motion told as the pointer's places alone, since the last read.
    LONG m_placedX = 0;
    LONG m_placedY = 0;
    bool m_placedMoved = false;
    // The pointer tells its places alone (a tablet, a virtual machine's pointer).
    bool m_absolutePointer = false;
    // Where the platform last placed the pointer, in window pixels.
    int m_pointerX = 0;
    int m_pointerY = 0;
    // The cursor placements seen (SetCursorPos).
    DWORD m_cursorPlacements = 0;
    std::array<BYTE, 4> m_buttons{};
};

} // namespace DInputDetail
