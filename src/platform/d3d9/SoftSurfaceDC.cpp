// Device contexts on surfaces. Provisional until the GDI layer's surface contexts are built:
// no context can be made yet.

#include "platform/d3d9/SoftSurface.h"

SoftSurface::~SoftSurface() = default;

HRESULT SoftSurface::GetDC(HDC*) { return D3DERR_INVALIDCALL; }

HRESULT SoftSurface::ReleaseDC(HDC) { return D3DERR_INVALIDCALL; }
