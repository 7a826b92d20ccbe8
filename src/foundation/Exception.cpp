#include "foundation/Exception.h"

#include <cstdio>
#include <string>

namespace Tarnwel {

CException::CException(const char* message)
    : std::runtime_error(message ? message : "")
{
}

CException::CException(const std::string& message)
    : std::runtime_error(message)
{
}

CDirectXException::CDirectXException(const std::string& message, HRESULT result)
    : CException(message)
    , m_result(result)
{
}

} // namespace Tarnwel

namespace {

struct ErrorText {
    std::uint32_t code;
    const char* name;
    const char* description;
};

// The codes our Direct3D and DirectInput layers return. Where DirectInput and COM share a
// value with another constant (DI_OK and S_OK are D3D_OK, DIERR_OTHERAPPHASPRIO is
// E_ACCESSDENIED), the name given is the one listed here.
constexpr ErrorText kErrorTexts[] = {
    {0x00000000, "D3D_OK", "No error occurred."},
    {0x00000001, "S_FALSE", "The call succeeded but did nothing, or the object was already in that state."},
    {0x8876086C, "D3DERR_INVALIDCALL", "The method call is invalid: a parameter may be an invalid pointer."},
    {0x8876086A, "D3DERR_NOTAVAILABLE", "This device does not support the queried technique."},
    {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY", "Direct3D does not have enough display memory to perform the operation."},
    {0x88760868, "D3DERR_DEVICELOST", "The device has been lost but cannot be reset at this time."},
    {0x88760869, "D3DERR_DEVICENOTRESET", "The device has been lost but can be reset at this time."},
    {0x8007000E, "E_OUTOFMEMORY", "Not enough memory to complete the call."},
    {0x80004005, "E_FAIL", "An undetermined error occurred."},
    {0x80070057, "E_INVALIDARG", "An invalid parameter was passed to the returning function."},
    {0x80070005, "E_ACCESSDENIED", "Access is denied: another application has a higher priority level for the device."},
    {0x8007001E, "DIERR_INPUTLOST", "Access to the input device has been lost. It must be reacquired."},
    {0x8007000C, "DIERR_NOTACQUIRED", "The operation cannot be performed unless the device is acquired."},
    {0x80040154, "DIERR_DEVICENOTREG", "The device or device instance is not registered with DirectInput."},
};

const ErrorText* FindErrorText(HRESULT result)
{
    for (const ErrorText& text : kErrorTexts)
        if (text.code == static_cast<std::uint32_t>(result))
            return &text;
    return nullptr;
}

} // namespace

void ThrowDirectXException(const char* function, HRESULT result)
{
    std::string name;
    std::string description;
    if (const ErrorText* text = FindErrorText(result)) {
        name = text->name;
        description = text->description;
    } else {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(result));
        name = hex;
        description = "Unknown error.";
    }
    std::string message = "Direct X (" + name + ") : " + description + ", " + (function ? function : "") + "\n";
    throw Tarnwel::CDirectXException(message, result);
}
