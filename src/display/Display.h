#pragma once

// The display module: free functions over one module-wide display state. It owns the
// current display-mode record, knows the application window's device and its
// IDirect3DDevice9, and runs every frame's begin, clear, end and present.

#include "display/Direct3DDevice.h"
#include "display/DisplayMode.h"
#include "foundation/Color.h"

class CDirect3DSurface;

namespace CDisplay {

// Chooses the device, creates the window "Q7 - D3D" with its device, keeps the record and
// clears the target. A device that cannot be made throws CDirectXException.
void Initialize(const CDisplayMode& mode);
// Applies a new record to the existing window and device, around a release and restore of
// every registered resource.
void Reset(const CDisplayMode& mode);

const CDisplayMode& GetMode();
// The application window's active flag.
bool IsActive();
// Null before Initialize.
CDirect3DDevice* GetDevice();
IDirect3DDevice9* GetD3DDevice();
HWND GetWindowHandle();
// This display's depth convention, combined by callers with a projection's shape bits.
DWORD GetProjectionType();
// The device format of a pixel-format id; unknown ids map to themselves.
DWORD GetDeviceFormat(DWORD format);

// Frame calls; their results are returned and ignored by the module.
HRESULT BeginScene();
HRESULT EndScene();
void Present();
// Engine flags: bit 0 or 3 the colour target, bit 1 depth, bit 2 stencil.
void Clear(DWORD flags, const CColor& color, float depth, DWORD stencil);

CDirect3DSurface* GetRenderTarget(unsigned slot);
CDirect3DSurface* GetDepthSurface();
void SetRenderTarget(const CRenderTargetDesc& desc);
UINT GetAvailableTextureMem();

} // namespace CDisplay
