#pragma once

// The adapter enumeration: the machine's adapters with their usable device types, the
// capabilities and display modes of each, built once from a module-level IDirect3D9, and the
// adapter and device type chosen for the device.

#include "display/device/DisplayMode.h"
#include "platform/d3d9/Direct3D9.h"

#include <list>
#include <string>
#include <vector>

struct CDeviceInfo {
    std::vector<CDisplayMode> modes;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    D3DCAPS9 caps{};
    std::string name; // "HAL" or "REF"
};

struct CAdapterInfo {
    std::vector<CDeviceInfo> devices;
    UINT ordinal = 0;
    D3DADAPTER_IDENTIFIER9 identifier{};
    HMONITOR monitor = nullptr;
    D3DDISPLAYMODE desktopMode{};
};

using AdapterList = std::list<CAdapterInfo>;

// Builds the adapter list (once the enumeration's IDirect3D9 exists, calling it again adds
// nothing). A failed Direct3DCreate9 leaves the list empty.
void EnumerateAdapters();
// The same from a given Direct3D object, whose reference the enumeration takes (null: none).
void EnumerateAdapters(IDirect3D9* direct3d);
// The first adapter, building the list when it is empty; the end when there is none.
AdapterList::iterator GetFirstAdapter();
AdapterList::iterator GetAdapterListEnd();
// The IDirect3D9 of the enumeration, or null before it (not counted: borrowed).
IDirect3D9* GetEnumerationDirect3D();
// Forgets the list and releases the enumeration's IDirect3D9 (at program exit, and in tests).
void ReleaseAdapters();

void SetCurrentAdapter(CAdapterInfo* adapter);
CAdapterInfo* GetCurrentAdapter();
void SetCurrentDeviceInfo(CDeviceInfo* device);
CDeviceInfo* GetCurrentDeviceInfo();

// The device choice of CDisplay::SelectDevice: the first adapter (building the list when it
// is empty) and its first "HAL" entry; the record does not influence it. Without an adapter
// or a "HAL" entry, throws Tarnwel::CDirectXException ("CDirect3DDevice::Initialize",
// D3DERR_NOTAVAILABLE).
void SelectDevice(const CDisplayMode& mode);
