/*
 * Lists the machine's adapters with their device types and display modes, and remembers which
 * adapter and device are chosen. All of this lives in one static object reached through State.
 * Enumeration goes from adapter to device type to mode format, and SelectDevice starts it when the
 * list is still empty. The chosen pointers refer into the list, so ReleaseAdapters clears them
 * together with it.
 */
#include "display/device/AdapterInfo.h"

#include "display/surface/PixelFormat.h"
#include "foundation/Exception.h"

namespace {

struct Enumeration {
    AdapterList adapters;
    IDirect3D9* direct3d = nullptr;
    CAdapterInfo* currentAdapter = nullptr;
    CDeviceInfo* currentDevice = nullptr;

    // Releases the reference at program exit unless ReleaseAdapters has already done so and left
    // null.
    ~Enumeration()
    {
        if (direct3d != nullptr)
            direct3d->Release();
    }
};

Enumeration& State()
{
    static Enumeration state;
    return state;
}

// This order is also the order in which modes are grouped in a device's list.
constexpr D3DFORMAT ModeFormats[] = {D3DFMT_A2R10G10B10, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5};

void AddModes(IDirect3D9& d3d, UINT adapter, CDeviceInfo& device, D3DFORMAT format)
{
    const UINT count = d3d.GetAdapterModeCount(adapter, format);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode{};
        if (FAILED(d3d.EnumAdapterModes(adapter, format, i, &mode)))
            continue;
        // TRUE asks about windowed use, with the same format for display and back buffer. A
        // refusal drops this mode only.
        if (FAILED(d3d.CheckDeviceType(adapter, device.type, mode.Format, mode.Format, TRUE)))
            continue;
        const DWORD id = FormatFromD3DFormat(mode.Format);
        // A mode whose format has no id here cannot be described by a CDisplayMode, so it is left
        // out.
        if (id == 0)
            continue;
        CDisplayMode record;
        record.width = mode.Width;
        record.height = mode.Height;
        record.refreshRate = mode.RefreshRate;
        record.displayFormat = id;
        device.modes.push_back(record);
    }
}

void AddAdapter(IDirect3D9& d3d, UINT ordinal)
{
    CAdapterInfo adapter;
    adapter.ordinal = ordinal;
    adapter.monitor = d3d.GetAdapterMonitor(ordinal);
    d3d.GetAdapterIdentifier(ordinal, 0, &adapter.identifier);
    d3d.GetAdapterDisplayMode(ordinal, &adapter.desktopMode);
    const std::pair<D3DDEVTYPE, const char*> types[] = {{D3DDEVTYPE_HAL, "HAL"}, {D3DDEVTYPE_REF, "REF"}};
    // "HAL" is tried before "REF", and a type whose capabilities cannot be read gets no entry. One
    // that has them is listed even if no mode passes.
    for (const auto& [type, name] : types) {
        CDeviceInfo device;
        device.type = type;
        device.name = name;
        if (FAILED(d3d.GetDeviceCaps(ordinal, type, &device.caps)))
            continue;
        for (D3DFORMAT format : ModeFormats)
            AddModes(d3d, ordinal, device, format);
        adapter.devices.push_back(std::move(device));
    }
    State().adapters.push_back(std::move(adapter));
}

} // namespace

void EnumerateAdapters()
{
    // The stored object marks the enumeration as done. If creation failed it is still null, so the
    // next call tries again.
    if (State().direct3d == nullptr)
        EnumerateAdapters(Direct3DCreate9(D3D_SDK_VERSION));
}

// Takes ownership of the reference passed in; it is released by ReleaseAdapters, by a later
// replacement or at exit.
void EnumerateAdapters(IDirect3D9* direct3d)
{
    Enumeration& state = State();
    if (direct3d == nullptr)
        return;
    if (state.direct3d != nullptr)
        state.direct3d->Release();
    state.direct3d = direct3d;
    const UINT count = state.direct3d->GetAdapterCount();
    for (UINT i = 0; i < count; ++i)
        AddAdapter(*state.direct3d, i);
}

// The result equals GetAdapterListEnd when enumeration finds nothing, so compare before
// dereferencing.
AdapterList::iterator GetFirstAdapter()
{
    if (State().adapters.empty())
        EnumerateAdapters();
    return State().adapters.begin();
}

AdapterList::iterator GetAdapterListEnd() { return State().adapters.end(); }

IDirect3D9* GetEnumerationDirect3D() { return State().direct3d; }

void ReleaseAdapters()
{
    Enumeration& state = State();
    state.adapters.clear();
    state.currentAdapter = nullptr;
    state.currentDevice = nullptr;
    if (state.direct3d != nullptr)
        state.direct3d->Release();
    state.direct3d = nullptr;
}

// The pointer is borrowed, not owned. One into the adapter list is valid until ReleaseAdapters.
void SetCurrentAdapter(CAdapterInfo* adapter) { State().currentAdapter = adapter; }
CAdapterInfo* GetCurrentAdapter() { return State().currentAdapter; }
void SetCurrentDeviceInfo(CDeviceInfo* device) { State().currentDevice = device; }
CDeviceInfo* GetCurrentDeviceInfo() { return State().currentDevice; }

void SelectDevice(const CDisplayMode&)
{
    const auto adapter = GetFirstAdapter();
    // Without an adapter, or without a "HAL" entry on it, no device can be made: say so as a
    // failed initialisation rather than going on with nothing chosen.
    if (adapter == GetAdapterListEnd())
        ThrowDirectXException("CDirect3DDevice::Initialize", D3DERR_NOTAVAILABLE);
    // Only the first adapter is searched. Adapter and device are set together once a match is
    // found, so a throw leaves the earlier choice in place.
    for (CDeviceInfo& device : adapter->devices) {
        if (device.type != D3DDEVTYPE_HAL)
            continue;
        SetCurrentAdapter(&*adapter);
        SetCurrentDeviceInfo(&device);
        return;
    }
    ThrowDirectXException("CDirect3DDevice::Initialize", D3DERR_NOTAVAILABLE);
}
