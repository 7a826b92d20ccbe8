/*
 * Passes single settings straight to the one Direct3D device, and converts engine matrices,
 * textures and index buffers on the way. Each sender reaches the device through Device(), which
 * dereferences the display's pointer unchecked, so the device must exist before any call. Nothing
 * here remembers what was sent; callers decide whether a send is needed.
 */
#include "display/device/DisplaySend.h"

#include "display/device/Direct3DIndexBuffer.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"

namespace DisplaySend {

IDirect3DDevice9& Device() { return *CDisplay::GetD3DDevice(); }

void SendState(D3DRENDERSTATETYPE state, DWORD value) { Device().SetRenderState(state, value); }

void SendTransform(D3DTRANSFORMSTATETYPE state, const CMatrix& matrix)
{
    const D3DMATRIX d3dMatrix = D3DMatrix(matrix);
    Device().SetTransform(state, &d3dMatrix);
}

const CMatrix& CurrentMatrix(int index) { return CRenderState::Matrix(index).Current().matrix; }

D3DMATRIX D3DMatrix(const CMatrix& matrix)
{
    // Both store rows of a row-vector transform.
    D3DMATRIX result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[r][c] = matrix.m[4 * r + c];
    return result;
}

// A 2D texture with a palette selects it before it is bound.
void SelectPalette(const CTexture& texture)
{
    if (!IsKindOf(texture, CDirect3D2DTexture::ClassRecord.record))
        return;
    const int slot = static_cast<const CDirect3D2DTexture&>(texture).GetPaletteSlot();
    // Slot -1 means no palette, and the device's current one stays selected.
    if (slot != -1)
        Device().SetCurrentTexturePalette(static_cast<UINT>(slot));
}

CDirect3DIndexBuffer* D3DIndexBuffer(CIndexBuffer* buffer)
{
    // The null test must precede IsKindOf, which takes a reference.
    if (buffer == nullptr || !IsKindOf(*buffer, CDirect3DIndexBuffer::ClassRecord.record))
        return nullptr;
    return static_cast<CDirect3DIndexBuffer*>(buffer);
}

} // namespace DisplaySend
