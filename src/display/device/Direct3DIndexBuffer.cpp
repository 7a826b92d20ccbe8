/*
 * Keeps 16-bit indices in a Direct3D buffer whose pool follows the creation flags. Lock stores the
 * mapped address that the getters return until Unlock or Release clears it.
 */
#include "display/device/Direct3DIndexBuffer.h"

#include "display/device/Direct3DDevice.h"
#include "foundation/Exception.h"

FENDRAL_DEFINE_CLASS_RECORD(CDirect3DIndexBuffer, CIndexBuffer)

CDirect3DIndexBuffer::CDirect3DIndexBuffer(DWORD count, DWORD flags, CDirect3DDevice* device)
    : CIndexBuffer(count, flags), m_device(device)
{
    // Creation comes before listing: if it throws, the destructor won't run, and the device must
    // not keep a pointer to this object.
    Reset();
    if ((m_flags & IndexDeviceMemory) != 0)
        m_device->AddIndexBuffer(this);
}

CDirect3DIndexBuffer::~CDirect3DIndexBuffer()
{
    if ((m_flags & IndexDeviceMemory) != 0)
        m_device->RemoveIndexBuffer(this);
    Release();
}

void CDirect3DIndexBuffer::Reset()
{
    // An existing buffer is kept, so a repeated Reset neither leaks nor replaces it.
    if (m_buffer != nullptr)
        return;
    const D3DPOOL pool = (m_flags & IndexDeviceMemory) != 0 ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    // 100 indices give 200 bytes; 0x80000000 indices would need 2^32 bytes, so BufferBytes returns
    // 0.
    const UINT bytes = BufferBytes(m_indexCount, sizeof(WORD));
    // A count past a 32-bit length would hand out a block smaller than the indices.
    if (bytes == 0 && m_indexCount != 0)
        ThrowDirectXException("CDirect3DIndexBuffer::Reset", E_OUTOFMEMORY);
    const HRESULT result = m_device->GetD3DDevice()->CreateIndexBuffer(bytes, D3DUSAGE_SOFTWAREPROCESSING,
                                                                       D3DFMT_INDEX16, pool, &m_buffer, nullptr);
    if (FAILED(result)) {
        m_buffer = nullptr;
        ThrowDirectXException("CDirect3DIndexBuffer::Reset", result);
    }
}

void CDirect3DIndexBuffer::Release()
{
    if (m_buffer != nullptr)
        m_buffer->Release();
    m_buffer = nullptr;
    m_locked = nullptr;
}

void CDirect3DIndexBuffer::Lock(DWORD)
{
    // Cleared first, so after a failed lock the getters return null instead of an old address.
    m_locked = nullptr;
    if (m_buffer == nullptr)
        return;
    void* data = nullptr;
    if (SUCCEEDED(m_buffer->Lock(0, BufferBytes(m_indexCount, sizeof(WORD)), &data, 0)))
        m_locked = data;
}

void CDirect3DIndexBuffer::Unlock()
{
    // Only a lock that succeeded is undone.
    if (m_buffer != nullptr && m_locked != nullptr)
        m_buffer->Unlock();
    m_locked = nullptr;
}
