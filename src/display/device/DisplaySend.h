#pragma once

// What the display's state sending (DisplayStates.cpp) and its drawing (DisplayDraw.cpp) both
// send the device: one render state or transform, a texture's palette, the current matrices
// and index buffer as Direct3D has them. Only those files include it.

#include "platform/d3d9/D3D9Types.h"

class CDirect3DIndexBuffer;
class CIndexBuffer;
class CMatrix;
class CTexture;
struct IDirect3DDevice9;

namespace DisplaySend {

IDirect3DDevice9& Device();
void SendState(D3DRENDERSTATETYPE state, DWORD value);
void SendTransform(D3DTRANSFORMSTATETYPE state, const CMatrix& matrix);
const CMatrix& CurrentMatrix(int index);
D3DMATRIX D3DMatrix(const CMatrix& matrix);
void SelectPalette(const CTexture& texture);
CDirect3DIndexBuffer* D3DIndexBuffer(CIndexBuffer* buffer);

} // namespace DisplaySend
