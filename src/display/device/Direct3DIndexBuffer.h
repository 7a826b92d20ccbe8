#pragma once

// 16-bit indices in a Direct3D index buffer. A buffer created with IndexDeviceMemory lives
// in the default pool and is on the device's index-buffer list, which drops and re-creates
// its Direct3D object around a device reset; any other buffer is managed and survives it.

#include "display/device/DeviceResource.h"
#include "display/device/IndexBuffer.h"
#include "platform/d3d9/Direct3DResource9.h"

class CDirect3DDevice;

constexpr DWORD IndexDeviceMemory = 0x1;

class CDirect3DIndexBuffer : public CIndexBuffer, public CDeviceResource {
    FENDRAL_CLASS_RECORD()

public:
    // Throws when the device refuses the buffer.
    CDirect3DIndexBuffer(DWORD count, DWORD flags, CDirect3DDevice* device);
    ~CDirect3DIndexBuffer() override;
    CDirect3DIndexBuffer(const CDirect3DIndexBuffer&) = delete;
    CDirect3DIndexBuffer& operator=(const CDirect3DIndexBuffer&) = delete;

    void Lock(DWORD unused) override;
    void* GetData() override { return m_locked; }
    void* GetPointer() override { return m_locked; }
    void Unlock() override;

    // Drops the Direct3D buffer; Reset makes it again when there is none.
    void Release();
    void Reset();

    // Null while the device is reset.
    IDirect3DIndexBuffer9* GetD3DBuffer() const { return m_buffer; }

    void ReleaseDeviceObject() override { Release(); }
    void RestoreDeviceObject() override { Reset(); }

private:
    IDirect3DIndexBuffer9* m_buffer = nullptr;
    void* m_locked = nullptr;
    CDirect3DDevice* m_device = nullptr;
};

namespace {
const ClassRecordCounter<CDirect3DIndexBuffer> direct3DIndexBufferClassRecordCounter;
} // namespace
