#pragma once

// The engine's hold on DirectInput: the interface with the list of attached devices, and one
// device object each for the keyboard and the mouse.

#include "platform/dinput/DirectInput.h"

#include <span>
#include <vector>

class CDirectInput {
public:
    // Creates the interface and lists the attached devices; throws CDirectXException
    // ("CDirectInput::Initialize") when the interface cannot be made.
    static void Initialize();
    // Releases the interface and forgets the devices.
    static void Shutdown();

    static IDirectInput8A* GetInterface() { return s_interface; }
    // The attached devices in enumeration order.
    static std::span<const DIDEVICEINSTANCEA> GetDevices() { return s_devices; }
    // The first listed device of a type (the low byte of its type field), or null.
    static const DIDEVICEINSTANCEA* FindDevice(BYTE type);

private:
    static IDirectInput8A* s_interface;
    static std::vector<DIDEVICEINSTANCEA> s_devices;
};

// One DirectInput device; null until Instance. Destroying the object releases the device.
class CDirectInputDevice {
public:
    CDirectInputDevice() = default;
    ~CDirectInputDevice() { Release(); }
    CDirectInputDevice(const CDirectInputDevice&) = delete;
    CDirectInputDevice& operator=(const CDirectInputDevice&) = delete;

    // Creates the device of the record; throws CDirectXException ("CDirectInputDevice::Instance").
    void Instance(const DIDEVICEINSTANCEA& record);
    // Holds a device created elsewhere in place of the current one, taking over its
    // reference; tests hand in devices of their own this way.
    void Adopt(IDirectInputDevice8A* device);
    // Unacquires and releases the device; nothing when there is none.
    void Release();

    IDirectInputDevice8A* Get() const { return m_device; }
    explicit operator bool() const { return m_device != nullptr; }

private:
    IDirectInputDevice8A* m_device = nullptr;
};

extern CDirectInputDevice g_keyboardDevice;
extern CDirectInputDevice g_mouseDevice;
