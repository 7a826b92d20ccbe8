/*
 * Turns a failed DirectX or DirectInput result code into a C++ exception with a readable text.
 * ThrowDirectXException looks the code up in a constant table, builds one message line from the
 * name, the description and the caller's function, and throws it with the code attached. Handlers
 * may catch the DirectX type for the code, or the general engine exception or std::runtime_error
 * for the text alone.
 */
#include "foundation/Exception.h"

#include <cstdio>
#include <string>

namespace Tarnwel {

// A null message becomes an empty text, because std::runtime_error must not be built from a null
// pointer.
CException::CException(const char* message) : std::runtime_error(message ? message : "") {}

CException::CException(const std::string& message) : std::runtime_error(message) {}

// The code travels beside the text, so a handler can test GetResult() instead of parsing the
// message.
CDirectXException::CDirectXException(const std::string& message, HRESULT result) : CException(message), m_result(result)
{
}

} // namespace Tarnwel

namespace {

// The code is unsigned because failure codes have the top bit set: 0x8876086C would be a narrowing
// error in a braced initialiser of a signed 32-bit field.
struct ErrorText {
    std::uint32_t code;
    const char* name;
    const char* description;
};

// The codes our Direct3D and DirectInput layers return. Where DirectInput and COM share a
// value with another constant (DI_OK and S_OK are D3D_OK, DIERR_OTHERAPPHASPRIO is
// E_ACCESSDENIED, DIERR_NOINTERFACE is E_NOINTERFACE, DIERR_UNSUPPORTED is E_NOTIMPL), the
// name given is the one listed here.
constexpr ErrorText ErrorTexts[] = {
    {0x00000000, "D3D_OK", "No error occurred."},
    {0x00000001, "S_FALSE", "The call succeeded but did nothing, or the object was already in that state."},
    {0x8876086C, "D3DERR_INVALIDCALL", "The method call is invalid: a parameter may be an invalid pointer."},
    {0x8876086A, "D3DERR_NOTAVAILABLE", "This device does not support the queried technique."},
    {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY", "Direct3D does not have enough display memory to perform the operation."},
    {0x88760868, "D3DERR_DEVICELOST", "The device has been lost but cannot be reset at this time."},
    {0x88760869, "D3DERR_DEVICENOTRESET", "The device has been lost but can be reset at this time."},
    {0x88760866, "D3DERR_NOTFOUND", "The requested item was not found."},
    {0x88760867, "D3DERR_MOREDATA", "There is more data available than the specified buffer can hold."},
    {0x88760818, "D3DERR_WRONGTEXTUREFORMAT", "The pixel format of the texture surface is not valid."},
    {0x88760822, "D3DERR_UNSUPPORTEDTEXTUREFILTER", "The device does not support the specified texture filter."},
    {0x8007000E, "E_OUTOFMEMORY", "Not enough memory to complete the call."},
    {0x80004005, "E_FAIL", "An undetermined error occurred."},
    {0x80070057, "E_INVALIDARG", "An invalid parameter was passed to the returning function."},
    {0x80070005, "E_ACCESSDENIED", "Access is denied: another application has a higher priority level for the device."},
    {0x80070006, "E_HANDLE", "An invalid handle was passed to the returning function."},
    {0x80004003, "E_POINTER", "An invalid pointer, usually a null one, was passed to the returning function."},
    {0x80004001, "E_NOTIMPL", "The function called is not supported at this time."},
    {0x80004002, "E_NOINTERFACE", "The object does not support the requested interface."},
    {0x8007001E, "DIERR_INPUTLOST", "Access to the input device has been lost. It must be reacquired."},
    {0x8007000C, "DIERR_NOTACQUIRED", "The operation cannot be performed unless the device is acquired."},
    {0x80040154, "DIERR_DEVICENOTREG", "The device or device instance is not registered with DirectInput."},
    {0x80070015, "DIERR_NOTINITIALIZED", "The object has not been initialized."},
    {0x800700AA, "DIERR_ACQUIRED", "The operation cannot be performed while the device is acquired."},
    {0x80040207, "DIERR_NOTBUFFERED", "The device is not buffered: set its buffer size to make it buffered."},
    {0x8007047E, "DIERR_OLDDIRECTINPUTVERSION", "The application requires a newer version of DirectInput."},
    {0x80070481, "DIERR_BETADIRECTINPUTVERSION",
     "The application was written for an unsupported prerelease version of DirectInput."},
};

// Searches from the top, so if a value were listed twice the first row would win. The cast brings
// the signed HRESULT to the table's unsigned form. Returns null for an unlisted code, which the
// caller must handle.
const ErrorText* FindErrorText(HRESULT result)
{
    for (const ErrorText& text : ErrorTexts)
        if (text.code == static_cast<std::uint32_t>(result))
            return &text;
    return nullptr;
}

} // namespace

// Does not test the result itself: a success code such as 0 is thrown as well, under the name
// D3D_OK, so callers decide beforehand what counts as failure.
void ThrowDirectXException(const char* function, HRESULT result)
{
    std::string name;
    std::string description;
    if (const ErrorText* text = FindErrorText(result)) {
        name = text->name;
        description = text->description;
    } else {
        // Room enough for "0x", eight digits and the terminator, 11 bytes in all.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(result));
        name = hex;
        description = "Unknown error.";
    }
    // For 0x88760868 and "A::B" the text is "Direct X (D3DERR_DEVICELOST) : The device has been
    // lost but cannot be reset at this time., A::B" and a line end. A null function leaves that
    // last part empty.
    std::string message = "Direct X (" + name + ") : " + description + ", " + (function ? function : "") + "\n";
    throw Tarnwel::CDirectXException(message, result);
}
