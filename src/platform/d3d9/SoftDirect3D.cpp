/*
 * Answers a program's questions about the single adapter and creates devices on it. The queries
 * check the adapter index and the pointers here, then take their answers from SoftAdapter.
 * CreateDevice checks its arguments, lets SoftDevice complete the presentation parameters and
 * builds the device from the result. The object counts its own references and deletes itself when
 * the last one is released.
 */
#include "platform/d3d9/SoftDirect3D.h"

#include "platform/d3d9/SoftAdapter.h"
#include "platform/d3d9/SoftDevice.h"

#include <bit>

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    // The new object already holds one reference, which belongs to the caller, so no AddRef is
    // needed.
    return new SoftDirect3D;
}

HRESULT SoftDirect3D::QueryInterface(REFIID, void** object)
{
    if (object != nullptr)
        *object = nullptr;
    return E_NOINTERFACE;
}

ULONG SoftDirect3D::AddRef() { return ++m_references; }

ULONG SoftDirect3D::Release()
{
    // The count is copied because m_references no longer exists once the object has deleted
    // itself.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT SoftDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (adapter != D3DADAPTER_DEFAULT || identifier == nullptr)
        return D3DERR_INVALIDCALL;
    *identifier = SoftAdapter::Identifier();
    return D3D_OK;
}

UINT SoftDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    if (adapter != D3DADAPTER_DEFAULT)
        return 0;
    // A format without modes gives 0 here, while EnumAdapterModes answers D3DERR_NOTAVAILABLE for
    // it.
    return static_cast<UINT>(SoftAdapter::Modes(format).size());
}

HRESULT SoftDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* result)
{
    if (adapter != D3DADAPTER_DEFAULT || result == nullptr)
        return D3DERR_INVALIDCALL;
    const auto modes = SoftAdapter::Modes(format);
    // This test must precede the range check: with an empty list, mode 0 would also be out of
    // range and give D3DERR_INVALIDCALL instead.
    if (modes.empty())
        return D3DERR_NOTAVAILABLE;
    if (mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *result = modes[mode];
    return D3D_OK;
}

HRESULT SoftDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (adapter != D3DADAPTER_DEFAULT || mode == nullptr)
        return D3DERR_INVALIDCALL;
    *mode = SoftAdapter::DesktopMode();
    return D3D_OK;
}

HRESULT SoftDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                      D3DFORMAT backBufferFormat, BOOL windowed)
{
    if (adapter != D3DADAPTER_DEFAULT || !SoftAdapter::IsDeviceType(type))
        return D3DERR_INVALIDCALL;
    if (!SoftAdapter::IsDisplayFormat(displayFormat))
        return D3DERR_NOTAVAILABLE;
    // A windowed device may name the display format as the back buffer's.
    const D3DFORMAT backBuffer = windowed && backBufferFormat == D3DFMT_UNKNOWN ? displayFormat : backBufferFormat;
    return SoftAdapter::IsBackBufferFormat(displayFormat, backBuffer) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT SoftDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (adapter != D3DADAPTER_DEFAULT || caps == nullptr || !SoftAdapter::IsDeviceType(type))
        return D3DERR_INVALIDCALL;
    *caps = SoftAdapter::Caps(type);
    return D3D_OK;
}

HMONITOR SoftDirect3D::GetAdapterMonitor(UINT adapter)
{
    // One monitor, named by a handle that nothing dereferences.
    static int monitor = 0;
    return adapter == D3DADAPTER_DEFAULT ? reinterpret_cast<HMONITOR>(&monitor) : nullptr;
}

HRESULT SoftDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    // Masking with these three bits keeps other behavior flags out of the count below: software
    // alone counts 1 and passes, software with hardware counts 2 and fails, none counts 0 and
    // fails.
    constexpr DWORD processing =
        D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;
    // Tested on its own first, so that the pointer can be cleared before the other checks and the
    // caller reads null after any later refusal.
    if (device == nullptr)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    // Exactly one kind of vertex processing must be asked for.
    if (adapter != D3DADAPTER_DEFAULT || !SoftAdapter::IsDeviceType(type) || parameters == nullptr ||
        std::popcount(behaviorFlags & processing) != 1)
        return D3DERR_INVALIDCALL;
    // Only a full-screen device must name a focus window at this point; a windowed one goes on to
    // CompleteParameters with null.
    if (!parameters->Windowed && focusWindow == nullptr)
        return D3DERR_INVALIDCALL;
    // Completion works on a copy, so the caller's structure stays unchanged if it fails and
    // receives the completed values only on success.
    D3DPRESENT_PARAMETERS completed = *parameters;
    if (FAILED(SoftDevice::CompleteParameters(completed, focusWindow)))
        return D3DERR_INVALIDCALL;
    *parameters = completed;
    *device = new SoftDevice(this, type, focusWindow, behaviorFlags, completed);
    return D3D_OK;
}
