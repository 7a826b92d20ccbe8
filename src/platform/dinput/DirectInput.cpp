/*
 * Creates the input object and hands out keyboard and mouse devices from it. DirectInput8Create
 * checks the request, starts SDL's event subsystem and returns an object that stops it again when
 * its last reference goes. Enumeration and device creation consult the same attached flags, so a
 * device marked absent is neither listed nor created.
 */
#include "platform/dinput/DirectInput.h"

#include "platform/dinput/InputDevice.h"

#include <SDL.h>

#include <cstring>

const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// Properties are told apart by identity only; this one needs no meaningful value.
const GUID BufferSizeProperty = {0x00000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

constexpr DWORD RelativeAxes = 0x00000002;

struct Attached {
    bool keyboard = true;
    bool mouse = true;
};

// Built on first use and shared by every DirectInput object.
Attached& GetAttached()
{
    static Attached attached;
    return attached;
}

DIDEVICEINSTANCEA MakeInstance(const GUID& guid, BYTE type, const char* name)
{
    DIDEVICEINSTANCEA instance{};
    instance.dwSize = sizeof instance;
    instance.guidInstance = guid;
    instance.guidProduct = guid;
    instance.dwDevType = type;
    // The structure starts zeroed and the last byte is never written, so even a name cut short
    // stays terminated.
    std::strncpy(instance.tszInstanceName, name, sizeof instance.tszInstanceName - 1);
    std::strncpy(instance.tszProductName, name, sizeof instance.tszProductName - 1);
    return instance;
}

// Its count starts at 1, the creator's reference. The private destructor leaves Release as the way
// to end it.
class DirectInput final : public IDirectInput8A {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!(riid == IID_IDirectInput8A))
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IDirectInput8A*>(this);
        return S_OK;
    }

    ULONG AddRef() override { return ++m_references; }

    ULONG Release() override
    {
        // The count is copied first because the member no longer exists after the delete.
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    // On success the caller owns the device's first reference; on failure past the null check,
    // *device is null.
    HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, IUnknown* outer) override
    {
        if (!device)
            return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (outer)
            return E_NOINTERFACE;
        const Attached& attached = GetAttached();
        if (instance == GUID_SysKeyboard && attached.keyboard)
            *device = new DInputDetail::InputDevice(DInputDetail::DeviceKind::Keyboard);
        else if (instance == GUID_SysMouse && attached.mouse)
            *device = new DInputDetail::InputDevice(DInputDetail::DeviceKind::Mouse);
        else
            return DIERR_DEVICENOTREG;
        return DI_OK;
    }

    // The mouse comes first, so a callback that stops there never sees the keyboard. Each instance
    // is a local variable: a callback must copy what it wants to keep. Finding nothing still
    // returns DI_OK.
    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID context, DWORD) override
    {
        if (!callback)
            return DIERR_INVALIDPARAM;
        const Attached& attached = GetAttached();
        // Device classes: 0 all, 2 pointers, 3 keyboards.
        if (attached.mouse && (deviceClass == DI8DEVCLASS_ALL || deviceClass == 2)) {
            DIDEVICEINSTANCEA mouse = MakeInstance(GUID_SysMouse, DI8DEVTYPE_MOUSE, "Mouse");
            if (callback(&mouse, context) == DIENUM_STOP)
                return DI_OK;
        }
        if (attached.keyboard && (deviceClass == DI8DEVCLASS_ALL || deviceClass == 3)) {
            DIDEVICEINSTANCEA keyboard = MakeInstance(GUID_SysKeyboard, DI8DEVTYPE_KEYBOARD, "Keyboard");
            callback(&keyboard, context);
        }
        return DI_OK;
    }

private:
    // Balances the SDL_InitSubSystem call in DirectInput8Create; SDL counts these, so other users
    // of the subsystem are not cut off.
    ~DirectInput() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    ULONG m_references = 1;
};

} // namespace

const GUID& DIPROP_BUFFERSIZE = BufferSizeProperty;

// InputDevice compares the addresses of these two objects, so a program must pass them and not
// copies. The data size is what GetDeviceState demands of its buffer: one byte for each of 256
// keys, or a DIMOUSESTATE with three axes and four buttons.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 16, 0, 256, 256};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), 16, RelativeAxes, sizeof(DIMOUSESTATE), 7};

// Only the exact version passes: 0x0700 is reported as old and 0x0900 as too new, before the
// interface is looked at.
HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID interfaceId, LPVOID* object, IUnknown* outer)
{
    if (!object)
        return DIERR_INVALIDPARAM;
    *object = nullptr;
    if (version < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    if (outer || !(interfaceId == IID_IDirectInput8A))
        return DIERR_NOINTERFACE;
    // Started before the object exists, so a failure leaves nothing to undo and each object's
    // destructor has a start to match.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return DIERR_NOTINITIALIZED;
    *object = static_cast<IDirectInput8A*>(new DirectInput);
    return DI_OK;
}

// Affects later enumeration and creation; devices already made carry on.
void SetAttachedInputDevices(bool keyboard, bool mouse) { GetAttached() = Attached{keyboard, mouse}; }
