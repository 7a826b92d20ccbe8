#pragma once

// The display module: free functions over one module-wide display state. It owns the
// current display-mode record, knows the application window's device and its
// IDirect3DDevice9, and runs every frame's begin, clear, end and present.

#include "display/device/Direct3DDevice.h"
#include "display/device/Direct3DShader.h"
#include "display/device/DisplayMode.h"
#include "foundation/Color.h"

class CDirect3D2DTexture;
class CDirect3D3DTexture;
class CDirect3DCubeTexture;
class CDirect3DEffect;
class CDirect3DIndexBuffer;
class CDirect3DPalette;
class CDirect3DSurface;
class CDirect3DVertexBuffer;
struct VertexFormat;

namespace CDisplay {

// Chooses the device, creates the window "Q7 - D3D" with its device, keeps the record, makes
// the immediate-mode buffer and clears the target. A device that cannot be made throws CDirectXException.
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
// Destroys the immediate-mode buffer (at shut-down); nothing when there is none.
void ReleaseImmediateBuffer();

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

// Resource factories: each builds the Direct3D implementation with the display's device. Null
// only when the allocation fails; the constructors throw when the device refuses.
// Flag 0x100: a dynamic buffer (a ring of three); otherwise a static one.
CDirect3DVertexBuffer* CreateVertexBuffer(DWORD count, const VertexFormat& format, DWORD flags);
CDirect3DIndexBuffer* CreateIndexBuffer(DWORD count, DWORD flags);
CDirect3DVertexShader* CreateVertexShader(CDirect3DVertexShader::Description description);
CDirect3DPixelShader* CreatePixelShader();
// Without an effect interface: the effect stays inert.
CDirect3DEffect* CreateEffect();
CDirect3DPalette* CreatePalette(DWORD size, DWORD format);
CDirect3DSurface* CreateSurface(DWORD width, DWORD height, DWORD format, bool systemMemory);
CDirect3D2DTexture* Create2DTexture(DWORD width, DWORD height, DWORD format, DWORD levels, DWORD flags,
                                    CDirect3DPalette* palette);
CDirect3D3DTexture* Create3DTexture(DWORD width, DWORD height, DWORD depth, DWORD format, DWORD levels, DWORD flags);
CDirect3DCubeTexture* CreateCubeTexture(DWORD edge, DWORD format, DWORD levels, DWORD flags);

// The whole back buffer stretched into the texture's top level; throws when the device
// refuses both the filtered and the unfiltered copy.
void CopyFrameBuffer(CDirect3D2DTexture& destination);
// The source's top level stretched into the destination's top level.
void CopyTexture(CDirect3D2DTexture& source, CDirect3D2DTexture& destination);

// Drawing: the render-state stack's draw ends here.
// Sends every group of the stack changed since it was last sent, in a fixed order.
void ApplyStates();
// Sends the stack's viewport group when it changed.
void ApplyViewport();
// Draws the batch of the stream group: nothing when its vertex count is 0.
void Draw();
// The one Direct3D draw call of a batch.
void DrawPrimitive();

} // namespace CDisplay

// Clears the whole render target and the depth buffer: when the display is made, on a display
// reset and while the game waits for a data volume.
void ClearScreen(const CColor& color);
