#pragma once

// A vertex buffer written once or rarely (meshes, models). A buffer created with
// VertexDynamic is write-only device memory, locked with discard and on the device's
// vertex-buffer list, which drops and re-creates its Direct3D object around a device reset;
// any other buffer is managed (or in system memory when it holds blend data) and survives it.

#include "display/device/DeviceResource.h"
#include "display/device/Direct3DVertexBuffer.h"

#include <cstddef>

class CDirect3DDevice;

constexpr DWORD VertexDynamic = 0x100;

// The Direct3D vertex format of an engine vertex format.
DWORD FVFFromVertexFormat(const VertexFormat& format);

class CDirect3DStaticVertexBuffer : public CDirect3DVertexBuffer, public CDeviceResource {
    FENDRAL_CLASS_RECORD()

public:
    // Throws when the device refuses the buffer.
    CDirect3DStaticVertexBuffer(DWORD count, const VertexFormat& format, DWORD flags, CDirect3DDevice* device);
    ~CDirect3DStaticVertexBuffer() override;
    CDirect3DStaticVertexBuffer(const CDirect3DStaticVertexBuffer&) = delete;
    CDirect3DStaticVertexBuffer& operator=(const CDirect3DStaticVertexBuffer&) = delete;

    // A failed lock (or no Direct3D buffer) leaves GetPointer null.
    void Lock(DWORD size, DWORD offset, DWORD unused) override;
    // Indices at or past the vertex count, or no locked data: a zero vertex, nothing written.
    CVertex GetVertex(DWORD index) override;
    void SetVertex(DWORD index, const CVertex& vertex) override;
    void* GetPointer() override { return m_locked; }
    void Unlock() override;

    IDirect3DVertexBuffer9* GetD3DBuffer() override { return m_buffer; }
    DWORD GetFVF() override { return m_fvf; }
    void* GetAux() override { return nullptr; }

    // Drops the Direct3D buffer; Reset makes it again when there is none.
    void Release();
    void Reset();

    void ReleaseDeviceObject() override { Release(); }
    void RestoreDeviceObject() override { Reset(); }

private:
    // The vertex at index of the locked data, or null.
    BYTE* VertexAt(DWORD index) const;

    IDirect3DVertexBuffer9* m_buffer = nullptr;
    DWORD m_fvf = 0;
    void* m_locked = nullptr;
    std::size_t m_lockedBytes = 0;
    CDirect3DDevice* m_device = nullptr;
};

namespace {
const ClassRecordCounter<CDirect3DStaticVertexBuffer> direct3DStaticVertexBufferClassRecordCounter;
} // namespace
