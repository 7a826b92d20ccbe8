#pragma once

// The one adapter of the software device, described as an ordinary card would be: its
// identity, desktop mode, full-screen modes and capabilities.

#include "platform/d3d9/D3D9Types.h"

#include <vector>

namespace SoftAdapter {

// The modes EnumAdapterModes lists for a format: 32-bit formats list the X8R8G8B8 modes and
// 16-bit ones the R5G6B5 modes, since the interface treats the formats of one size alike;
// other formats list none.
std::vector<D3DDISPLAYMODE> Modes(D3DFORMAT format);

// A full-screen mode of that size, format and rate exists (rate 0: any).
bool HasMode(UINT width, UINT height, D3DFORMAT format, UINT refreshRate);

D3DDISPLAYMODE DesktopMode();
D3DADAPTER_IDENTIFIER9 Identifier();
D3DCAPS9 Caps(D3DDEVTYPE type);
bool IsDeviceType(D3DDEVTYPE type);

// Display formats the adapter can show, and back-buffer formats that go with one.
bool IsDisplayFormat(D3DFORMAT format);
bool IsBackBufferFormat(D3DFORMAT display, D3DFORMAT backBuffer);

} // namespace SoftAdapter
