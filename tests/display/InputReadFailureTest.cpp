#include "display/device/Direct3DWindow.h"
#include "display/input/DirectInput.h"
#include "display/input/Input.h"
#include "foundation/Exception.h"
#include "platform/win32/Cursor.h"
#include "support/SavedProgramInput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A device whose reads and acquisitions give the results a test sets.
class ScriptedDevice final : public IDirectInputDevice8A {
public:
    HRESULT readResult = DI_OK;
    HRESULT acquireResult = DI_OK;
    int acquisitions = 0;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT SetDataFormat(const DIDATAFORMAT*) override { return DI_OK; }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }
    HRESULT SetProperty(REFGUID, const DIPROPHEADER*) override { return DI_OK; }
    HRESULT Acquire() override
    {
        ++acquisitions;
        return acquireResult;
    }
    HRESULT Unacquire() override { return DI_OK; }
    HRESULT GetDeviceData(DWORD, DIDEVICEOBJECTDATA*, DWORD* count, DWORD) override
    {
        *count = 0;
        return readResult;
    }
    HRESULT GetDeviceState(DWORD, LPVOID) override { return readResult; }

private:
    ~ScriptedDevice() override = default;
    ULONG m_references = 1;
};

// A read that fails throws with the text of its device and step; lost input that Acquire
// cannot bring back throws with the acquisition's own text.
TEST(InputReadFailureTest, FailedReadsThrowWithTheirTexts)
{
    const SavedProgramInput savedInput;
    struct Case {
        bool keyboard;
        HRESULT read;
        HRESULT acquire;
        const char* name;
        const char* function;
    } cases[] = {
        {true, DIERR_INPUTLOST, DIERR_NOTINITIALIZED, "DIERR_NOTINITIALIZED",
         "CDirect3DWindow::ReadKeyboard, cannot acquire keyboard"},
        {true, DIERR_NOTBUFFERED, DI_OK, "DIERR_NOTBUFFERED", "CDirect3DWindow::ReadKeyboard, keyboard handling"},
        {false, DIERR_NOTACQUIRED, E_FAIL, "E_FAIL", "CDirect3DWindow::ReadMouse, cannot acquire mouse"},
        {false, DIERR_INVALIDPARAM, DI_OK, "E_INVALIDARG", "CDirect3DWindow::ReadMouse, mouse handling"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        auto* device = new ScriptedDevice;
        device->readResult = c.read;
        device->acquireResult = c.acquire;
        CDirectInputDevice& holder = c.keyboard ? g_keyboardDevice : g_mouseDevice;
        holder.Adopt(device);
        CDirect3DWindow window;
        try {
            if (c.keyboard)
                window.ReadKeyboard();
            else
                window.ReadMouse();
            ADD_FAILURE() << "nothing thrown";
        } catch (const Tarnwel::CDirectXException& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(std::string("Direct X (") + c.name + ") : ", 0), 0u) << text;
            const std::string tail = std::string(", ") + c.function + "\n";
            ASSERT_GE(text.size(), tail.size());
            EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
            EXPECT_EQ(e.GetResult(), c.acquire == DI_OK ? c.read : c.acquire);
        }
        holder.Release();
    }
}

// Lost input while another program has the device is no failure: after a few refused
// acquisitions the pass goes on without that device's input.
TEST(InputReadFailureTest, RefusedAcquisitionIsNoFailure)
{
    const SavedProgramInput savedInput;
    for (bool keyboard : {true, false}) {
        auto* device = new ScriptedDevice;
        device->readResult = DIERR_INPUTLOST;
        device->acquireResult = E_ACCESSDENIED;
        CDirectInputDevice& holder = keyboard ? g_keyboardDevice : g_mouseDevice;
        holder.Adopt(device);
        CDirect3DWindow window;
        if (keyboard)
            EXPECT_NO_THROW(window.ReadKeyboard());
        else
            EXPECT_NO_THROW(window.ReadMouse());
        EXPECT_GT(device->acquisitions, 0);
        holder.Release();
    }
}

// The program's own move of its mouse between two reads puts the cursor there, which an
// absolute pointer's next motion is measured from; a read after none puts nothing.
TEST(InputReadFailureTest, TheProgramsMoveOfItsMousePutsTheCursor)
{
    auto* device = new ScriptedDevice;
    g_mouseDevice.Adopt(device);
    const bool exclusive = g_mouse.exclusive;
    g_mouse.exclusive = true;
    CDirect3DWindow window;
    window.ReadMouse();
    const DWORD count = Win32Detail::GetCursorPlacement().count;
    window.ReadMouse();
    EXPECT_EQ(Win32Detail::GetCursorPlacement().count, count);
    g_mouse.x = 512;
    g_mouse.y = 384;
    window.ReadMouse();
    const Win32Detail::CursorPlacement placement = Win32Detail::GetCursorPlacement();
    EXPECT_EQ(placement.count, count + 1);
    EXPECT_EQ(placement.place.x, 512);
    EXPECT_EQ(placement.place.y, 384);
    g_mouse.exclusive = exclusive;
    g_mouseDevice.Release();
}

} // namespace
