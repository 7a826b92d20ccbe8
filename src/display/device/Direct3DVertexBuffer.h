#pragma once

// What the display draws from: the Direct3D side of a vertex buffer. The static and the
// dynamic buffers implement it.

#include "display/device/VertexBuffer.h"
#include "platform/d3d9/Direct3DResource9.h"

class CDirect3DVertexBuffer : public CVertexBuffer {
    FENDRAL_CLASS_RECORD()

public:
    using CVertexBuffer::CVertexBuffer;
    ~CDirect3DVertexBuffer() override = default;

    // The Direct3D buffer to draw from (null while the device is reset).
    virtual IDirect3DVertexBuffer9* GetD3DBuffer() = 0;
    // Its Direct3D vertex format.
    virtual DWORD GetFVF() = 0;
    // Reserved; both implementations return null.
    virtual void* GetAux() = 0;
};

namespace {
const ClassRecordCounter<CDirect3DVertexBuffer> direct3DVertexBufferClassRecordCounter;
} // namespace
