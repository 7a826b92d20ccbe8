/*
 * Owns the DirectInput interface, the list of attached devices and the global keyboard and mouse
 * device objects. Initialize has to run before Instance can create a device, because Instance
 * takes the interface from CDirectInput. Interface and list are static and shared, while each
 * device object keeps its own device reference.
 */
#include "display/input/DirectInput.h"

#include "foundation/Application.h"
#include "foundation/Exception.h"

IDirectInput8A* CDirectInput::s_interface = nullptr;
std::vector<DIDEVICEINSTANCEA> CDirectInput::s_devices;

CDirectInputDevice g_keyboardDevice;
CDirectInputDevice g_mouseDevice;

namespace {

BOOL ListDevice(LPCDIDEVICEINSTANCEA instance, LPVOID context)
{
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(context)->push_back(*instance);
    return DIENUM_CONTINUE;
}

} // namespace

void CDirectInput::Initialize()
{
    void* object = nullptr;
    // Created into a local first, so a failure throws while the earlier interface and list are
    // still intact.
    HRESULT result = DirectInput8Create(GetInstanceHandle(), DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr);
    if (FAILED(result))
        ThrowDirectXException("CDirectInput::Initialize", result);
    // A second window's creation starts it again: the interface it held goes first.
    Shutdown();
    s_interface = static_cast<IDirectInput8A*>(object);
    s_interface->EnumDevices(DI8DEVCLASS_ALL, ListDevice, &s_devices, DIEDFL_ATTACHEDONLY);
}

void CDirectInput::Shutdown()
{
    if (s_interface)
        s_interface->Release();
    s_interface = nullptr;
    s_devices.clear();
}

// The result points into s_devices, so it goes stale at the next Initialize or Shutdown.
const DIDEVICEINSTANCEA* CDirectInput::FindDevice(BYTE type)
{
    for (const DIDEVICEINSTANCEA& device : s_devices)
        if ((device.dwDevType & 0xFF) == type)
            return &device;
    return nullptr;
}

void CDirectInputDevice::Instance(const DIDEVICEINSTANCEA& record)
{
    // The old device goes before the new one is tried, so a failed call leaves the object empty.
    Release();
    IDirectInput8A* input = CDirectInput::GetInterface();
    HRESULT result = input ? input->CreateDevice(record.guidInstance, &m_device, nullptr) : DIERR_NOTINITIALIZED;
    if (FAILED(result)) {
        m_device = nullptr;
        ThrowDirectXException("CDirectInputDevice::Instance", result);
    }
}

void CDirectInputDevice::Adopt(IDirectInputDevice8A* device)
{
    Release();
    m_device = device;
}

void CDirectInputDevice::Release()
{
    if (!m_device)
        return;
    m_device->Unacquire();
    m_device->Release();
    m_device = nullptr;
}
