/*
 * Declares the reference-counted object that a program asks about the adapter and its modes and
 * formats, and through which it creates devices.
 */
#pragma once

// The IDirect3D9 of our layer: one adapter (SoftAdapter) and the devices made on it.

#include "platform/d3d9/Direct3D9.h"

class SoftDirect3D final : public IDirect3D9 {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // With one adapter, D3DADAPTER_DEFAULT (index 0) is the only index the other methods accept.
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* result) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HMONITOR GetAdapterMonitor(UINT adapter) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

private:
    // Private, so outside code cannot place the object on the stack or delete it through this
    // type; Release destroys it.
    ~SoftDirect3D() override = default;

    // Starts at 1 for the reference that Direct3DCreate9 hands to its caller.
    ULONG m_references = 1;
};
